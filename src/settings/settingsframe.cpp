/*
 * The constructor assembles the frame once: a column inside a glass group inside a scroll page,
 * with the title label above. The column starts empty, and column() hands it out for filling. The
 * title goes through L once, at construction, and title() reads the label back, so it gives the
 * shown text rather than the key.
 */
#include "settingsframe.h"

#include "core/l10n.h"
#include "design/controls/quibglassgroup.h"
#include "screen/screenparts.h"
#include "screen/scrollpage.h"

#include <QScrollArea>
#include <QVBoxLayout>

SettingsFrame::SettingsFrame(const QString& title, QWidget* parent) : QWidget(parent)
{
    const TitledScreen screen = titledScreen(this, L(title));
    QVBoxLayout* outer = screen.outer;
    m_title = screen.title;

    m_scroll = screenScroll(this);
    auto* group = new QuibGlassGroup(QBoxLayout::TopToBottom, 16);
    group->setAutoFillBackground(false);
    auto* content = new QWidget;
    m_column = new TopColumn(content);
    // The bottom margin comes to 16 + 60 = 76.
    m_column->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad + m_look.bottomExtra);
    m_column->setSpacing(m_look.spacing);
    group->addWidget(content);
    group->box()->setContentsMargins(0, 0, 0, 0);
    auto* page = new ScrollPage;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->addWidget(group);
    m_scroll->setWidget(page);
    // setWidget turns the fill on; the backdrop must show through.
    group->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);
}

QString SettingsFrame::title() const
{
    return m_title->text();
}

#include "supportparts.h"

#include "core/apierror.h"
#include "core/jsoncodec.h"
#include "core/l10n.h"
#include "design/controls/minispinner.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

QString describeCurrentFailure()
{
    try {
        throw;
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const DecodeError&) {
        return L(APIError::human(DecodeError::description()));
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

QString rawCurrentFailure()
{
    try {
        throw;
    } catch (const APIError& e) {
        return e.message;
    } catch (...) {
        return describeCurrentFailure();
    }
}

SupportFrame::SupportFrame(const QString& title, QWidget* parent) : QWidget(parent)
{
    const SupportLook look;
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_title = new QuibTextLabel(title, QuibFont::headline(), QuibTextLabel::textRole, this);
    m_title->setContentsMargins(look.pad, look.titleTop, look.pad, look.titleBottom);
    outer->addWidget(m_title);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(look.pad, look.pad, look.pad, look.pad + look.bottomExtra);
    m_column->setSpacing(look.blockSpacing);
    m_column->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);
}

QString SupportFrame::title() const
{
    return m_title->text();
}

QuibTextLabel* hintLine(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QuibTextLabel(text, font, QuibTextLabel::hintRole, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(SupportLook{}.linePad, 0, SupportLook{}.linePad, 0);
    return label;
}

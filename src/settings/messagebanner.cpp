#include "messagebanner.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "model/appmodel.h"
#include "platform/announcer.h"
#include "platform/scopedwait.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {
AppModel::Sleeper& sleeperSlot()
{
    static AppModel::Sleeper sleeper = ScopedWait::realSleeper();
    return sleeper;
}

QuibGlass bannerGlass(double tint)
{
    QColor orange = QuibTheme::shared().palette().orange;
    orange.setAlphaF(tint);
    return QuibGlass{orange, false};
}
} // namespace

void MessageBanner::setSleeper(AppModel::Sleeper sleeper)
{
    sleeperSlot() = std::move(sleeper);
}

void MessageBanner::resetSleeper()
{
    sleeperSlot() = ScopedWait::realSleeper();
}

MessageBanner::MessageBanner(AppModel& model, QWidget* parent)
    : QuibGlassSurface(16, {}, parent), m_model(model),
      m_label(new QuibTextLabel(
          QString(), QuibFont::footnote(), [](const QuibPalette& p) { return p.orange; }, this))
{
    setCornerRadius(m_look.radius);
    setGlass(bannerGlass(m_look.tint));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(m_look.padX, m_look.padY, m_look.padX, m_look.padY);
    box->addWidget(m_label);
    setCursor(Qt::PointingHandCursor);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this,
            [this] { setGlass(bannerGlass(m_look.tint)); });
    connect(&m_model, &AppModel::messageChanged, this, &MessageBanner::follow);
    hide();
    follow();
}

QString MessageBanner::shownLabel() const
{
    return m_label->text();
}

int MessageBanner::heightForWidth(int width) const
{
    return m_label->heightForWidth(width - 2 * m_look.padX) + 2 * m_look.padY;
}

QSize MessageBanner::sizeHint() const
{
    const int width = 320;
    return {width, heightForWidth(width)};
}

void MessageBanner::follow()
{
    const std::optional<QString> text = m_model.message();
    if (text == m_text)
        return;
    m_text = text;
    const quint64 wait = ++m_wait;
    if (!text) {
        hide();
        Q_EMIT shownChanged(false);
        return;
    }
    m_label->setText(L(*text));
    show();
    raise();
    Q_EMIT shownChanged(true);
    Announcer::shared().announce(m_label->text(), this);

    QPointer<MessageBanner> self(this);
    const QString shown = *text;
    sleeperSlot()(m_look.clearAfter, this, [self, wait, shown] {
        if (self && self->m_wait == wait)
            self->clearIfStill(shown);
    });
}

void MessageBanner::clearIfStill(const QString& text)
{
    if (m_model.message() == text)
        m_model.setMessage(std::nullopt);
}

void MessageBanner::screenGone()
{
    // The pending wait ends with the screen; what it would have compared, compare now.
    ++m_wait;
    if (m_text)
        clearIfStill(*m_text);
}

void MessageBanner::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_model.setMessage(std::nullopt);
        event->accept();
        return;
    }
    QuibGlassSurface::mousePressEvent(event);
}

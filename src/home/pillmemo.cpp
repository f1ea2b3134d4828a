/*
 * Answers the pill's measuring requests from kept values and computes only on a miss. server() and
 * layout() check the default locale first, while advance(), line() and elided() do not, so after a
 * language change one of the first two has to run before the others are read.
 */
#include "pillmemo.h"

#include "platform/shapedline.h"

#include <QFontMetricsF>
#include <QLocale>

bool PillLayout::differsInClockOnly(const PillLayout& other) const
{
    if (timer.isNull() != other.timer.isNull())
        return false;
    // Equality still covers the capsule's size, so a clock whose new width resizes the capsule
    // counts as a different layout.
    PillLayout same = *this;
    same.timerText = other.timerText;
    same.timer.setWidth(other.timer.width());
    return same == other;
}

void PillMemo::forget()
{
    m_widths.clear();
    m_lines.clear();
    m_elided.clear();
    m_server.reset();
    m_layouts = {};
}

void PillMemo::followLocale()
{
    const QString locale = QLocale().name();
    if (locale == m_locale)
        return;
    forget();
    m_locale = locale;
}

double PillMemo::advance(const QFont& font, const QString& text)
{
    return m_widths.get({font.weight(), text}, [&] { return QFontMetricsF(font).horizontalAdvance(text); });
}

const QStaticText& PillMemo::line(const QFont& font, const QString& text)
{
    return m_lines.get({font.weight(), text}, [&] { return shapedLine(text, font); });
}

const QString& PillMemo::elided(const QFont& font, const QString& title, double room)
{
    return m_elided.get({{font.weight(), title}, room},
                        [&] { return QFontMetricsF(font).elidedText(title, Qt::ElideRight, room); });
}

const PillServer& PillMemo::server(const QString& id, const std::function<PillServer()>& make)
{
    followLocale();
    // `make` has to fill in `server` with this id, or each call would make the parts again.
    if (!m_server || m_server->server != id)
        m_server = make();
    return *m_server;
}

PillLayout PillMemo::layout(const PillContent& content, double maxWidth, const QString& timerText,
                            const std::function<PillLayout()>& measure)
{
    followLocale();
    for (const auto& kept : m_layouts) {
        if (kept && kept->content == content && kept->maxWidth == maxWidth && kept->timerText == timerText)
            return kept->layout;
    }
    PillLayout l = measure();
    // The newest layout sits in slot 0 and a hit does not reorder: with B and A kept, a new C
    // leaves C and B.
    m_layouts[1] = std::move(m_layouts[0]);
    m_layouts[0] = KeptLayout{content, maxWidth, timerText, l};
    return l;
}

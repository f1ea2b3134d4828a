#pragma once
// What the status pill shows, how one content is laid out, and what the pill keeps
// between frames to lay it out and draw it without measuring or shaping again.
#include "platform/keptvalues.h"

#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QStaticText>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

// What the pill shows; equal contents draw the same.
struct PillContent
{
    QString symbol;
    bool spinner = false;
    std::optional<QString> server; // a selection value or profile name: flag and title
    QString text;                  // a display key
    bool trailing = false;         // the brand dot and what follows it
    bool trailingSpinner = false;
    std::optional<QDateTime> timerFrom;
    bool operator==(const PillContent&) const = default;
};

// Where the parts of one content sit, relative to the capsule's top-left corner.
struct PillLayout
{
    QSizeF size; // the capsule
    // The server's title or the line's text as drawn: shortened at its end with "…" when
    // the line is too narrow for it.
    QString title, text;
    QRectF symbol, spinner, flag, titleRect, textRect, dot, trailingSpinner, timer;
    QString timerText;
    bool operator==(const PillLayout&) const = default;
    // Whether the two differ in the running clock's digits and width alone, every other
    // part in the same place.
    bool differsInClockOnly(const PillLayout& other) const;
};

// A server's flag, its title in the current language and the flag's width.
struct PillServer
{
    QString server;
    QString flag, title;
    double flagWidth = 0;
};

// Everything the pill keeps: text widths, shaped lines, shortened titles, the shown
// server's parts and the last two layouts. All of it is made from the language, the
// fonts and the own servers' names, and it has one rule: when any of these changes,
// everything goes at once (forget(), or a new default locale seen on the next use).
// Nothing is ever dropped alone, so no part can outlive what it was made from.
class PillMemo final
{
public:
    void forget();
    // Whether a server's parts are kept (a change of the own servers' names matters then).
    bool holdsServer() const { return m_server.has_value(); }

    // The width of `text` in `font`; the pill writes in one face, so a weight names it.
    double advance(const QFont& font, const QString& text);
    // `text` shaped once in `font`.
    const QStaticText& line(const QFont& font, const QString& text);
    // `title` cut at its end to `room` in `font`: a layout pass asks for one at every
    // size, and cutting shapes the whole title.
    const QString& elided(const QFont& font, const QString& title, double room);
    // The parts of server `id`, made by `make` when another server (or none) is kept.
    const PillServer& server(const QString& id, const std::function<PillServer()>& make);
    // The layout of a content at a width with the clock's text, made by `measure` unless
    // it is one of the last two: a clock tick and its paint lay the line out once.
    PillLayout layout(const PillContent& content, double maxWidth, const QString& timerText,
                      const std::function<PillLayout()>& measure);

private:
    // Forgets everything when the default locale is not the one it was made in.
    void followLocale();
    using TextKey = std::pair<int, QString>; // weight, text
    struct KeptLayout
    {
        PillContent content;
        double maxWidth = 0;
        QString timerText;
        PillLayout layout;
    };
    QString m_locale;
    // Shaping the flag's emoji decodes its image each time: widths are many and small.
    KeptValues<TextKey, double> m_widths{64};
    KeptValues<TextKey, QStaticText> m_lines{32};
    KeptValues<std::pair<TextKey, double>, QString> m_elided{16};
    std::optional<PillServer> m_server;
    std::array<std::optional<KeptLayout>, 2> m_layouts;
};

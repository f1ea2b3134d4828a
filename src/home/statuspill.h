#pragma once
// The glass capsule under the home title: one short line of what the connection does
// now. A long search changes its text after 8 and 18 seconds; once connected it shows
// the server and a running clock. It sends nothing and has no action.
#include "design/controls/minispinner.h"
#include "design/motion/quibanimatedvalue.h"
#include "pillmemo.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class AppModel;

struct StatusPillLook
{
    double padX = 16, padY = 9, spacing = 8;
    int margin = 16; // kept either side of the capsule, off the window's edges
    double flagSize = 20, dot = 5, trailingMinWidth = 40, spinner = 12, symbol = 15;
    double tintOpacity = 0.12;
    double fadeSeconds = 0.2;
    double slowSearch = 8, otherWay = 18; // seconds
    // How long after the connection clock's turnover its tick comes: a status report
    // that arrives in between draws the new digits in its own frame.
    int reportCatchMs = 50;
};

class StatusPill final : public QWidget
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit StatusPill(AppModel& model, QWidget* parent = nullptr);

    // Tests move time by hand; refresh() then redraws as the once-a-second tick would.
    void setClock(Clock clock);
    void refresh();

    PillContent content() const;
    // The line as read: title and texts (looked up), the running clock included.
    QString shownText() const;
    double shownOpacity() const;
    const std::optional<QDateTime>& searchingSince() const { return m_searchingSince; }
    // Running while a clock is on screen (search steps or connection time).
    bool ticking() const { return m_tick.isActive(); }
    // Milliseconds until the next tick (-1 when none is due).
    int msToTick() const { return m_tick.remainingTime(); }
    // Where in each second of connection time the clock's digits turn (0–999 ms).
    qint64 turnPhase() const { return m_turnPhase; }

    static QString elapsedText(qint64 seconds);

    QSize sizeHint() const override;
    // The narrowest the pill can be: everything but the server's title or the text,
    // which shorten.
    QSize minimumSizeHint() const override;

    // The capsule and the running clock's text, in the pill's coordinates (the clock's is
    // empty without one).
    QRectF capsuleRect() const;
    QRectF timerRect() const;
    // The server's title and the text as drawn (shortened when the line is too narrow).
    QString drawnTitle() const;
    QString drawnText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onModel();
    void onReport();
    void apply();
    // Whole seconds since `from` on the clock, which turns at m_turnPhase.
    qint64 clockSeconds(const QDateTime& from) const;
    // When the next tick is due: the clock's next turnover (and the report's catch), or a
    // second for the search steps.
    int tickDelay() const;
    // The layout of a content, its title shortened so the capsule is at most maxWidth wide.
    // The last two are kept: a clock tick and its paint lay the line out once.
    PillLayout layout(const PillContent& c, double maxWidth) const;
    PillLayout measure(const PillContent& c, double maxWidth, const QString& timerText) const;
    // A server's flag, its title in the current language and the flag's width.
    const PillServer& serverParts(const QString& server) const;
    // The pill writes in one face at two weights; kept text is keyed by weight.
    struct TextFace
    {
        explicit TextFace(const QFont& f);
        QFont font;
        double height; // of a line
    };
    // One line of text, left-aligned and centred in r, from a kept layout of its glyphs.
    void drawLine(QPainter& p, const QRectF& r, const TextFace& face, const QString& text) const;
    // The running clock changes every second: it is measured and drawn character by
    // character from kept glyphs, so a tick shapes no text.
    double clockAdvance(const QFont& font, const QString& text) const;
    void drawClock(QPainter& p, const QRectF& r, const TextFace& face, const QString& text) const;
    QRectF capsuleFor(const QSizeF& size) const;
    // How wide the capsule may be: the pill less its margins.
    double room() const;
    // Repaints only what the spinners cover while nothing else moves.
    void updateSpinners();
    // Draws the parts of a content that reach `exposed` (the region being repainted).
    void paintContent(QPainter& p, const PillContent& c, const QRectF& capsule, const QRect& exposed) const;

    AppModel& m_model;
    StatusPillLook m_look;
    Clock m_clock;
    std::optional<QDateTime> m_searchingSince;
    bool m_wasSearching = false;
    PillContent m_shown;
    PillContent m_previous;
    QString m_shownTimer;
    QuibAnimatedValue m_fade{1.0};
    MiniSpinner m_spinner;
    QTimer m_tick;
    // The connection clock's seconds turn with the status reports (every other second),
    // not at whole seconds since the connection began (a time known to the second only):
    // a report's frame then carries the new digits, and ticks draw the seconds between.
    qint64 m_turnPhase = 0;
    const TextFace m_regular, m_bold;
    // The height of the line: its text or a flag, whichever is taller.
    const double m_lineHeight;
    // Widths, shaped lines, cut titles, the server's parts and the last layouts.
    mutable PillMemo m_memo;
    // The shown content's layout at the last paint: what a tick's partial repaint keeps.
    PillLayout m_laidOut;
};

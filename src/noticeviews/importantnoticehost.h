#pragma once
// The popup of important notices ("warn" level, still active): one card at a time over
// a dimmed window, newest first, each notice once per computer. Closing a card ("Понятно",
// "Подробнее", Return, Escape, or a click beside it) remembers the id under "noticePopupShown"
// (the last 100) and tells the service the notice was seen; the next one comes up at once.
// A "Подробнее" nothing on the desktop can open leaves the card up, saying so and offering
// the address to copy; when the desktop's handler fails only after the card closed, the
// card comes back to say it.
// While a card shows it holds the keyboard: its first button has the focus, Tab walks
// its buttons and Return presses the focused one.
// With no card the layer hides, so the window below stays usable.

#include "design/motion/quibanimatedvalue.h"
#include "notices/notice.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppModel;
class QShortcut;
class QUrl;
class QuibGlassButton;
class QuibTransitionLayer;
class SettingsError;

struct ImportantNoticeLook
{
    double cardWidth = 340, cardPadding = 22, cardRadius = 28, tint = 0.12;
    int sideMargin = 24, outerSpacing = 16, textSpacing = 8, buttonSpacing = 10;
    double icon = 30;
    double dimDark = 0.45, dimLight = 0.2;
    double changeSeconds = 0.22, closeSeconds = 0.14, liteSeconds = 0.15;
};

class ImportantNoticeHost final : public QWidget
{
    Q_OBJECT
public:
    explicit ImportantNoticeHost(AppModel& model, QWidget* parent = nullptr);

    // The ids closed while this layer lives (seeded from the store when it was made).
    const QStringList& shown() const { return m_shown; }
    // The notice on the card now, if any.
    std::optional<Notice> current() const;
    // Closes the card of `notice`: remembers its id and marks it shown in the model.
    void close(const Notice& notice);

    // The card's buttons; none while no card shows, no "Подробнее" without a link.
    struct Parts
    {
        QPointer<QuibGlassButton> ok;
        QPointer<QuibGlassButton> more;
        // Says "Подробнее" found nothing to open its link; hidden until then.
        QPointer<SettingsError> failure;
    };
    const Parts& parts() const { return m_parts; }

    // What is drawn, for tests and renders.
    QWidget* card() const;
    QString cardTitle() const;
    QString cardText() const; // empty when there is no second line
    double dimOpacity() const;

Q_SIGNALS:
    // A card came, went or gave way to the next one.
    void cardChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync(bool closing);
    QWidget* buildCard(const Notice& notice);
    void placeCard(QuibTransitionLayer* layer);
    void settleIfGone();
    // "Подробнее" of `notice` found nothing to open `url`.
    void unopened(const Notice& notice, const QUrl& url);

    AppModel& m_model;
    ImportantNoticeLook m_look;
    QStringList m_shown;
    std::optional<QString> m_cardId;
    // A closed notice back on the card to say its link failed.
    std::optional<Notice> m_unopened;
    QPointer<QuibTransitionLayer> m_layer;
    Parts m_parts;
    QString m_title;
    QString m_text;
    QShortcut* m_return;
    QShortcut* m_enter;
    QuibAnimatedValue m_dim{0.0};
    bool m_pressOnBackdrop = false;
};

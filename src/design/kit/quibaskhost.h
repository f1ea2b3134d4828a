#pragma once
// Draws the question in AskCenter's slot over the whole window: a dimmed backdrop and
// a glass card with one button per action and "Отмена". Escape, "Отмена" and a click
// on the backdrop cancel. It sits outside the reduced-graphics root, so it works the
// reduced-graphics flag out itself from the stored choice and the desktop.

#include "design/kit/askcenter.h"
#include "design/motion/quibanimatedvalue.h"
#include "design/motion/quiblift.h"
#include "design/motion/quibtransition.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DesktopProbes;
class QuibGlassButton;
class QuibGlassSurface;
class QuibTransitionLayer;
class UserDefaults;

struct QuibAskHostLook
{
    double cardWidth = 340, cardPadding = 22, cardRadius = 28;
    // What a narrower window keeps free at each side of the card.
    int windowMargin = 16;
    int outerSpacing = 16, textSpacing = 8, buttonSpacing = 10;
    double dimDark = 0.45, dimLight = 0.2;
    QColor destructive = QColor::fromRgbF(1.0f, 0.231f, 0.188f, 0.85f); // system red at 0.85
};

class QuibAskHost final : public QWidget
{
    Q_OBJECT
public:
    // Lays itself over `window` and follows its size.
    QuibAskHost(QWidget* window, UserDefaults& defaults, DesktopProbes& desktop,
                AskCenter& center = AskCenter::shared());

    bool lite() const;
    // What is drawn: the dim's opacity now, and the card (null before the first question).
    double dimOpacity() const;
    QWidget* card() const;
    QRect cardGeometry() const;
    QList<QuibGlassButton*> buttons() const;
    // The card's current place in its enter or exit transition.
    QuibLift cardLift() const;

    // Cancels the question on screen (no action runs).
    void cancel();
    // Where the focus goes when the dialog closes and the control that asked is gone.
    void setLanding(std::function<void()> landing) { m_landing = std::move(landing); }

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onCurrentChanged();
    void build(const AskCenter::Ask& ask);
    void placeCard();
    void retint();
    void settleIfGone();
    void coverBelow(bool cover);
    // The focus back to the control that asked, or what stands in for it.
    void giveFocusBack();
    // The card and the dim leave, the focus goes back.
    void withdraw(const QuibTransition& transition, const QuibTiming& timing);

    QuibAskHostLook m_look;
    UserDefaults& m_defaults;
    DesktopProbes& m_desktop;
    AskCenter& m_center;
    QuibGlassSurface* m_card;
    QuibTransitionLayer* m_layer;
    QWidget* m_body = nullptr;
    QList<QPair<QuibGlassButton*, bool>> m_actionButtons;
    QuibGlassButton* m_cancel = nullptr;
    QString m_title, m_message;
    QuibAnimatedValue m_dim{0.0};
    QPointer<QWidget> m_focusBefore;
    // What stands in for the control that asked when a redraw under the question took it.
    std::function<QWidget*()> m_focusReplacement;
    QList<QPointer<QWidget>> m_covered;
    std::function<void()> m_landing;
    bool m_pressOnBackdrop = false;
    bool m_showing = false;
    // Closed by an answer whose action has not run yet: the card leaves, on this timing,
    // and the focus goes back after it.
    std::optional<QuibTiming> m_focusOwed;
};

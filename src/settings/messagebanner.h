#pragma once
// The settings screen's banner over the model's message line. A tap clears the line;
// each new text starts a 6-s wait after which the line is cleared if it still holds
// that text; a newer text restarts the wait. When the screen goes away (screenGone)
// the line is cleared if it still holds the text shown. It comes in from the top edge
// with a fade and leaves the same way (only the fade with reduced graphics, a jump with
// reduced motion). A link nothing on the desktop could open (sayUnopened) is said with
// a button under the text that copies the address alone, as its context menu does.

#include "design/controls/quibglasssurface.h"
#include "design/motion/quibanimatedvalue.h"
#include "model/sleeper.h"

#include <chrono>
#include <optional>

class AppModel;
class CopyButton;
class QUrl;
class QGraphicsOpacityEffect;
class QuibTextLabel;

struct MessageBannerLook
{
    int padX = 16, padY = 10, radius = 16;
    double tint = 0.12;
    std::chrono::milliseconds clearAfter{6000};
    // The screen's spring for changes of the message line.
    double response = 0.5, damping = 1.0;
};

class MessageBanner final : public QuibGlassSurface
{
    Q_OBJECT
public:
    explicit MessageBanner(AppModel& model, QWidget* parent = nullptr);

    // The wait before the line is cleared; tests put a sleeper of their own.
    static void setSleeper(Sleeper sleeper);
    static void resetSleeper();

    // The text being shown (as the model holds it, before look-up).
    const std::optional<QString>& shownText() const { return m_text; }
    QString shownLabel() const;
    // Puts what the banner offers on the clipboard (its context menu): the address the
    // desktop could not open, or else the text shown.
    void copyShown() const;
    // Says on the model's message line that nothing opened `url`, offering the address.
    void sayUnopened(const QUrl& url);
    // The button that copies what the banner offers; hidden while it offers nothing.
    CopyButton* copyButton() const { return m_copy; }
    // The screen left: clears the line if it still holds the shown text.
    void screenGone();

    // Where the banner rests while shown; it moves in from above the parent's top edge.
    void setRestGeometry(const QRect& rest);
    // How present it is: 0 gone, 1 at rest.
    double presence() const { return m_presence.value(); }
    bool moving() const { return m_presence.animating(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The banner came or went; its owner places it.
    void shownChanged(bool shown);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void follow();
    void clearIfStill(const QString& text);
    void moveTo(bool shown);
    void onFrame();

    MessageBannerLook m_look;
    AppModel& m_model;
    QuibTextLabel* m_label;
    CopyButton* m_copy;
    std::optional<QString> m_text;
    QuibAnimatedValue m_presence{0.0};
    QRect m_rest;
    bool m_slides = true;
    // Every text starts a new wait; an older wait sees a newer number and does nothing.
    quint64 m_wait = 0;
};

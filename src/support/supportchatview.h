#pragma once
// The support chat: the conversation with support, polled every 15 s while shown, a sent
// message shown at once as an echo, the wait for support's answer, the request for a
// person and the support code row. When the chat is unavailable it offers the problem
// report form instead.

#include "design/motion/quibanimatedvalue.h"
#include "supportchat.h"
#include "supportchatlook.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class CopyButton;
class QTextEdit;
class QVBoxLayout;
class QuibGlassButton;
class QuibTextLabel;
class SupportCodeRow;
class SupportFrame;
class SupportSendButton;
class SpinnerWheel;

class SupportChatView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Чат с поддержкой");
    static inline const QString introText =
        QStringLiteral("Напишите, что случилось — отвечаем здесь же, обычно за минуту. Мы уже видим вашу "
                       "подписку и устройства, "
                       "повторять их не нужно.");
    static inline const QString unavailableTitle = QStringLiteral("Чат сейчас недоступен");
    static inline const QString unavailableText = QStringLiteral(
        "Опишите проблему в «Сообщить о проблеме» — отчёт с журналом уйдёт в поддержку, ответим на почту.");
    static inline const QString reportText = QStringLiteral("Сообщить о проблеме");
    static inline const QString typingText = QStringLiteral("Поддержка пишет…");
    static inline const QString humanDoneText =
        QStringLiteral("Человека позвали — ответ придёт сюда и уведомлением");
    static inline const QString humanText = QStringLiteral("Позвать человека");
    static inline const QString humanBusyText = QStringLiteral("Зову…");
    static inline const QString placeholderText = QStringLiteral("Сообщение");
    static inline const QString sendText = QStringLiteral("Отправить");
    static inline const QString sendShortcutText = QStringLiteral("Ctrl+Enter — отправить");

    // What the screen is made of.
    struct Parts
    {
        SupportFrame* frame = nullptr;
        QWidget* spinner = nullptr; // until the first load ends
        QWidget* unavailable = nullptr;
        QuibGlassButton* report = nullptr;
        QWidget* conversation = nullptr;
        QuibTextLabel* intro = nullptr;
        SupportCodeRow* codeRow = nullptr;
        QWidget* typing = nullptr;
        QWidget* composer = nullptr;
        QuibTextLabel* error = nullptr;
        CopyButton* copy = nullptr; // under the error: an unopened link's address
        QWidget* humanDone = nullptr;
        QuibGlassButton* human = nullptr;
        QTextEdit* field = nullptr;
        SupportSendButton* send = nullptr;
        QList<QWidget*> bubbles; // one per message, in order
        bool reportOpen = false; // the problem report pushed from here is on the stack
    };

    // `bugReport` builds the problem report form the unavailable view pushes.
    SupportChatView(SupportChat::Ptr chat, std::function<QWidget*()> bugReport, QWidget* parent = nullptr);
    ~SupportChatView() override;

    const SupportChat::Ptr& chat() const { return m_chat; }
    const Parts& parts() const { return m_parts; }
    // One line per message row: sender label (if any), body, time line (if any), "|"-joined.
    QStringList rowsShown() const;

    void send();
    void openReport();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A link of a message that nothing on the desktop could open: the error line says so.
    bool event(QEvent* event) override;

private:
    void renderMessages();
    void renderState();
    // Fades the typing row in or out (at once with reduced motion).
    void showTyping(bool shown);
    void scrollToEnd();
    void centreSpinner();
    void fitField();

    SupportChatLook m_look;
    SupportChat::Ptr m_chat;
    std::function<QWidget*()> m_bugReport;
    QObject* m_polling = nullptr;
    bool m_scrolledOnce = false;
    int m_lastCount = -1;
    bool m_lastWaiting = false;
    bool m_atEnd = true; // the conversation is scrolled to its end

    Parts m_parts;
    SpinnerWheel* m_spinner;
    QVBoxLayout* m_rows;
    QList<QWidget*> m_rowWidgets;
    bool m_rowsFilled = false; // the first load's rows are on screen: later ones come in
    QuibAnimatedValue m_typingFade{0.0};
};

// The round send button: an up arrow on the strong emerald, at half opacity when off.
// Space and Return press it.
class SupportSendButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SupportSendButton(int side, QWidget* parent = nullptr);
    double shownOpacity() const { return isEnabled() ? 1.0 : 0.5; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

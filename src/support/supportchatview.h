#pragma once
// The support chat: the conversation with support, polled every 15 s while shown, a sent
// message shown at once as an echo, the wait for support's answer, the request for a
// person and the support code row. When the chat is unavailable it offers the problem
// report form instead.

#include "design/motion/quibanimatedvalue.h"
#include "supportchat.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTextEdit;
class QVBoxLayout;
class QuibGlassButton;
class QuibTextLabel;
class SupportCodeRow;
class SupportFrame;
class SupportSendButton;
class SpinnerWheel;

struct SupportChatLook
{
    int columnSpacing = 10, columnPadY = 12;
    int headerSpacing = 6, headerPad = 16, codeGap = 6;
    double headerGlyph = 30;
    int freeSide = 48;
    int bubblePadX = 14, bubblePadY = 10, bubbleSpacing = 4, bubbleText = 270;
    // A wrapping label lays out all of its text on every width change, and a thousand
    // characters already take a frame or more: a bubble shows about a screenful of a longer
    // message (some 25 lines at its width) and offers the whole for copying.
    qsizetype bubbleChars = 1000, bubbleLines = 25;
    double bubbleRadius = 18, userFill = 0.55, otherFill = 0.08;
    int typingSpacing = 8, typingPad = 4, endMark = 4;
    int composerSpacing = 8, composerTop = 8, composerBottom = 12;
    int fieldPadX = 14, fieldPadY = 10, maxLines = 6;
    // A paste is laid out whole the moment it lands, and a megabyte held the window for
    // most of a minute: the field takes a message of at most this many characters.
    qsizetype fieldChars = 10000;
    double fieldRadius = 20;
    int sendSide = 44;
    int focusScrollMs = 300;
    int emptySpacing = 10, emptyGlyph = 44;
};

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
    static inline const QString copyText = QStringLiteral("Копировать");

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
class SupportSendButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SupportSendButton(int side, QWidget* parent = nullptr);
    double shownOpacity() const { return isEnabled() ? 1.0 : 0.5; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

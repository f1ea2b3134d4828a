#pragma once
// The support code row in the chat's header: one press fetches a short code to name to
// support in Telegram; a press while the code is valid copies it.

#include "design/controls/quibplainbutton.h"
#include "supportchat.h"

class GlyphView;
class QuibTextLabel;
class SpinnerWheel;

struct SupportCodeRowLook
{
    int padX = 14, padY = 10, spacing = 10, textSpacing = 2, spinner = 16;
    double radius = 16, fill = 0.06;
    double glyph = 18;
};

class SupportCodeRow final : public QuibPlainButton
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Код для поддержки в Telegram");
    static inline const QString askText = QStringLiteral("Нажмите, чтобы получить");
    static inline const QString copyText = QStringLiteral("Нажмите, чтобы скопировать");
    static inline const QString copiedText = QStringLiteral("Скопирован — назовите его в Telegram");

    explicit SupportCodeRow(SupportChat::Ptr chat, QWidget* parent = nullptr);

    // What the row is made of.
    struct Parts
    {
        GlyphView* icon = nullptr;
        QuibTextLabel* title = nullptr;
        QuibTextLabel* subtitle = nullptr;
        QuibTextLabel* code = nullptr; // hidden while no code is drawn
        SpinnerWheel* spinner = nullptr;
    };
    const Parts& parts() const { return m_parts; }

    // The subtitle for a state of the chat.
    static QString subtitle(const SupportChat& chat);

protected:
    void paintBackground(QPainter& painter) override;

private:
    void render();

    SupportCodeRowLook m_look;
    SupportChat::Ptr m_chat;
    Parts m_parts;
};

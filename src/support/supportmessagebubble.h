#pragma once
// One message of the support chat: sender label, body with its https links, time line, on
// the role's fill. Kept while its message stays, and changed in place: only a new body is
// laid out again. A very long message shows its start and offers the whole for copying.

#include "supportchatlook.h"
#include "supportrecords.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;
class QuibPlainButton;
class QuibTextLabel;
class SupportBubbleText;

class SupportMessageBubble final : public QWidget
{
public:
    static inline const QString copyText = QStringLiteral("Копировать");

    explicit SupportMessageBubble(const SupportChatLook& look);

    void setMessage(const SupportMessage& m);
    // Sender label (if any), the whole body, time line (if any), "|"-joined.
    QString shown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fillBody();
    void addCopy();

    SupportChatLook m_look;
    bool m_user = false;
    bool m_filled = false;
    QString m_whole, m_shown;
    QVBoxLayout* m_column;
    QuibTextLabel* m_sender;
    SupportBubbleText* m_body;
    QuibPlainButton* m_copy = nullptr;
    QuibTextLabel* m_time;
};

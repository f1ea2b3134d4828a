#pragma once
// One card of the notices screen: the unread dot, the title and the date, the text,
// the "Подробнее" link and the button that moves the notice between the tabs.

#include "design/controls/quibglasssurface.h"
#include "notices/notice.h"

#include <QDateTime>

#include <functional>

class GlyphView;
class QuibPlainButton;
class QuibTextLabel;

struct NoticeCardLook
{
    int pad = 16, spacing = 6, dot = 8, dotGap = 8;
    double radius = 22, warnTint = 0.12;
    int moveSide = 44;
};

class NoticeCard : public QuibGlassSurface
{
    Q_OBJECT
public:
    // `readTab`: the card is drawn in the read tab (the tab counts, not the notice's flag).
    // `dot`: the notice was unseen when the screen opened. `move` runs on the move button.
    NoticeCard(const Notice& notice, bool readTab, bool dot, const QDateTime& now, std::function<void()> move,
               QWidget* parent = nullptr);

    const Notice& notice() const { return m_notice; }
    bool warn() const { return m_warn; }
    bool dotShown() const { return m_dot != nullptr; }
    QColor dotColor() const;
    QuibTextLabel* titleLabel() const { return m_title; }
    // Empty when the time does not parse.
    QString dateText() const;
    QuibTextLabel* textLabel() const { return m_text; }
    // Null when the notice has no https link.
    QuibPlainButton* linkButton() const { return m_link; }
    QuibPlainButton* moveButton() const { return m_move; }

private:
    NoticeCardLook m_look;
    Notice m_notice;
    bool m_readTab;
    bool m_warn;
    QWidget* m_dot = nullptr;
    QuibTextLabel* m_title = nullptr;
    QuibTextLabel* m_date = nullptr;
    QuibTextLabel* m_text = nullptr;
    QuibPlainButton* m_link = nullptr;
    QuibPlainButton* m_move = nullptr;
};

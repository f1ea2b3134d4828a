#pragma once
// The toolbar bell of the notice feed: "bell.fill" with a red capsule badge of the
// unread count ("9+" from 10 on) while something is unread, a plain "bell" otherwise.
// A click asks its owner to show the notices; it does nothing else.
//
// The badge sits past the button's top-trailing corner, so it is a sibling widget
// that follows the bell rather than part of the bell's own painting.
#include "design/controls/quibbarbutton.h"

#include <QPointer>

#include <functional>

class AppModel;
class NoticesBadge;

struct NoticesBellLook
{
    // The badge's corner is this far right of and above the symbol's top-trailing corner.
    double offsetX = 16, offsetY = 10;
    double minSide = 15, padX = 4, fontPixels = 9;
};

class NoticesBell final : public QuibBarButton
{
    Q_OBJECT
public:
    NoticesBell(AppModel& model, std::function<void()> show, QWidget* parent = nullptr);
    ~NoticesBell() override;

    int unread() const;
    // "" with nothing unread, the count up to 9, then "9+".
    static QString badgeText(int unread);
    QString badgeText() const { return badgeText(unread()); }
    QString symbol() const { return m_symbol; }
    // The badge widget while it shows, else null; its geometry is in the bell's parent.
    QWidget* badge() const;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void refresh();
    void placeBadge();
    // The keyboard's ring goes round the bell under the badge, which keeps its count in view.
    void keepBadgeOverRing();

    AppModel& m_model;
    NoticesBellLook m_look;
    QString m_symbol;
    QPointer<NoticesBadge> m_badge;
};

#pragma once
// The toolbar bell of the notice feed, with the unread count as a badge ("9+" above
// 9). A click asks its owner to show the notices; it does nothing else.
#include "design/controls/quibbarbutton.h"

#include <functional>

class AppModel;

struct NoticesBellLook
{
    double badge = 16, badgePad = 4, badgeFont = 10;
};

class NoticesBell : public QuibBarButton
{
    Q_OBJECT
public:
    NoticesBell(AppModel& model, std::function<void()> show, QWidget* parent = nullptr);
    int unread() const;
    QString badgeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    AppModel& m_model;
    NoticesBellLook m_look;
};

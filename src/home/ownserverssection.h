#pragma once
// The home screen's section of the user's own servers. It draws nothing while the
// user has none; this build has no own-server list yet, so it stays empty.
#include <QWidget>

class OwnServersSection : public QWidget
{
    Q_OBJECT
public:
    explicit OwnServersSection(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {0, 0}; }
};

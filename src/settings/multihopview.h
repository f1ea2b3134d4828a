#pragma once
// The multi-hop screen: the mode and the entry server. Until it is built it shows its title.

#include <QWidget>

class AppModel;

class MultihopView : public QWidget
{
    Q_OBJECT
public:
    explicit MultihopView(AppModel& model, QWidget* parent = nullptr);
};

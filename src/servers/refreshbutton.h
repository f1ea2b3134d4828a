#pragma once
// The server list's toolbar button: the reload arrow, or a small spinner while a
// refresh runs (and then disabled).

#include "design/controls/minispinner.h"
#include "design/controls/quibbarbutton.h"

class RefreshButton final : public QuibBarButton
{
    Q_OBJECT
public:
    explicit RefreshButton(QWidget* parent = nullptr);
    void setRefreshing(bool refreshing);
    bool refreshing() const { return m_refreshing; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_refreshing = false;
    MiniSpinner m_spinner;
};

#pragma once
// The control at the end of an own server's card and of its screen's header: connect
// through the server, fall back to the automatic choice when it does not answer, a
// check mark while it is the connected one, nothing while it is being prepared.

#include "design/controls/returnkey.h"
#include "ownserver.h"

#include <QAbstractButton>
#include <QWidget>

class AppModel;

struct OwnActionLook
{
    double padX = 14, padY = 8, fill = 0.16;
    double busyOpacity = 0.5, pressedOpacity = 0.7;
    double check = 22;
};

// The capsule button of the control: its title in a colour on a wash of that colour.
class OwnActionButton final : public QuibReturnButton<QAbstractButton>
{
    Q_OBJECT
public:
    explicit OwnActionButton(QWidget* parent = nullptr);
    // Title is a display key; looked up here.
    void setLook(const QString& title, QColor color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    OwnActionLook m_look;
    QColor m_color;
};

class OwnAction final : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { none, check, connect, goAuto };

    OwnAction(AppModel& model, const OwnServer& server, QWidget* parent = nullptr);

    // The control follows the freshest record of its server.
    void setServer(const OwnServer& server);
    const OwnServer& server() const { return m_server; }
    Kind kind() const { return m_kind; }
    // The button, or none for the check mark and for nothing.
    OwnActionButton* button() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static Kind kindOf(const QString& state);
    void apply();
    void place();
    void press();

    AppModel& m_model;
    OwnServer m_server;
    Kind m_kind = Kind::none;
    OwnActionLook m_look;
    OwnActionButton* m_button;
};

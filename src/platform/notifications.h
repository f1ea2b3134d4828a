#pragma once
// The desktop's notification centre as the client sees it: post a notification, and hear
// when the user clicks one. The live centre speaks org.freedesktop.Notifications; tests
// install a recording one with setCurrent().

#include <QObject>
#include <QString>
#include <QVariantMap>

struct LocalNotification
{
    QString identifier; // a notification posted again with the same identifier replaces it
    QString title;
    QString body;
    QVariantMap userInfo; // handed back to the delegate when the notification is clicked
};

// Told when the user clicks a notification of the client.
class NotificationDelegate
{
public:
    virtual ~NotificationDelegate() = default;
    virtual void didReceive(const QVariantMap& userInfo) = 0;
};

class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    // The centre in use: the installed one, else the session bus's.
    static NotificationCenter& current();
    // Tests install their own; nullptr goes back to the live one.
    static void setCurrent(NotificationCenter* center);

    explicit NotificationCenter(QObject* parent = nullptr);
    ~NotificationCenter() override;

    // Asks for leave to show notifications; the answer is not reported. Freedesktop
    // servers have no such leave, so the live centre has nothing to ask.
    virtual void requestAuthorization() {}
    // Shows the notification at once. Failures (no server, refused) stay silent.
    virtual void add(const LocalNotification& notification) = 0;

    void setDelegate(NotificationDelegate* delegate) { m_delegate = delegate; }
    NotificationDelegate* delegate() const { return m_delegate; }

protected:
    // A click on a notification that carries this user info.
    void deliverClick(const QVariantMap& userInfo);

private:
    NotificationDelegate* m_delegate = nullptr;
};

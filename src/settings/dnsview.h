#pragma once
// The DNS screen: the resolver and the blocking categories. Until it is built it shows its title.

#include <QWidget>

class AppModel;

class DnsView : public QWidget
{
    Q_OBJECT
public:
    explicit DnsView(AppModel& model, QWidget* parent = nullptr);

    struct Resolver
    {
        QString id;
        QString title; // a display key
    };
    // The resolvers the service offers by name, in the order the screen lists them.
    static const QList<Resolver>& resolvers();
};

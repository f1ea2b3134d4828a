#pragma once
// The demo service's support side: a chat whose assistant answers a few seconds after
// each message (typing meanwhile), a person on request, a support code valid for ten
// minutes, and a connection check whose repairs move the state on (a repair made from an
// older check is refused as a conflict).

#include "fakeservice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

class DemoSupport : public QObject
{
    Q_OBJECT
public:
    explicit DemoSupport(FakeService& service, QObject* parent = nullptr);

private:
    QByteArray chat();
    QByteArray report() const;
    void addMessage(const QString& role, const QString& body);

    FakeService& m_service;
    QJsonArray m_messages;
    qint64 m_nextId = 1;
    bool m_human = false;
    QDateTime m_answerAt; // while valid, support is typing an answer due then
    QString m_pendingAnswer;
    qint64 m_epoch = 1;
    bool m_dnsFixed = false;
    bool m_mtuFixed = false;
};

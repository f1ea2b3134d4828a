#pragma once
// Small fixtures shared by the test programs.

#include "core/core.h"
#include "fakeservice/fakeservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// An optional text is a column of many data-driven tests.
Q_DECLARE_METATYPE(std::optional<QString>)

// A token file in a private temporary folder.
class TokenFile
{
public:
    TokenFile();
    QString path() const { return m_dir.filePath(QStringLiteral("ui-token")); }
    void write(const QByteArray& content) const;
    void remove() const;

private:
    QTemporaryDir m_dir;
};

// A fake service with a token, and a Core pointed at it through a token file.
struct ServiceFixture
{
    ServiceFixture();
    FakeService service;
    TokenFile tokenFile;
    std::unique_ptr<Core> core;
    static inline const QByteArray token = "test-token";

    // Lets posted work start its requests, then waits until every request the client has
    // sent is answered and handled. Proves that nothing more follows without waiting a
    // fixed time: false when something is still open after `timeoutMs`.
    [[nodiscard]] bool drained(int timeoutMs = 5000) const;
    // The same, except that exchanges whose replies the fake keeps back (held, or never
    // sent) count as done: what the client shows once every quick reply is in, and what a
    // test leaves behind when it ends.
    [[nodiscard]] bool settled(int timeoutMs = 5000) const;
};

// A status report with the five required keys, merged with extra JSON members.
QByteArray statusJson(const QByteArray& extra = QByteArray());

// The JSON object a request carried.
inline QJsonObject bodyOf(const FakeService::Request& r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// The strings of a JSON array.
inline QStringList stringsOf(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& item : v.toArray())
        out.append(item.toString());
    return out;
}

// Folder for PNGs rendered by tests (in the build tree).
QString testOutputDir();

#include "platform/userdefaults.h"

// An empty preference store in a temporary folder, installed as the standard one
// for the fixture's lifetime.
class IsolatedDefaults
{
public:
    IsolatedDefaults();
    ~IsolatedDefaults();
    UserDefaults& store() { return *m_store; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_store;
};

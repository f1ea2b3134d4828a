/*
 * Prepares the surroundings client tests run in: a token file on disk, a fake service with a Core
 * pointed at both, and a temporary preference store installed as the standard one. The waiting
 * helpers turn the event loop, then compare Core's open exchanges with zero or with the replies
 * the fake keeps back.
 */
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

TokenFile::TokenFile()
{
    write("test-token\n");
}

void TokenFile::write(const QByteArray& content) const
{
    QFile f(path());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

void TokenFile::remove() const
{
    QFile::remove(path());
}

ServiceFixture::ServiceFixture()
{
    service.listen();
    service.setToken(token);
    tokenFile.write(token + '\n');
    // Core comes last: it needs the address the fake has after listen(), and the token file must
    // already be written.
    core = std::make_unique<Core>(service.baseUrl(), tokenFile.path());
}

bool ServiceFixture::drained(int timeoutMs) const
{
    // Without this turn the count could be zero merely because posted work has not opened its
    // exchange yet.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return QTest::qWaitFor([this] { return core->openExchanges() == 0; }, timeoutMs);
}

bool ServiceFixture::settled(int timeoutMs) const
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return QTest::qWaitFor([this] { return core->openExchanges() <= service.keptCount(); }, timeoutMs);
}

QByteArray statusJson(const QByteArray& extra)
{
    QByteArray json =
        R"({"connected":false,"killSwitch":false,"loggedIn":true,"version":"1.0","state":"offline")";
    if (!extra.isEmpty())
        json += ',' + extra;
    return json + '}';
}

QString testOutputDir()
{
    QString dir = qEnvironmentVariable("QUIB_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("quib-test-output"));
    QDir().mkpath(dir);
    return dir;
}

// m_dir is declared before m_store, so the folder exists when the path is built and outlives the
// store.
IsolatedDefaults::IsolatedDefaults()
    : m_store(std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.conf"))))
{
    UserDefaults::setStandard(m_store.get());
}

IsolatedDefaults::~IsolatedDefaults()
{
    UserDefaults::setStandard(nullptr);
}

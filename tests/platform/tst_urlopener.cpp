// The desktop's link handler is started and watched without waiting on it: one that exits
// with an error (xdg-open with no browser) fails like no handler at all, one that keeps
// running past its window has opened the link. A failed link is said with its address,
// and what the user copies from there is the address alone.

#include "common/testmain.h"
#include "core/l10n.h"
#include "design/controls/quibplainbutton.h"
#include "design/kit/settingserror.h"
#include "platform/urlopener.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QUrl newsLink(QStringLiteral("https://quib.example/news?id=1&lang=ru"));

// Takes every FailedEvent that reaches it.
class FailureCatcher final : public QWidget
{
public:
    QList<QUrl> failed;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == UrlOpener::FailedEvent::type()) {
            failed << static_cast<UrlOpener::FailedEvent*>(event)->url();
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
};
} // namespace

class TestUrlOpener : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The window's ends, in the order the handlers were started; a test ends them by hand.
    QList<std::function<void()>> m_windows;

    QString script(const QString& name, const QByteArray& body)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\n" + body + '\n');
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_windows.clear();
        UrlOpener::setWindow(
            [this](QObject*, std::function<void()> expire) { m_windows << std::move(expire); });
    }
    void cleanup()
    {
        UrlOpener::setDesktopCommand({});
        UrlOpener::setWindow({});
        QTRY_COMPARE(UrlOpener::running(), 0);
    }

    // How the handler ends decides, not how long it takes to start or to end.
    void handlerExit_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("failed");
        QTest::newRow("exits 0") << "exit 0" << false;
        QTest::newRow("exits non-zero") << "exit 3" << true;
        QTest::newRow("missing") << QString() << true;
        // Its window ends while it runs; the error it exits with later is the browser's.
        QTest::newRow("keeps running") << "while [ ! -e \"$0.stop\" ]; do sleep 0.05; done; exit 1" << false;
    }
    void handlerExit()
    {
        QFETCH(QString, handler);
        QFETCH(bool, failed);
        const QString program =
            handler.isEmpty()
                ? m_dir.filePath(QStringLiteral("no-such-handler"))
                : script(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'), handler.toUtf8());
        QVERIFY(!program.isEmpty());
        UrlOpener::setDesktopCommand(program);

        // Once through the screen's event, once through a callback.
        FailureCatcher screen;
        QList<QUrl> told;
        QObject context;
        UrlOpener::open(newsLink, &screen);
        UrlOpener::open(newsLink, &context, [&told](const QUrl& url) { told << url; });
        QCOMPARE(m_windows.size(), handler.isEmpty() ? m_windows.size() : 2);

        if (QTest::currentDataTag() == QByteArrayLiteral("keeps running")) {
            QCOMPARE(UrlOpener::running(), 2);
            for (const auto& expire : m_windows)
                expire();
            QFile stop(program + QStringLiteral(".stop"));
            QVERIFY(stop.open(QIODevice::WriteOnly));
        }
        // Both handlers are over, their ends handled.
        QTRY_COMPARE(UrlOpener::running(), 0);
        const QList<QUrl> expected = failed ? QList<QUrl>{newsLink} : QList<QUrl>{};
        QCOMPARE(screen.failed, expected);
        QCOMPARE(told, expected);
    }

    // A screen gone before its handler failed is told nothing.
    void goneScreenIsNotTold()
    {
        UrlOpener::setDesktopCommand(script(QStringLiteral("fails"), "exit 1"));
        int told = 0;
        auto context = std::make_unique<QObject>();
        UrlOpener::open(newsLink, context.get(), [&told](const QUrl&) { ++told; });
        context.reset();
        QTRY_COMPARE(UrlOpener::running(), 0);
        QCOMPARE(told, 0);
    }

    // The line offers the address alone, by its visible button and by its context menu.
    void copiedTextIsTheAddress()
    {
        SettingsError line(std::nullopt);
        line.resize(400, 100);
        line.sayUnopened(newsLink);
        QVERIFY(line.isVisibleTo(nullptr) || !line.isHidden());
        QVERIFY(line.text().contains(newsLink.toDisplayString()));
        QVERIFY(line.text().startsWith(L(UrlOpener::failureTitle())));
        QuibPlainButton* copy = line.copyButton();
        QVERIFY(copy);
        QVERIFY(!copy->isHidden());
        QCOMPARE(copy->text(), L(QStringLiteral("Скопировать ссылку")));

        QGuiApplication::clipboard()->clear();
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://quib.example/news?id=1&lang=ru"));

        QGuiApplication::clipboard()->clear();
        Q_EMIT line.customContextMenuRequested(QPoint(1, 1));
        QMenu* menu = line.findChild<QMenu*>();
        QVERIFY(menu && !menu->actions().isEmpty());
        menu->actions().first()->trigger();
        menu->close();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://quib.example/news?id=1&lang=ru"));

        // Another failure offers nothing to copy but its own text.
        line.setText(QStringLiteral("Служба занята"));
        QVERIFY(!line.copyButton());
    }
};

QUIB_TEST_MAIN(TestUrlOpener)
#include "tst_urlopener.moc"

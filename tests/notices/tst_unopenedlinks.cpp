// A link nothing on the desktop can open is said where its screen shows its messages,
// with the whole address; the line's "Скопировать ссылку" button and its "Копировать" put
// the address alone on the clipboard. A desktop handler that fails only after the link was
// handed to it is said the same way. A click on a desktop notification, with no screen to
// say it, gets a notification that does.

#include "common/fixtures.h"
#include "common/shownscreen.h"
#include "common/testmain.h"
#include "model/testmodel.h"

#include "core/l10n.h"
#include "design/kit/quibchoicepopup.h"
#include "design/kit/settingserror.h"
#include "login/loginmessage.h"
#include "login/loginview.h"
#include "notices/noticetap.h"
#include "noticeviews/importantnoticehost.h"
#include "noticeviews/noticesview.h"
#include "noticeviews/updaterequiredview.h"
#include "platform/urlopener.h"
#include "settings/helpsection.h"
#include "settings/invitation.h"
#include "settings/inviteview.h"
#include "settings/messagebanner.h"
#include "settings/settingsview.h"
#include "support/supportchatview.h"

#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {
using Reply = FakeService::Reply;

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// What a screen shows after its link failed: the text and the widget whose context menu
// copies it.
struct Said
{
    QString text;
    QWidget* copyFrom = nullptr;
    // The line's own copy button, where it has one.
    QAbstractButton* copyButton = nullptr;
};

// Asks `widget` for its context menu and picks "Копировать"; the clipboard's text after.
QString copyFrom(QWidget* widget)
{
    QGuiApplication::clipboard()->clear();
    Q_EMIT widget->customContextMenuRequested(QPoint(1, 1));
    QMenu* menu = widget->findChild<QMenu*>();
    if (!menu || menu->actions().isEmpty())
        return QStringLiteral("(no menu)");
    QAction* copy = menu->actions().first();
    if (copy->text() != L(QStringLiteral("Копировать")))
        return QStringLiteral("(no copy action: %1)").arg(copy->text());
    copy->trigger();
    menu->close();
    return QGuiApplication::clipboard()->text();
}
} // namespace

class TestUnopenedLinks : public QObject
{
    Q_OBJECT

    QuietLooks m_looks;
    std::unique_ptr<ModelFixture> m_f;
    std::unique_ptr<OpenModel> m_model;
    QList<QUrl> m_tried;
    bool m_opens = false;
    QTemporaryDir m_dir;
    ManualSleeper m_bannerSleeper;

    // From now on links go to a desktop handler that takes them and fails once open() has
    // returned; its time to fail never runs out by the clock.
    void failLate()
    {
        const QString path = m_dir.filePath(QStringLiteral("fails-late"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.tried\"\nexit 1\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(path + QStringLiteral(".tried"));
        UrlOpener::setHandler({});
        UrlOpener::setDesktopCommand(path);
        UrlOpener::setWindow([](QObject*, const std::function<void()>&) {});
    }
    // The links the late handler was given, once every one has ended.
    void triedLate()
    {
        QTRY_COMPARE(UrlOpener::running(), 0);
        QFile file(m_dir.filePath(QStringLiteral("fails-late.tried")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                m_tried << QUrl::fromEncoded(line);
    }

    FakeService& fake() { return m_f->fake(); }

    void serveNotice(const QString& level, const QString& url)
    {
        QJsonObject n{{"id", "n1"},           {"at", "2026-12-01T10:00:00Z"},
                      {"title", "Заголовок"}, {"text", "Текст"},
                      {"seen", false},        {"url", url}};
        if (!level.isEmpty())
            n["level"] = level;
        fake().on(Endpoints::notices, Reply::json(compact(QJsonObject{{"notices", QJsonArray{n}}})));
        for (const char* route : {Endpoints::noticesDismiss.path, Endpoints::noticesSeen.path})
            fake().on("POST", QString::fromLatin1(route), Reply::json(R"({"ok":true})"));
        awaitTask(m_model->loadNotices());
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<ModelFixture>();
        m_f->serveStatus();
        m_model = m_f->make<OpenModel>();
        m_model->feed(QJsonObject{});
        m_tried.clear();
        m_opens = false;
        MessageBanner::setSleeper(m_bannerSleeper.sleeper());
        UrlOpener::setHandler([this](const QUrl& url) {
            m_tried << url;
            return m_opens;
        });
    }
    void cleanup()
    {
        UrlOpener::setHandler({});
        UrlOpener::setDesktopCommand({});
        UrlOpener::setWindow({});
        QTRY_COMPARE(UrlOpener::running(), 0);
        MessageBanner::resetSleeper();
        m_model.reset();
        m_f.reset();
    }

    void unopenedLinkIsSaid_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("late");
        for (const char* screen : {"notices list", "important notice", "update required", "support chat",
                                   "invitation mail", "login privacy", "settings banner"})
            QTest::newRow(screen) << QString::fromLatin1(screen) << false;
        // The handler fails after open() returned: the popup's card had closed, the login
        // screen had said nothing.
        for (const char* screen : {"important notice", "login privacy"})
            QTest::addRow("%s, failing late", screen) << QString::fromLatin1(screen) << true;
    }
    void unopenedLinkIsSaid()
    {
        QFETCH(QString, screen);
        QFETCH(bool, late);
        if (late)
            failLate();
        QWidget window;
        window.resize(440, 760);
        Said said;
        std::unique_ptr<ShownScreen> shown;

        if (screen == u"notices list") {
            serveNotice(QString(), QStringLiteral("https://quib.example/news?id=1"));
            auto* view = new NoticesView(*m_model, &window);
            view->resize(window.size());
            window.show();
            QTRY_COMPARE(view->rows().rowCount(), 1);
            QVERIFY(!view->failureLine()->isVisibleTo(view));
            view->openLink(0);
            QVERIFY(view->failureLine()->isVisibleTo(view));
            said = {view->failureLine()->text(), view->failureLine(), view->failureLine()->copyButton()};
        } else if (screen == u"important notice") {
            serveNotice(QStringLiteral("warn"), QStringLiteral("https://quib.example/news?id=1"));
            auto* host = new ImportantNoticeHost(*m_model, &window);
            host->setGeometry(window.rect());
            window.show();
            QVERIFY(host->parts().more);
            host->parts().more->click();
            if (late) {
                // Handed to the handler, the card closed; it comes back once the handler failed.
                QVERIFY(!host->current());
                QTRY_VERIFY(host->current() && host->parts().failure &&
                            host->parts().failure->isVisibleTo(host));
                QCOMPARE(host->current()->id, QStringLiteral("n1"));
            }
            // The card stays up, saying why, inside the card.
            QVERIFY(host->current());
            QVERIFY(host->parts().failure);
            QVERIFY(host->parts().failure->isVisibleTo(host));
            QVERIFY(host->card()->isAncestorOf(host->parts().failure));
            QCoreApplication::processEvents();
            const QRect inCard(host->parts().failure->mapTo(host->card(), QPoint()),
                               host->parts().failure->size());
            QVERIFY(host->card()->rect().contains(inCard));
            said = {host->parts().failure->text(), host->parts().failure,
                    host->parts().failure->copyButton()};
        } else if (screen == u"update required") {
            m_model->feed(QJsonObject{
                {"update", QJsonObject{{"required", true}, {"url", "https://quib.example/news?id=1"}}}});
            auto* view = new UpdateRequiredView(*m_model, &window);
            view->resize(window.size());
            window.show();
            QVERIFY(!view->parts().failure->isVisibleTo(view));
            view->parts().update->click();
            QVERIFY(view->parts().failure->isVisibleTo(view));
            said = {view->parts().failure->text(), view->parts().failure,
                    view->parts().failure->copyButton()};
        } else if (screen == u"support chat") {
            const QJsonObject message{{"id", 1},
                                      {"role", "staff"},
                                      {"body", "Смотрите https://quib.example/news?id=1"},
                                      {"at", ""}};
            fake().on(Endpoints::supportChat,
                      Reply::json(compact(QJsonObject{
                          {"enabled", true}, {"messages", QJsonArray{message}}, {"typing", false}})));
            auto* view = new SupportChatView(SupportChat::create(*m_f->service.core), {});
            view->chat()->setTiming(m_f->clock.clock(), m_f->sleeper.sleeper());
            shown = std::make_unique<ShownScreen>(view, *m_model);
            QTRY_COMPARE(view->parts().bubbles.size(), 1);
            auto* body = view->parts().bubbles.first()->findChild<QTextBrowser*>(QStringLiteral("body"));
            QVERIFY(body);
            Q_EMIT body->anchorClicked(QUrl(QStringLiteral("https://quib.example/news?id=1")));
            QVERIFY(view->parts().error->isVisibleTo(view));
            said = {view->parts().error->text(), view->parts().error, view->parts().copy};
        } else if (screen == u"invitation mail") {
            fake().on(Endpoints::referral,
                      Reply::json(compact(QJsonObject{{"url", "https://quib.example/r/AB12"},
                                                      {"code", "AB12"},
                                                      {"invited", 0},
                                                      {"activated", 0}})));
            auto* view = new InviteView(*m_f->service.core);
            shown = std::make_unique<ShownScreen>(view, *m_model);
            // The block is in and shown (a block added to a shown column shows a turn later),
            // as it is when a user can press its button.
            QTRY_VERIFY(view->parts().share && view->parts().share->isVisibleTo(view));
            // Every load the showing started is in: none rebuilds the block after the press.
            QTRY_COMPARE(m_f->service.core->openExchanges(), 0);
            view->parts().share->click();
            QVERIFY(view->parts().shareMenu);
            Q_EMIT view->parts().shareMenu->picked(QStringLiteral("mail"));
            // Under the share button, in words: the new e-mail's address means nothing to
            // the user, and the message it would carry is offered to copy.
            SettingsError* line = view->parts().shareFailure;
            QVERIFY(line->isVisibleTo(view));
            QCOMPARE(m_tried.size(), 1);
            QCOMPARE(m_tried.first().scheme(), QStringLiteral("mailto"));
            QVERIFY2(!line->text().contains(u'%') && !line->text().contains(QStringLiteral("mailto")),
                     qPrintable(line->text()));
            QVERIFY(!view->parts().errorLine->isVisibleTo(view));
            QVERIFY(line->copyButton());
            QCOMPARE(line->copyButton()->text(), L(QStringLiteral("Скопировать с сообщением")));
            QCOMPARE(copyFrom(line), QStringLiteral("Попробуй QUIB: https://quib.example/r/AB12"));
            QGuiApplication::clipboard()->clear();
            line->copyButton()->click();
            QCOMPARE(QGuiApplication::clipboard()->text(),
                     QStringLiteral("Попробуй QUIB: https://quib.example/r/AB12"));
            shown->save(QStringLiteral("unopened-link-invitation-mail"));
            return;
        } else if (screen == u"login privacy") {
            auto* login = new LoginView(*m_model, &window);
            login->resize(window.size());
            window.show();
            login->parts().privacy->click();
            if (late)
                QVERIFY(!login->parts().message->holdsMessage());
            QTRY_VERIFY(login->parts().message->holdsMessage());
            said = {login->parts().message->shownText(), login->parts().message->label()->parentWidget(),
                    login->parts().message->copyButton()};
        } else if (screen == u"settings banner") {
            auto* view = new SettingsView(*m_model, {}, *m_f->service.core);
            shown = std::make_unique<ShownScreen>(view, *m_model);
            // What the showing loaded is in, and whatever it said is gone.
            QTRY_COMPARE(m_f->service.core->openExchanges(), 0);
            m_model->setMessage(std::nullopt);
            QAbstractButton* link = nullptr;
            for (auto* b : view->parts().help->findChildren<QAbstractButton*>())
                if (b->property("quibUrlRow").toBool() && !link)
                    link = b;
            QVERIFY(link);
            QTRY_VERIFY(link->isVisibleTo(view));
            link->click();
            MessageBanner* banner = view->parts().banner;
            QVERIFY(banner->isVisible());
            said = {banner->shownLabel(), banner, banner->copyButton()};
        }
        if (late)
            triedLate();
        if (QTest::currentTestFailed())
            return;
        // A picture of each screen saying it.
        const QString picture = QStringLiteral("unopened-link-") + QString(screen).replace(u' ', u'-');
        if (shown)
            shown->save(picture);
        else
            QVERIFY(window.grab().save(testOutputDir() + u'/' + picture + QStringLiteral(".png")));

        QCOMPARE(m_tried.size(), 1);
        const QString address = m_tried.first().toString();
        QCOMPARE(said.text, L(UrlOpener::failureText(m_tried.first())));
        QVERIFY2(said.text.contains(address), qPrintable(said.text));
        // The address alone, by the context menu and by the button shown with the line.
        QCOMPARE(copyFrom(said.copyFrom), address);
        QVERIFY(said.copyButton);
        QTRY_VERIFY(said.copyButton->isVisible());
        QCOMPARE(said.copyButton->text(), L(QStringLiteral("Скопировать ссылку")));
        QGuiApplication::clipboard()->clear();
        said.copyButton->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), address);
    }

    // A link that opens says nothing, and the popup's card then closes.
    void openedLinkSaysNothing()
    {
        m_opens = true;
        serveNotice(QStringLiteral("warn"), QStringLiteral("https://quib.example/news?id=1"));
        QWidget window;
        window.resize(440, 760);
        auto* host = new ImportantNoticeHost(*m_model, &window);
        host->setGeometry(window.rect());
        auto* view = new NoticesView(*m_model, &window);
        view->resize(window.size());
        view->lower();
        window.show();
        QTRY_COMPARE(view->rows().rowCount(), 1);
        view->openLink(0);
        QVERIFY(!view->failureLine()->isVisibleTo(view));
        host->parts().more->click();
        QVERIFY(!host->current());
        QCOMPARE(m_tried.size(), 2);
    }

    // A click on a notification whose link nothing opens: a notification says so.
    void unopenedNotificationLink_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("late");
        QTest::newRow("nothing opens it") << false << false;
        QTest::newRow("it opens") << true << false;
        QTest::newRow("its handler fails late") << false << true;
    }
    void unopenedNotificationLink()
    {
        QFETCH(bool, opens);
        QFETCH(bool, late);
        m_opens = opens;
        if (late)
            failLate();
        NoticeTap::shared().didReceive({{"url", "https://quib.example/news?id=1"}});
        if (late) {
            QTRY_COMPARE(m_f->notifications.posted.size(), 1);
            triedLate();
        }
        QTRY_COMPARE(m_tried.size(), 1);
        QCoreApplication::processEvents();
        const QList<LocalNotification>& posted = m_f->notifications.posted;
        if (opens) {
            QVERIFY(posted.isEmpty());
            return;
        }
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().title, L(UrlOpener::failureTitle()));
        QCOMPARE(posted.first().body, QStringLiteral("https://quib.example/news?id=1"));
        QVERIFY(posted.first().userInfo.isEmpty());
    }
};

QUIB_TEST_MAIN(TestUnopenedLinks)
#include "tst_unopenedlinks.moc"

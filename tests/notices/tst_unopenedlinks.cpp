// A link nothing on the desktop can open is said where its screen shows its messages,
// with the whole address; where the line offers it, its "Скопировать ссылку" button and its
// "Копировать" put the address alone on the clipboard. A click
// on a desktop notification, with no screen to say it, gets a notification that does.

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
#include "settings/invitation.h"
#include "settings/inviteview.h"
#include "support/supportchatview.h"

#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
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
        UrlOpener::setHandler([this](const QUrl& url) {
            m_tried << url;
            return m_opens;
        });
    }
    void cleanup()
    {
        UrlOpener::setHandler({});
        m_model.reset();
        m_f.reset();
    }

    void unopenedLinkIsSaid_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char* screen : {"notices list", "important notice", "update required", "support chat",
                                   "invitation mail", "login privacy"})
            QTest::newRow(screen) << QString::fromLatin1(screen);
    }
    void unopenedLinkIsSaid()
    {
        QFETCH(QString, screen);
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
            // The card stays up, saying why, inside the card.
            QVERIFY(host->current());
            QVERIFY(host->parts().failure);
            QVERIFY(host->parts().failure->isVisibleTo(host));
            QVERIFY(host->card()->isAncestorOf(host->parts().failure));
            QCoreApplication::processEvents();
            const QRect inCard(host->parts().failure->mapTo(host->card(), QPoint()),
                               host->parts().failure->size());
            QVERIFY(host->card()->rect().contains(inCard));
            said = {host->parts().failure->text(), host->parts().failure};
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
            said = {view->parts().error->text(), view->parts().error};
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
            QTRY_VERIFY(login->parts().message->holdsMessage());
            said = {login->parts().message->shownText(), login->parts().message->label()->parentWidget()};
        }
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
        if (!said.copyButton) {
            // These screens offer the line's text as it is, by their context menu.
            QCOMPARE(copyFrom(said.copyFrom), said.text);
            return;
        }
        // The address alone, by the context menu and by the button shown beside the line.
        QCOMPARE(copyFrom(said.copyFrom), address);
        QVERIFY(said.copyButton->isVisibleTo(said.copyFrom));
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
        QTest::newRow("nothing opens it") << false;
        QTest::newRow("it opens") << true;
    }
    void unopenedNotificationLink()
    {
        QFETCH(bool, opens);
        m_opens = opens;
        NoticeTap::shared().didReceive({{"url", "https://quib.example/news?id=1"}});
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

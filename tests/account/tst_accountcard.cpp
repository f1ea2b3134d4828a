// The account card and the e-mail row: what they show and which page they open.

#include "common/testmain.h"
#include "servers/serversfixture.h"
#include "shell/shellfixture.h"

#include "account/accountcard.h"
#include "account/cabinetlink.h"
#include "account/capsulebutton.h"
#include "account/linkdeviceview.h"
#include "account/linkemailrow.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/navstack.h"
#include "design/kit/settingsrows.h"
#include "platform/urlopener.h"
#include "screen/quibscreen.h"

#include <QTest>
#include <QVBoxLayout>

namespace {
// Pushes what a link asks for onto its stack, as a settings screen does.
class PushHost : public QWidget
{
public:
    // Set by the test once the stack exists, since the stack is built around this host. Until then
    // push requests fall through to QWidget.
    NavStack* stack = nullptr;
    bool event(QEvent* e) override
    {
        if (e->type() == NavStack::PushEvent::type() && stack) {
            // As the settings do: the pusher gives the screen its back bar.
            QWidget* screen = static_cast<NavStack::PushEvent*>(e)->build();
            // The lambda copies the stack pointer, so the back bar works without reaching through
            // the host.
            quibBack(screen, [s = stack] { s->pop(); });
            stack->push(screen);
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};

// Wraps the fields the way a status carries them, under "subscription", ready for the model's
// feed().
QJsonObject subscription(const QJsonObject& fields)
{
    return QJsonObject{{"subscription", fields}};
}
} // namespace

// Each test, and each row of a data-driven one, gets its own fixture, the brand palette and an
// empty list of opened pages. Cards are built on a model from the fixture and fed statuses as
// JSON, then read back through their text getters and parts.
class TestAccountCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;
    // Addresses the code under test asked to open, in order; links() relies on that order.
    QList<QUrl> m_opened;

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
        m_opened.clear();
        // The handler is global and stands in for the real opener, so no browser starts during the
        // tests. Returning true reports each page as opened.
        UrlOpener::setHandler([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }
    void cleanup()
    {
        // The handler holds this object's pointer, so it is dropped after every test and cannot
        // outlive the object.
        UrlOpener::setHandler({});
        m_f.reset();
    }

    void title_data()
    {
        // The title falls back from the name to the id and then to a general word. The chip
        // follows the id alone: with only "QB-7" given, both title and chip show it.
        QTest::addColumn<QJsonObject>("sub");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("chip");
        QTest::newRow("name and id") << QJsonObject{{"name", "Годовая"}, {"id", "QB-1"}} << "Годовая"
                                     << std::optional<QString>("QB-1");
        QTest::newRow("only id") << QJsonObject{{"id", "QB-7"}} << "QB-7" << std::optional<QString>("QB-7");
        QTest::newRow("only name") << QJsonObject{{"name", "Месяц"}} << "Месяц" << std::optional<QString>();
        QTest::newRow("neither") << QJsonObject{} << "Аккаунт" << std::optional<QString>();
    }
    void title()
    {
        QFETCH(QJsonObject, sub);
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, chip);
        auto model = m_f->make();
        AccountCard card(*model);
        // The card is built before the status arrives, so the texts below also prove that it
        // follows a change of the model.
        model->feed(subscription(sub));
        QCOMPARE(card.titleText(), title);
        QCOMPARE(card.idText(), chip);
    }

    void endDate_data()
    {
        QTest::addColumn<QString>("expire");
        QTest::addColumn<bool>("english");
        QTest::addColumn<std::optional<QString>>("line");
        using S = std::optional<QString>;
        // The year is joined to its "г." by U+202F, a narrow no-break space; an ordinary space
        // here would fail the comparison.
        QTest::newRow("ru") << "2027-06-30T12:00:00Z" << false << S("до 30 июня 2027\u202fг.");
        // The flag changes how the date is written, while the word before it stays Russian.
        QTest::newRow("en") << "2027-06-30T12:00:00Z" << true << S("до June 30, 2027");
        // Noon at +03:00 is 09:00 UTC, so the day is still 5 January.
        QTest::newRow("offset") << "2027-01-05T12:00:00+03:00" << false << S("до 5 января 2027\u202fг.");
        QTest::newRow("bare date") << "2027-06-30" << false << S();
        // A fraction gives no line here, unlike rfc3339() for visits, which cuts it off and reads
        // the rest.
        QTest::newRow("fractions") << "2027-06-30T12:00:00.5Z" << false << S();
        QTest::newRow("no zone") << "2027-06-30T12:00:00" << false << S();
        QTest::newRow("garbage") << "скоро" << false << S();
    }
    void endDate()
    {
        QFETCH(QString, expire);
        QFETCH(bool, english);
        QFETCH(std::optional<QString>, line);
        Subscription sub;
        sub.expire = expire;
        // An absent line becomes "none" on both sides, so a missing result matches only a missing
        // expectation and a failure prints plain text.
        QCOMPARE(AccountCard::endDate(sub, english).value_or(QStringLiteral("none")),
                 line.value_or(QStringLiteral("none")));

        auto model = m_f->make();
        AccountCard card(*model);
        // The same text now takes the whole way through the model. Only the presence of a line is
        // compared, because the row's language flag is not passed to the card.
        model->feed(subscription(QJsonObject{{"expire", expire}}));
        QCOMPARE(card.endDateText().has_value(), line.has_value());
    }

    // What the login line says, and how the card shows it: an address in right-to-left
    // script is isolated inside the sentence.
    void lines_data()
    {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<std::optional<QString>>("login");
        QTest::addColumn<std::optional<QString>>("shown");
        QTest::addColumn<std::optional<QString>>("traffic");
        using S = std::optional<QString>;
        // 1536 bytes are 1.5 units of 1024, shown with a decimal comma and a no-break space before
        // the unit.
        const QJsonObject used{{"used", 1536}};
        QTest::newRow("e-mail") << QJsonObject{{"email", "a@b.org"},
                                               {"emailKnown", true},
                                               {"subscription", used}}
                                << S("Почта: a@b.org") << S("Почта: a@b.org")
                                << S("Израсходовано 1,5\u00a0КБ");
        // No address together with emailKnown means the account surely has none, so the line names
        // the anonymous key. An empty address counts the same.
        QTest::newRow("anonymous key") << QJsonObject{{"emailKnown", true}} << S("Вход: анонимный ключ")
                                       << S("Вход: анонимный ключ") << S();
        QTest::newRow("empty e-mail") << QJsonObject{{"email", ""}, {"emailKnown", true}}
                                      << S("Вход: анонимный ключ") << S("Вход: анонимный ключ") << S();
        // Without emailKnown an empty address proves nothing, so no login line is shown rather
        // than a wrong one.
        QTest::newRow("unknown") << QJsonObject{{"email", ""}} << S() << S() << S();
        // An address that is present is enough by itself; emailKnown matters only when it is
        // missing.
        QTest::newRow("e-mail, state unknown")
            << QJsonObject{{"email", "a@b.org"}} << S("Почта: a@b.org") << S("Почта: a@b.org") << S();
        // Only the shown text gains the isolating marks U+2068 and U+2069; loginLine() keeps the
        // address bare.
        QTest::newRow("right-to-left e-mail")
            << QJsonObject{{"email", "أحمد@example.org"}, {"emailKnown", true}}
            << S("Почта: أحمد@example.org") << S("Почта: \u2068أحمد@example.org\u2069") << S();
    }
    void lines()
    {
        QFETCH(QJsonObject, status);
        QFETCH(std::optional<QString>, login);
        QFETCH(std::optional<QString>, shown);
        QFETCH(std::optional<QString>, traffic);
        auto model = m_f->make();
        AccountCard card(*model);
        model->feed(status);
        // The plain sentence and the displayed one are compared separately, since they differ for
        // right-to-left addresses.
        QCOMPARE(card.loginLine(), login);
        QCOMPARE(card.loginText(), shown);
        QCOMPARE(card.trafficText(), traffic);
    }

    void links_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("service"); // the service's link opens, else the fallback
        // The one row whose link is opened: a valid address, a lower-case https scheme and a
        // successful reply. Every other row must end at the fallback page.
        QTest::newRow("https") << QByteArray("{\"url\":\"https://cabinet.example/pay?x=1\"}") << 200 << true;
        QTest::newRow("http") << QByteArray("{\"url\":\"http://cabinet.example/pay\"}") << 200 << false;
        QTest::newRow("file") << QByteArray("{\"url\":\"file:///etc/passwd\"}") << 200 << false;
        QTest::newRow("custom scheme") << QByteArray("{\"url\":\"quib-helper://run\"}") << 200 << false;
        // QUrl lowers the scheme while parsing, so the refusal expected here depends on the text
        // as the service sent it.
        QTest::newRow("upper-case scheme")
            << QByteArray("{\"url\":\"HTTPS://cabinet.example/\"}") << 200 << false;
        // The space makes the host invalid, so an https prefix alone does not get a link opened.
        QTest::newRow("not a url") << QByteArray("{\"url\":\"https://exa mple.com/\"}") << 200 << false;
        QTest::newRow("null") << QByteArray("null") << 200 << false;
        QTest::newRow("no url") << QByteArray("{}") << 200 << false;
        QTest::newRow("garbage") << QByteArray("<html>") << 200 << false;
        QTest::newRow("error") << QByteArray("{\"error\":\"nope\"}") << 500 << false;
    }
    void links()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(bool, service);
        auto model = m_f->make();
        // One canned reply serves both requests below, the card's and the e-mail row's.
        m_f->fake().on(Endpoints::cabinetLink, FakeService::Reply::json(body, code));

        AccountCard card(*model);
        // The task starts running at the call and waits for the reply, so the busy state can be
        // checked before awaitTask() lets it finish.
        auto renew = card.renewal().open();
        QVERIFY(card.renewal().opening());
        QVERIFY(!card.parts().renew->isEnabled());
        QVERIFY(card.parts().renew->busy());
        awaitTask(std::move(renew));
        // Checked for every row, failures included: a refused link or an error reply must not
        // leave the button locked.
        QVERIFY(!card.renewal().opening());
        QVERIFY(card.parts().renew->isEnabled());
        QVERIFY(!card.parts().renew->busy());

        // The e-mail row has its own link object and goes through the same cycle, adding the
        // second request and the second opened page.
        LinkEmailRow row(*model);
        auto open = row.cabinet().open();
        QVERIFY(!row.button()->isEnabled());
        awaitTask(std::move(open));
        QVERIFY(row.button()->isEnabled());

        // Both taps must reach the service, each naming its own destination, and the card's comes
        // first.
        const QList<FakeService::Request> asked = m_f->fake().requests(Endpoints::cabinetLink);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].path, QStringLiteral("/api/cabinet-link?to=tariffs"));
        QCOMPARE(asked[1].path, QStringLiteral("/api/cabinet-link?to=cabinet"));
        QCOMPARE(asked[0].header("X-Quib-Token"), ServiceFixture::token);
        const QUrl link(QStringLiteral("https://cabinet.example/pay?x=1"));
        // Each button has its own fallback: renewal goes to the pricing page, the e-mail row to
        // the main page. A service link replaces both.
        QCOMPARE(m_opened, (QList<QUrl>{service ? link : pricingPage(), service ? link : mainPage()}));
        QVERIFY(!model->message()); // failures say nothing
    }

    void noServiceOpensTheFallback()
    {
        // Neither the address nor the token path leads to a service, so the request fails without
        // any reply, a case the canned answers in links() do not cover.
        Core missing(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("/nonexistent/ui-token"));
        TestModel model(missing, m_f->clock);
        AccountCard card(model);
        awaitTask(card.renewal().open());
        QCOMPARE(m_opened, QList<QUrl>{pricingPage()});
        // The fallback must itself be https and share its host with the main page.
        QCOMPARE(pricingPage().scheme(), QStringLiteral("https"));
        QCOMPARE(pricingPage().host(), mainPage().host());
    }

    void renewLabelFitsTheWidth()
    {
        auto model = m_f->make();
        model->feed(subscription(QJsonObject{{"name", "Годовая"}, {"id", "QB-1"}}));
        AccountCard card(*model);
        // The label gives way in steps as room shrinks: full text with symbol at 520, short text
        // with symbol at 300, and short text alone at the button's minimum width.
        card.resize(520, card.sizeHint().height());
        card.show();
        QCOMPARE(card.parts().renew->shownLabel().text, QStringLiteral("Продлить подписку"));
        QCOMPARE(card.parts().renew->shownLabel().symbol, QStringLiteral("creditcard.fill"));
        QCOMPARE(card.parts().qr->width(), card.parts().renew->width()); // the row is shared equally

        card.resize(300, card.sizeHint().height());
        // The card's layout hands the button its new width only when events run, so the label is
        // read after that.
        QApplication::processEvents();
        QCOMPARE(card.parts().renew->shownLabel().text, QStringLiteral("Продлить"));
        QCOMPARE(card.parts().renew->shownLabel().symbol, QStringLiteral("creditcard.fill"));

        // The button is resized directly, past the card's layout, to reach its smallest size; its
        // label must adapt to the resize alone.
        card.parts().renew->resize(card.parts().renew->minimumSizeHint().width(),
                                   card.parts().renew->height());
        QCOMPARE(card.parts().renew->shownLabel().text, QStringLiteral("Продлить"));
        QVERIFY(card.parts().renew->shownLabel().symbol.isEmpty());
    }

    void qrPushesTheLinkingScreen()
    {
        auto model = m_f->make();
        auto* host = new PushHost;
        auto* layout = new QVBoxLayout(host);
        auto* card = new AccountCard(*model);
        layout->addWidget(card);
        NavStack stack(host);
        // Must come before the click, or the host would ignore the push and the depth would stay
        // 1.
        host->stack = &stack;
        stack.resize(440, 700);
        stack.show();

        QTest::mouseClick(card->parts().qr, Qt::LeftButton);
        // The root counts as one level, so a single push gives 2 and going back gives 1.
        QCOMPARE(stack.depth(), 2);
        QVERIFY(qobject_cast<LinkDeviceView*>(stack.top()));
        // PushHost added this button when it built the screen, so finding it shows that the
        // request went through the host.
        auto* back = stack.top()->findChild<QuibBackButton*>();
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(stack.depth(), 1);
    }

    void pictures()
    {
        for (const QuibPalette* pal : {&QuibPalette::night(), &QuibPalette::day()}) {
            // Set before the widgets are built, so they take their first colours from the palette
            // being pictured.
            QuibTheme::shared().setPalette(*pal);
            auto model = m_f->make();
            // The long address and name force wrapping, which the height check below needs to mean
            // anything. The traffic is 5 × 1024³ bytes.
            model->feed(
                QJsonObject{{"email", "very.long.address.for.testing@mail.example.org"},
                            {"emailKnown", true},
                            {"subscription", QJsonObject{{"name", "Годовая подписка с длинным названием"
                                                                  " для проверки переноса строк"},
                                                         {"id", "QB-204-118"},
                                                         {"expire", "2027-06-30T12:00:00Z"},
                                                         {"used", 5368709120LL},
                                                         {"avatarEmoji", "🦊"}}}});
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(16, 16, 16, 16);
            column->setSpacing(16);
            auto* card = new AccountCard(*model);
            column->addWidget(card);
            column->addWidget(new LinkEmailRow(*model));
            column->addStretch(1);
            // Declared after the model, so each turn of the loop destroys the screen first, while
            // the model its widgets were built on is still alive.
            QScopedPointer<QuibScreen> screen(quibScreen(content, *model));
            screen->resize(440, 560);
            screen->show();
            QApplication::processEvents();
            // The wrapped texts must get the full height they need at this width, or lines would
            // be cut off in the picture.
            QCOMPARE(card->height(), card->heightForWidth(card->width()));
            saveScreenPng(*screen, QStringLiteral("account-%1").arg(pal->id));

            // A shorter status on the live card: no date, traffic or login line.
            model->feed(QJsonObject{{"subscription", QJsonObject{{"id", "QB-7"}}}});
            // The new status replaces the old one whole: fields it leaves out disappear, and the
            // title falls back to the id.
            QApplication::processEvents();
            QCOMPARE(card->titleText(), QStringLiteral("QB-7"));
            QVERIFY(!card->endDateText() && !card->trafficText() && !card->loginText());
            // The live card shrinks to its new content.
            QTRY_COMPARE(card->height(), card->heightForWidth(card->width()));
            saveScreenPng(*screen, QStringLiteral("account-%1-short").arg(pal->id));

            // The card grows again from the short status, now with an address but no id or
            // traffic.
            model->feed(QJsonObject{
                {"email", "a@b.org"},
                {"subscription", QJsonObject{{"name", "Месяц"}, {"expire", "2027-06-30T12:00:00Z"}}}});
            // With 16 pixels of margin on both sides the card gets at most 288, below the 300 at
            // which renewLabelFitsTheWidth() already expects the short label.
            screen->resize(320, 560);
            QApplication::processEvents();
            QCOMPARE(card->parts().renew->shownLabel().text, QStringLiteral("Продлить"));
            saveScreenPng(*screen, QStringLiteral("account-%1-narrow").arg(pal->id));
        }
    }
};

// The class with Q_OBJECT lives in this source, so its generated moc code has to be included after
// it.
QUIB_TEST_MAIN(TestAccountCard)
#include "tst_accountcard.moc"

// Every screen over a service whose texts are hostile: names far too long for a row,
// unbroken 200-character words, right-to-left script, emoji, control characters and empty
// strings. At a narrow, the usual and a wide window, each shown widget must stay inside
// its parent, siblings must not cover each other, and each label's text must fit or be
// shortened with "…". The renders are saved for a person to look at.

#include "common/testmain.h"
#include "shell/layoutaudit.h"
#include "shell/shellfixture.h"

#include "account/accountcard.h"
#include "account/linkdeviceview.h"
#include "common/handclock.h"
#include "common/shownscreen.h"
#include "design/controls/liveline.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/spinnerwheel.h"
#include "design/kit/quiblist.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingstexts.h"
#include "fakeservice/demoservice.h"
#include "games/appsview.h"
#include "games/gamesview.h"
#include "games/iconcache.h"
#include "home/gamemodechip.h"
#include "home/homeview.h"
#include "home/pqtriesview.h"
#include "home/statuspill.h"
#include "login/loginmessage.h"
#include "login/loginview.h"
#include "login/otpview.h"
#include "noticeviews/bugreportview.h"
#include "noticeviews/noticesview.h"
#include "noticeviews/updaterequiredview.h"
#include "own/ownserver.h"
#include "own/ownserverview.h"
#include "own/ownstore.h"
#include "servers/serversview.h"
#include "settings/devicesview.h"
#include "settings/dnsview.h"
#include "settings/inviteview.h"
#include "settings/multihopview.h"
#include "settings/overridesview.h"
#include "settings/settingsview.h"
#include "support/doctorview.h"
#include "support/lanproxyview.h"
#include "support/supportchatview.h"
#include "switchgallery/switchgallery.h"
#include "traffic/connectionsview.h"
#include "traffic/sitejournalview.h"
#include "traffic/splitview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// The texts a careless or hostile server can send, in the order they are handed out.
const QStringList hostileTexts = {
    // Long, with spaces, mixed scripts and a flag.
    QStringLiteral(
        "Очень длинное название, которое сервис прислал целиком и не подумал о ширине окна 🇩🇪 שרת"),
    // One word of 200 characters: a key, a hash, a link.
    QStringLiteral("0f9e8d7c6b5a4938271605f4e3d2c1b0a99887766554433221100ffeeddccbbaa").repeated(4).left(200),
    QStringLiteral("خادم الاختبار في فرانكفورت — שרת הבדיקה בפרנקפורט"),
    QStringLiteral("🦊🚀👨‍👩‍👧‍👦🔥✨🇯🇵"),
    QStringLiteral("Имя\tс\u0007управляющими\r\nсимволами\u202Eи переворотом"),
    QString(),
};

// The members whose strings a person reads, per route: only they are replaced, so every
// reply still decodes. Strings in a list under such a member are replaced one by one.
const QHash<QString, QStringList> shownMembers = {
    {QString::fromLatin1(Endpoints::status.path), {"email", "name", "note", "running", "profile"}},
    {QStringLiteral("/api/profiles"), {"name"}},
    {QStringLiteral("/api/devices"), {"name"}},
    {QStringLiteral("/api/referral"), {"reward"}},
    {QStringLiteral("/api/own"), {"name", "protocols"}},
    {QStringLiteral("/api/notices"), {"title", "text"}},
    {QStringLiteral("/api/support/chat"), {"body"}},
    {QStringLiteral("/api/doctor"), {"name", "detail", "fix", "summary"}},
    {QStringLiteral("/api/split"), {"domains"}},
    {QStringLiteral("/api/apps"), {"name", "note"}},
    {QStringLiteral("/api/games"), {"name", "nodeCountry"}},
    {QStringLiteral("/api/connections"), {"host"}},
    {QString::fromLatin1(Endpoints::history.path), {"host"}},
    {QStringLiteral("/api/overrides"), {"host"}},
};

// Turns the demo's replies hostile. The same original text always becomes the same
// hostile one, so a server named in the status is the one in the list; past the first
// round a number keeps them apart.
class Hostile
{
public:
    QString replace(const QString& original)
    {
        auto it = m_given.find(original);
        if (it == m_given.end()) {
            const qsizetype n = m_given.size();
            QString text = hostileTexts.at(n % hostileTexts.size());
            if (n >= hostileTexts.size())
                text += QStringLiteral(" %1").arg(n);
            it = m_given.insert(original, text);
        }
        return *it;
    }

    QByteArray body(const QString& route, const QByteArray& body)
    {
        const QStringList members = shownMembers.value(route);
        QJsonDocument doc = QJsonDocument::fromJson(body);
        if (members.isEmpty() || !doc.isObject())
            return body;
        return QJsonDocument(walk(doc.object(), members).toObject()).toJson(QJsonDocument::Compact);
    }

private:
    QJsonValue walk(const QJsonValue& value, const QStringList& members, bool shown = false)
    {
        if (value.isString())
            return shown ? QJsonValue(replace(value.toString())) : value;
        if (value.isArray()) {
            QJsonArray out;
            for (const QJsonValue& v : value.toArray())
                out.append(walk(v, members, shown));
            return out;
        }
        if (value.isObject()) {
            QJsonObject out = value.toObject();
            for (auto it = out.begin(); it != out.end(); ++it)
                it.value() = walk(it.value(), members, members.contains(it.key()));
            return out;
        }
        return value;
    }

    QHash<QString, QString> m_given;
};

// The demo service with every shown text made hostile, and a model that has loaded what
// the screens read from it.
struct HostileFixture : ShellFixture
{
    Hostile hostile;
    // Put in place of the subscription's id when set.
    QString subscriptionId;
    // The status keeps the demo's usual texts, with traffic used: only the id is unusual.
    bool usualStatus = false;
    // Changes the status last, when set.
    std::function<void(QJsonObject&)> editStatus;
    std::unique_ptr<DemoService> demo;
    std::unique_ptr<OpenModel> model;
    std::unique_ptr<IconCache> icons;

    explicit HostileFixture(const std::function<void(DemoOptions&)>& tweak = {})
    {
        DemoOptions options = DemoOptions::healthy();
        options.connected = true;
        options.crashed = true;
        options.updateRequired = true;
        options.specialMode = true;
        if (tweak)
            tweak(options);
        demo = std::make_unique<DemoService>(fake(), options);
        demo->setStepMs(1);
        fake().setReplyFilter([this](const FakeService::Request& request, FakeService::Reply& reply) {
            const bool usual = usualStatus && request.route() == QLatin1String(Endpoints::status.path);
            if (reply.status == 200 && !usual)
                reply.body = hostile.body(request.route(), reply.body);
            if (reply.status == 200 && request.route() == QLatin1String(Endpoints::status.path) &&
                !subscriptionId.isEmpty()) {
                QJsonObject o = QJsonDocument::fromJson(reply.body).object();
                QJsonObject sub = o.value(QStringLiteral("subscription")).toObject();
                sub[QStringLiteral("id")] = subscriptionId;
                if (usual)
                    sub[QStringLiteral("used")] = qint64(12'345'678'901);
                o[QStringLiteral("subscription")] = sub;
                reply.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
            }
            if (reply.status == 200 && request.route() == QLatin1String(Endpoints::status.path) &&
                editStatus) {
                QJsonObject o = QJsonDocument::fromJson(reply.body).object();
                editStatus(o);
                reply.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
            }
        });
        model = make<OpenModel>();
        icons = std::make_unique<IconCache>(*service.core);
        awaitTask(model->refreshStatus());
        awaitTask(model->loadProfiles(false));
        awaitTask(model->loadSettings());
        awaitTask(model->loadNotices());
        if (std::optional<QByteArray> own = awaitTask(service.core->data(QStringLiteral("/api/own"), 5)))
            OwnStore::shared().setServers(decodeJson<OwnBody>(*own).servers);
    }
    ~HostileFixture()
    {
        OwnStore::shared().setServers({});
        fake().setReplyFilter({});
    }
};

using Build = std::function<QWidget*(HostileFixture&)>;

// Every screen, built as the shell builds it but over the fixture's service.
const QList<std::pair<const char*, Build>>& screens()
{
    static const QList<std::pair<const char*, Build>> all = {
        {"home", [](HostileFixture& f) { return new HomeView(*f.model, [] {}); }},
        {"home connected",
         [](HostileFixture& f) {
             // The demo's tunnel is up: a first report makes it known, as the start does.
             awaitTask(f.model->tick());
             f.model->setVpnKnown(true);
             return new HomeView(*f.model, [] {});
         }},
        {"servers", [](HostileFixture& f) { return new ServersView(*f.model, [] {}); }},
        {"settings", [](HostileFixture& f) { return new SettingsView(*f.model, {}, *f.service.core); }},
        {"dns", [](HostileFixture& f) { return new DnsView(*f.model); }},
        {"multihop", [](HostileFixture& f) { return new MultihopView(*f.model); }},
        {"advanced",
         [](HostileFixture& f) {
             // The advanced rows open inside the settings screen.
             f.defaults.store().set(SettingsView::advancedKey, true);
             return new SettingsView(*f.model, {}, *f.service.core);
         }},
        {"invite", [](HostileFixture& f) { return new InviteView(*f.service.core); }},
        {"devices", [](HostileFixture& f) { return new DevicesView(*f.service.core); }},
        {"overrides", [](HostileFixture& f) { return new OverridesView(*f.service.core); }},
        {"link device", [](HostileFixture& f) { return linkDeviceScreen(*f.service.core); }},
        {"own server",
         [](HostileFixture& f) -> QWidget* {
             const QList<OwnServer> own = OwnStore::shared().servers();
             return own.isEmpty() ? nullptr : new OwnServerView(*f.model, own.first());
         }},
        {"notices", [](HostileFixture& f) { return new NoticesView(*f.model); }},
        {"bug report", [](HostileFixture& f) { return new BugReportView(*f.model); }},
        {"update", [](HostileFixture& f) { return new UpdateRequiredView(*f.model); }},
        {"chat",
         [](HostileFixture& f) { return new SupportChatView(SupportChat::create(*f.service.core), {}); }},
        {"doctor",
         [](HostileFixture& f) {
             return new DoctorView(std::make_unique<ConnectionDoctor>(*f.service.core));
         }},
        {"lan proxy",
         [](HostileFixture& f) {
             return new LanProxyView(*f.model, std::make_unique<LanProxyEditor>(*f.service.core));
         }},
        {"split", [](HostileFixture& f) { return new SplitView(*f.service.core); }},
        {"connections", [](HostileFixture& f) { return new ConnectionsView(*f.model, *f.service.core); }},
        {"site journal", [](HostileFixture& f) { return new SiteJournalView(*f.service.core); }},
        {"apps", [](HostileFixture& f) { return new AppsView(*f.service.core, *f.icons); }},
        {"games", [](HostileFixture& f) { return new GamesView(*f.service.core, *f.icons); }},
        {"gallery", [](HostileFixture& f) { return new SwitchGallery(*f.model); }},
        {"code entry",
         [](HostileFixture& f) -> QWidget* {
             // The address the code went to, as the user typed it.
             return new OTPView(
                 *f.model, QStringLiteral("very.long.name.of.someone@mail.example.org"), 60, std::nullopt,
                 [] {}, LoginTiming::real());
         }},
        {"login",
         [](HostileFixture& f) -> QWidget* {
             auto* view = new LoginView(*f.model);
             // What a user may paste into the e-mail field.
             for (QLineEdit* field : view->findChildren<QLineEdit*>())
                 field->setText(hostileTexts.at(1));
             return view;
         }},
    };
    return all;
}

// Faults this test finds today that are not mended yet, by screen and window width. A
// row that starts to pass fails as unexpectedly passing: then its entry goes.
struct KnownFault
{
    const char* screen;
    QList<int> widths;
    const char* why;
};
const QList<KnownFault> knownFaults = {};

// The settings rows' titles whose lines end inside a word: between two letters or digits
// with no hyphen or blank to break at. A line cut short ends in "…" and the next one starts
// after that word.
QStringList titlesCutInsideWords(QWidget* root)
{
    QList<QuibTextLabel*> titles;
    for (SettingsTexts* texts : root->findChildren<SettingsTexts*>())
        if (texts->isVisible())
            titles << texts->title();
    for (SettingsPicker* picker : root->findChildren<SettingsPicker*>())
        if (picker->isVisible())
            titles << picker->title();
    QStringList found;
    for (const QuibTextLabel* title : titles) {
        const QString text = title->text();
        const QStringList lines = title->shownLines();
        const auto fault = [&] {
            found << QStringLiteral("title \"%1\" at %2 px shows: %3")
                         .arg(text)
                         .arg(title->width())
                         .arg(lines.join(u'|'));
        };
        qsizetype at = 0;
        for (const QString& line : lines) {
            const bool shortened = line.endsWith(u'…');
            const QString shown = shortened ? line.chopped(1) : line;
            const qsizetype start = text.indexOf(shown, at);
            if (start < 0) {
                fault();
                break;
            }
            qsizetype end = start + shown.size();
            if (shortened) {
                while (end < text.size() && !text.at(end).isSpace())
                    ++end;
            } else if (end < text.size() && !shown.isEmpty() && shown.back().isLetterOrNumber() &&
                       text.at(end).isLetterOrNumber()) {
                fault();
                break;
            }
            at = end;
        }
    }
    return found;
}

QString knownFault(const QString& screen, int width)
{
    for (const KnownFault& k : knownFaults)
        if (screen == QLatin1String(k.screen) && k.widths.contains(width))
            return QString::fromUtf8(k.why);
    return {};
}

// What is wrong with a laid-out screen: the audit's faults and `more`, led by a screen that
// is not `width` wide.
QStringList screenFaults(QWidget* frame, int width, QStringList more = {})
{
    QStringList found = layoutaudit::faults(frame) + more;
    if (frame->width() != width)
        found.prepend(QStringLiteral("the screen is %1 px wide").arg(frame->width()));
    return found;
}

} // namespace

class TestHostileData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenAtWidth_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("width");
        for (const auto& [name, build] : screens())
            for (int width : {300, 440, 900})
                QTest::addRow("%s %d", name, width) << QString::fromLatin1(name) << width;
    }
    void screenAtWidth()
    {
        QFETCH(QString, screen);
        QFETCH(int, width);
        HostileFixture f;
        const auto it = std::find_if(screens().begin(), screens().end(),
                                     [&](const auto& s) { return screen == QLatin1String(s.first); });
        QWidget* view = it->second(f);
        QVERIFY(view);
        ShownScreen shown(view, *f.model, QSize(width, 760));
        QVERIFY(QTest::qWaitForWindowExposed(shown.frame));
        // Whatever the screen asked for is in and laid out.
        QVERIFY(f.service.settled());
        // A block that changes its size hint while laid out asks again on a later turn.
        for (int turn = 0; turn < 3; ++turn)
            runPostedWork();
        const QString file =
            QStringLiteral("hostile-%1-%2").arg(QString(screen).replace(u' ', u'-')).arg(width);
        shown.save(file);
        // And the end of a screen taller than the window.
        QList<QScrollArea*> areas = shown.frame->findChildren<QScrollArea*>();
        std::sort(areas.begin(), areas.end(), [](auto* a, auto* b) { return a->height() > b->height(); });
        // The narrowest settings screen is where a scroll bar takes its row titles' room.
        if (screen == u"settings" && width == 300)
            QVERIFY(!areas.isEmpty() && areas.first()->verticalScrollBar()->isVisible());
        if (!areas.isEmpty() && areas.first()->verticalScrollBar()->maximum() > 0) {
            areas.first()->verticalScrollBar()->setValue(areas.first()->verticalScrollBar()->maximum());
            shown.save(file + QStringLiteral("-end"));
        }

        // The screen keeps to the window it was given, and reads well inside it.
        const auto faults = [&] {
            return screenFaults(shown.frame, width, titlesCutInsideWords(shown.frame));
        };
        if (const QString why = knownFault(screen, width); !why.isEmpty())
            QEXPECT_FAIL("", qPrintable(why), Abort);
        QTRY_VERIFY2_WITH_TIMEOUT(faults().isEmpty(), qPrintable(faults().join(QStringLiteral("\n     "))),
                                  500);
    }

    // One long value where a short one is usual, at each width: the screen around it keeps
    // its width and every text whole or shortened, and the value does not crowd out its
    // neighbours.
    void longValue_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("width");
        for (const char* what :
             {"subscription id", "subscription id alone", "report number", "post-quantum retry"})
            for (int width : {300, 440, 900})
                QTest::addRow("%s %d", what, width) << QString::fromLatin1(what) << width;
    }
    void longValue()
    {
        QFETCH(QString, what);
        QFETCH(int, width);
        const QString longId = QStringLiteral("QB-2041-1187-5532-0096-ACCT-7731-XYZW");
        const QString longNumber =
            QStringLiteral("BR-20261217-0313-000000000000000000000000000000000000000000000042");
        HostileFixture f([&](DemoOptions& o) {
            if (what == u"post-quantum retry") {
                o.connected = false;
                o.crashed = false;
                o.postQuantum = QStringLiteral("retrying");
            }
        });
        QWidget* view = nullptr;
        if (what.startsWith(u"subscription id")) {
            f.subscriptionId = longId;
            f.usualStatus = what.endsWith(u"alone");
            awaitTask(f.model->refreshStatus());
            view = new SettingsView(*f.model, {}, *f.service.core);
        } else if (what == u"report number") {
            f.fake().on(
                Endpoints::bugReport,
                FakeService::Reply::json(QJsonDocument(QJsonObject{{"sent", true}, {"id", longNumber}})
                                             .toJson(QJsonDocument::Compact)));
            view = new BugReportView(*f.model);
        } else {
            view = new HomeView(*f.model, [] {});
        }
        ShownScreen shown(view, *f.model, QSize(width, 760));
        QVERIFY(QTest::qWaitForWindowExposed(shown.frame));
        if (auto* report = qobject_cast<BugReportView*>(view)) {
            report->parts().textField->setPlainText(QStringLiteral("Не подключается"));
            report->send();
            QTRY_VERIFY(report->confirmationShown());
            QCOMPARE(report->numberLine(), QStringLiteral("Номер обращения: ") + longNumber);
        }
        if (what == u"post-quantum retry") {
            auto* tries = view->findChild<PQTriesView*>();
            QVERIFY(tries);
            QTRY_VERIFY(tries->shows() == PQTriesView::Shows::line);
        }
        QVERIFY(f.service.settled());
        for (int turn = 0; turn < 3; ++turn)
            runPostedWork();
        shown.save(QStringLiteral("long-%1-%2").arg(QString(what).replace(u' ', u'-')).arg(width));

        if (what.startsWith(u"subscription id")) {
            auto* card = view->findChild<AccountCard*>();
            QVERIFY(card);
            QCOMPARE(card->idText(), longId);
            QVERIFY2(card->titleLine()->width() >= card->idChip()->width(),
                     qPrintable(QStringLiteral("the id takes %1 px, the texts beside it %2 px")
                                    .arg(card->idChip()->width())
                                    .arg(card->titleLine()->width())));
            // Beside usual texts the id gives way: name, end date and traffic show whole; the
            // e-mail's one line is cut (in the middle) only once the id has a line of its own.
            if (f.usualStatus) {
                QVERIFY(card->trafficText().has_value());
                QVERIFY(card->endDateText().has_value());
                QVERIFY(card->loginText().has_value());
                for (const QString& cut : card->cutTexts())
                    QVERIFY2(cut == card->loginText() && card->idOnOwnLine(),
                             qPrintable(QStringLiteral("cut beside the id: ") + cut));
                QCOMPARE(card->idOnOwnLine(), width == 300);
            }
        }
        const auto faults = [&] { return screenFaults(shown.frame, width); };
        QTRY_VERIFY2_WITH_TIMEOUT(faults().isEmpty(), qPrintable(faults().join(QStringLiteral("\n     "))),
                                  500);
    }

    // A long text that arrives on a live screen: the block around it keeps off the window's
    // edges, shortens or wraps only what may give way, and keeps in view what must show.
    void longTextOnALiveScreen_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("width");
        for (const char* what : {"game name", "pill name"})
            for (int width : {300, 440, 900})
                QTest::addRow("%s %d", what, width) << QString::fromLatin1(what) << width;
        for (const char* what : {"report number", "login error", "code caret"})
            for (int width : {300, 440})
                QTest::addRow("%s %d", what, width) << QString::fromLatin1(what) << width;
        QTest::addRow("doctor spinner 440") << QStringLiteral("doctor spinner") << 440;
        QTest::addRow("journal opening 440") << QStringLiteral("journal opening") << 440;
    }
    void longTextOnALiveScreen()
    {
        QFETCH(QString, what);
        QFETCH(int, width);
        const QString longName =
            QStringLiteral(
                "Очень длинное название, которое сервис прислал целиком и не подумал о ширине окна. ")
                .repeated(2)
                .trimmed();
        const QString number = QStringLiteral("BR-20261217-0313-48215-7730-0042-9915-2208-6614-3307-5120");
        HostileFixture f;
        // Beyond this the window's edge is touched.
        const int pad = 8;
        QWidget* view = nullptr;
        if (what == u"game name" || what == u"pill name") {
            f.usualStatus = true;
            f.editStatus = [&](QJsonObject& o) {
                if (what == u"pill name")
                    o[QStringLiteral("profile")] = longName;
                else
                    o[QStringLiteral("game")] = QJsonObject{{"running", QJsonArray{longName}},
                                                            {"rttMs", 31},
                                                            {"jitterMs", 3},
                                                            {"lost", 0},
                                                            {"samples", 40}};
            };
            awaitTask(f.model->refreshStatus());
            awaitTask(f.model->tick());
            f.model->setVpnKnown(true);
            view = new HomeView(*f.model, [] {});
        } else if (what == u"report number") {
            f.fake().on(Endpoints::bugReport,
                        FakeService::Reply::json(QJsonDocument(QJsonObject{{"sent", true}, {"id", number}})
                                                     .toJson(QJsonDocument::Compact)));
            view = new BugReportView(*f.model);
        } else if (what == u"login error") {
            view = new LoginView(*f.model);
        } else if (what == u"code caret") {
            view = linkDeviceScreen(*f.service.core);
        } else if (what == u"doctor spinner") {
            f.fake().on(Endpoints::doctor, FakeService::Reply::json(R"({"findings":[
                {"name":"DNS","ok":false,"fix":"Включите DNS","action":"dns"}]})"));
            f.fake().on(Endpoints::doctorFix, FakeService::Reply::held(FakeService::Reply::json("{}")));
            view = new DoctorView(std::make_unique<ConnectionDoctor>(*f.service.core));
        } else {
            view = new SiteJournalView(*f.service.core);
        }
        // The journal's group opens frame by frame; the rest takes its end at once.
        std::optional<HandClock> clock;
        if (what == u"journal opening")
            clock.emplace();
        ShownScreen shown(view, *f.model, QSize(width, 760));
        QVERIFY(QTest::qWaitForWindowExposed(shown.frame));
        QVERIFY(f.service.settled());
        for (int turn = 0; turn < 3; ++turn)
            runPostedWork();
        const auto inWindow = [&](const QWidget* w, const QRectF& r) {
            return QRectF(r).translated(w->mapTo(shown.frame, QPoint()));
        };
        const auto offTheEdges = [&](const char* name, const QRectF& r) {
            QVERIFY2(r.left() >= pad && r.right() <= width - pad,
                     qPrintable(QStringLiteral("%1 at %2..%3 in a window %4 wide")
                                    .arg(QLatin1String(name))
                                    .arg(r.left())
                                    .arg(r.right())
                                    .arg(width)));
        };
        const QString file = QStringLiteral("live-%1-%2").arg(QString(what).replace(u' ', u'-')).arg(width);

        if (what == u"game name") {
            auto* chip = view->findChild<GameModeChip*>();
            QVERIFY(chip);
            LiveLine* line = chip->parts().line;
            QTRY_VERIFY(chip->parts().lineSlot->isShown() && line->isVisible());
            QCOMPARE(line->text(), longName + QStringLiteral(" · пинг 31 мс, скачки 3 мс"));
            // The name gives way; the figures stay whole and the line keeps its padding.
            const QString drawn = line->drawnText();
            QVERIFY2(drawn.endsWith(QStringLiteral("… · пинг 31 мс, скачки 3 мс")) || drawn == line->text(),
                     qPrintable(drawn));
            offTheEdges("the game line", inWindow(line, line->contentRect()));
            offTheEdges("the game mode button", inWindow(chip->parts().button, chip->parts().button->rect()));
        } else if (what == u"pill name") {
            auto* pill = view->findChild<StatusPill*>();
            QVERIFY(pill);
            QTRY_VERIFY(pill->shownText().startsWith(longName));
            offTheEdges("the status pill", inWindow(pill, pill->capsuleRect()));
            QVERIFY2(pill->drawnTitle() == longName || pill->drawnTitle().endsWith(QChar(0x2026)),
                     qPrintable(pill->drawnTitle()));
        } else if (what == u"report number") {
            auto* report = qobject_cast<BugReportView*>(view);
            report->parts().textField->setPlainText(QStringLiteral("Не подключается"));
            report->send();
            QTRY_VERIFY(report->confirmationShown());
            for (int turn = 0; turn < 3; ++turn)
                runPostedWork();
            // Lines break between the number's groups, and inside one only where it alone is
            // wider than a line.
            const QStringList lines = report->numberLines();
            QCOMPARE(lines.join(QString()).remove(u' '),
                     QString(QStringLiteral("Номер обращения: ") + number).remove(u' '));
            QuibTextLabel* label = report->parts().numberText;
            const int room = label->contentsRect().width() - 2 * label->margin();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QString& before = lines.at(i - 1);
                const QString& after = lines.at(i);
                // After the label's words or a group's dash.
                if (before.back() == u':' || before.back() == u'-')
                    continue;
                QString group = after;
                group.truncate(
                    std::find_if(group.begin(), group.end(), [](QChar c) { return !c.isLetterOrNumber(); }) -
                    group.begin());
                for (qsizetype j = before.size(); j > 0 && before.at(j - 1).isLetterOrNumber(); --j)
                    group.prepend(before.at(j - 1));
                QVERIFY2(
                    label->fontMetrics().horizontalAdvance(group) > room,
                    qPrintable(
                        QStringLiteral("%1 is broken in a line of %2 px").arg(lines.join(u'|')).arg(room)));
            }
            offTheEdges("the report number",
                        inWindow(report->parts().number, report->parts().number->rect()));
        } else if (what == u"login error") {
            f.model->setMessage(
                QStringLiteral("Служба QUIB не отвечает. Окно подключится само, как только она заработает."));
            auto* message = view->findChild<LoginMessage*>();
            QVERIFY(message);
            QTRY_VERIFY(message->label()->isVisible() && message->label()->width() > 0);
            for (int turn = 0; turn < 3; ++turn)
                runPostedWork();
            QLabel* label = message->label();
            QWidget* icon = message->icon();
            // It wraps, with its triangle whole beside it.
            QVERIFY(label->height() >= 2 * label->fontMetrics().lineSpacing());
            QVERIFY(icon->isVisible());
            QVERIFY2(
                icon->size() == icon->sizeHint(),
                qPrintable(QStringLiteral("the triangle is %1x%2").arg(icon->width()).arg(icon->height())));
            QVERIFY(!icon->geometry().intersects(label->geometry()));
            offTheEdges("the triangle", inWindow(icon, icon->rect()));
        } else if (what == u"code caret") {
            auto* link = qobject_cast<LinkDeviceView*>(view);
            if (!link)
                link = view->findChild<LinkDeviceView*>();
            QVERIFY(link);
            QLineEdit* field = link->parts().codeField;
            shown.frame->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(shown.frame));
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
            runPostedWork();
            // The prompt is drawn centred; the caret stands before it, not inside it.
            const int prompt = field->fontMetrics().horizontalAdvance(field->placeholderText());
            const double promptLeft = field->contentsRect().center().x() + 0.5 - prompt / 2.0;
            const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY2(caret.center().x() <= promptLeft + 1,
                     qPrintable(QStringLiteral("the caret at %1, the prompt from %2 to %3")
                                    .arg(caret.center().x())
                                    .arg(promptLeft)
                                    .arg(promptLeft + prompt)));
            shown.save(file + QStringLiteral("-empty"));
            // Typed, the code is centred as before.
            QTest::keyClicks(field, QStringLiteral("ABCD"));
            QCOMPARE(field->textMargins(), QMargins());
        } else if (what == u"doctor spinner") {
            auto* doctor = qobject_cast<DoctorView*>(view);
            QAbstractButton* fix = nullptr;
            QTRY_VERIFY((fix = view->findChild<QAbstractButton*>(QStringLiteral("fix"))));
            QWidget* results = doctor->parts().results;
            const QPointF before = fix->mapTo(results, QRectF(fix->rect()).center());
            QTest::mouseClick(fix, Qt::LeftButton);
            QTRY_COMPARE(f.fake().heldCount(), 1);
            runPostedWork();
            auto* spinner = doctor->parts().results->findChild<SpinnerWheel*>();
            QVERIFY(spinner);
            const QPointF now = spinner->mapTo(doctor->parts().results, QRectF(spinner->rect()).center());
            QVERIFY2(QLineF(before, now).length() <= 1.0,
                     qPrintable(QStringLiteral("the button's centre %1,%2, the spinner's %3,%4")
                                    .arg(before.x())
                                    .arg(before.y())
                                    .arg(now.x())
                                    .arg(now.y())));
        } else {
            auto* journal = qobject_cast<SiteJournalView*>(view);
            QuibList* list = journal->parts().rows;
            QTRY_VERIFY(list->isVisible() && list->count() >= 2);
            runPostedWork();
            // The group after the one that opens, as it is before and in the opening's first frame.
            const QRect next = list->rowRect(1);
            const QImage before = list->grab().toImage().copy(next);
            const int closed = list->count();
            QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(0).center());
            QTRY_VERIFY(list->count() > closed);
            runPostedWork();
            QVERIFY(list->animating());
            const int opened = list->count() - closed;
            QCOMPARE(list->rowRect(1 + opened).top(), next.top());
            shown.save(file + QStringLiteral("-first-frame"));
            const QImage first = list->grab().toImage().copy(next);
            QVERIFY2(first == before, "the opening group's rows are drawn over the next group");
            HandClock::clock().advance(2.0);
            runPostedWork();
        }
        shown.save(file);
        const auto faults = [&] { return screenFaults(shown.frame, width); };
        QTRY_VERIFY2_WITH_TIMEOUT(faults().isEmpty(), qPrintable(faults().join(QStringLiteral("\n     "))),
                                  500);
        if (what == u"doctor spinner")
            f.fake().release();
    }
};

QUIB_TEST_MAIN(TestHostileData)
#include "tst_hostiledata.moc"

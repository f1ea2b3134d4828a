// The DNS and multi-hop screens over the fake service: the blocking mask each switch
// writes from the model's current value, the resolver options and the blockers' lock
// while the own resolver is in force; the multi-hop modes, route line, note and entry
// list, the entry titles, and rendered pictures.

#include "common/testmain.h"
#include "settingsfixture.h"

#include "core/l10n.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/quibchoicepopup.h"
#include "design/kit/settingschoice.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstexts.h"
#include "design/kit/settingstoggle.h"
#include "settings/dnsview.h"
#include "settings/liverow.h"
#include "settings/multihopview.h"
#include "settings/settingsframe.h"

#include <QDir>
#include <QJsonArray>

using namespace settingstest;

namespace {
// Only the tunnel part varies between tests. A key left out of it is left out of the JSON too:
// categoryBits sends just dnsBlock and still expects "cloudflare" as the resolver in the record
// written back.
QByteArray settingsWith(const QJsonObject& tunnel)
{
    QJsonObject s{{"autoConnect", false}, {"killSwitch", true}, {"lanAllowed", false}, {"tunnel", tunnel}};
    return QJsonDocument(s).toJson(QJsonDocument::Compact);
}

// With no write recorded this is an empty object, whose values read as 0 and "". A check that
// expects 0 or an empty string would then pass by itself, so callers that read a value wait for
// the write count first.
QJsonObject lastTunnel(FakeService& fake)
{
    const auto writes = fake.requests(Endpoints::settingsWrite);
    return writes.isEmpty() ? QJsonObject() : bodyOf(writes.last()).value("tunnel").toObject();
}

QByteArray profilesJson(const QJsonArray& list)
{
    return QJsonDocument(QJsonObject{{"profiles", list}}).toJson(QJsonDocument::Compact);
}

// Keys in extra replace the defaults of the same name, because QJsonObject::insert overwrites.
// Keys such as "own" or "private" are absent unless a test adds them.
QJsonObject server(const QString& name, const QJsonObject& extra = {})
{
    QJsonObject o{{"name", name},           {"protocol", "vless"}, {"transport", "tcp"},
                  {"address", "h.example"}, {"port", 443},         {"masked", false}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Looks the row up in the view on every call, so the caller gets the row held at that moment. The
// cast gives null if the row is of another type, and the tests use the result without checking it.
SettingsPicker* resolverPicker(DnsView* v)
{
    return qobject_cast<SettingsPicker*>(v->parts().resolver->row());
}

// Keeps the order of the options, which matters because the tests choose from the popup by
// position: 1 is "google" and 2 is "quad9".
QStringList optionKeys(SettingsPicker* p)
{
    QStringList keys;
    for (const auto& o : p->choice()->options())
        keys << o.key;
    return keys;
}
} // namespace

// Each test opens a screen with openWith, works its controls, then compares the request body that
// reached the fake service with what the model and the screen show.
class TestDnsMultihop : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_f;
    // Valid only between init and cleanup, while the fixture exists.
    FakeService& fake() { return m_f->fake(); }

    // Loads the given tunnel settings and pushes a fresh screen onto the settings stack.
    template <class View> View* openWith(const QJsonObject& tunnel)
    {
        // The reply must be in place before anything loads, and the load must finish before the
        // view is built, so that the view starts from these values.
        fake().on(Endpoints::settings, FakeService::Reply::json(settingsWith(tunnel)));
        m_f->openLoaded();
        awaitTask(m_f->model->loadSettings());
        auto* v = new View(*m_f->model);
        m_f->stack->push(v);
        // Forgets the requests made while loading, so a test can count its own writes from zero.
        fake().clearRequests();
        return v;
    }
    void save(const QString& name)
    {
        // The picture shows every answer that is coming.
        QVERIFY(m_f->service.settled());
        // A failed QVERIFY returns from this helper only. The test is marked as failed, but the
        // calling function goes on.
        const QImage shot = m_f->window->grab().toImage();
        QVERIFY(shot.save(QDir(testOutputDir()).filePath(name + QStringLiteral(".png"))));
    }

private Q_SLOTS:
    void init()
    {
        // Runs before every test function and every data row, so no row sees the model, replies or
        // requests of the one before. The palette is shared, so it is set again each time to keep
        // the pictures alike.
        m_f = std::make_unique<SettingsFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
    }
    void cleanup() { m_f.reset(); }

    void categoryBits_data()
    {
        // Category i owns bit 1 << i, and one switch changes only its own bit. Trackers are row 1,
        // so 63 - 2 = 61; gambling is row 3, so 5 + 8 = 13. Bit 64 belongs to none of the six
        // categories and survives a single flip: 127 becomes 126.
        QTest::addColumn<qint64>("start");
        QTest::addColumn<int>("row"); // -1 is "Все", else the category's index
        QTest::addColumn<qint64>("sent");
        QTest::newRow("none, ads on") << qint64(0) << 0 << qint64(1);
        QTest::newRow("all, trackers off") << qint64(63) << 1 << qint64(61);
        QTest::newRow("5, gambling on") << qint64(5) << 3 << qint64(13);
        QTest::newRow("5, malware off") << qint64(5) << 2 << qint64(1);
        QTest::newRow("extra bit, ads off keeps it") << qint64(127) << 0 << qint64(126);
        QTest::newRow("unknown bit only, social on") << qint64(64) << 5 << qint64(96);
        QTest::newRow("5, all on") << qint64(5) << -1 << qint64(63);
        // The "all" switch writes a whole mask, 63 or 0, instead of changing bits. At 127 it shows
        // as off, since only exactly 63 counts as all, so the click turns it on and 64 is lost.
        QTest::newRow("extra bit, all on drops it") << qint64(127) << -1 << qint64(63);
        QTest::newRow("all, all off") << qint64(63) << -1 << qint64(0);
    }
    void categoryBits()
    {
        QFETCH(qint64, start);
        QFETCH(int, row);
        QFETCH(qint64, sent);
        auto* v = openWith<DnsView>({{"dnsBlock", start}});
        SettingsToggle* toggle = row < 0 ? v->parts().all : v->parts().categories.at(row);
        toggle->control()->click();
        QTRY_COMPARE(fake().count(Endpoints::settingsWrite), 1);
        QCOMPARE(lastTunnel(fake()).value("dnsBlock").toInteger(), sent);
        // Checked without waiting: once the request has been recorded, the model must already hold
        // the new mask.
        QCOMPARE(m_f->model->settings().tunnel.dnsBlock, sent);
        // Nothing else of the record changes.
        QCOMPARE(lastTunnel(fake()).value("dns").toString(), QStringLiteral("cloudflare"));
    }

    void switchesShowTheMask_data()
    {
        QTest::addColumn<qint64>("mask");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QList<bool>>("each");
        QTest::newRow("0") << qint64(0) << false << QList<bool>{false, false, false, false, false, false};
        QTest::newRow("63") << qint64(63) << true << QList<bool>{true, true, true, true, true, true};
        QTest::newRow("5") << qint64(5) << false << QList<bool>{true, false, true, false, false, false};
        // Every category is on, yet the "all" switch is off because of the extra bit 64. This is
        // the state from which categoryBits expects a click to write 63.
        QTest::newRow("127") << qint64(127) << false << QList<bool>{true, true, true, true, true, true};
    }
    void switchesShowTheMask()
    {
        QFETCH(qint64, mask);
        QFETCH(bool, all);
        QFETCH(QList<bool>, each);
        auto* v = openWith<DnsView>({{"dnsBlock", mask}});
        QCOMPARE(v->parts().all->shown(), all);
        QCOMPARE(v->parts().categories.size(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(v->parts().categories.at(i)->shown(), each.at(i));
        // Pins the order of the categories: the gambling switch must sit at index 3, the one that
        // owns bit 8.
        QCOMPARE(v->parts().categories.at(3)->texts()->title()->text(), L(QStringLiteral("Азартные игры")));
    }

    // Two flips before either reply: the second is computed from the first's result.
    void quickFlipsBothSurvive()
    {
        // Both replies are held back and carry the old mask 0, so while they wait the right result
        // can come only from what the clicks left in the model.
        fake().on(Endpoints::settingsWrite,
                  FakeService::Reply::held(FakeService::Reply::json(settingsWith({{"dnsBlock", 0}}))));
        auto* v = openWith<DnsView>({{"dnsBlock", 0}});
        v->parts().categories.at(0)->control()->click();
        v->parts().categories.at(4)->control()->click();
        QTRY_COMPARE(fake().heldCount(), 2);
        const auto writes = fake().requests(Endpoints::settingsWrite);
        QCOMPARE(bodyOf(writes.at(0)).value("tunnel").toObject().value("dnsBlock").toInteger(), 1);
        // 1 from the first flip plus 16 for category 4. Computed from the service's last confirmed
        // mask, 0, it would be 16 and the first flip would be lost.
        QCOMPARE(bodyOf(writes.at(1)).value("tunnel").toObject().value("dnsBlock").toInteger(), 17);
        QVERIFY(v->parts().categories.at(0)->shown());
        QVERIFY(v->parts().categories.at(4)->shown());
        // Lets the held replies go one by one, so none is still waiting when the fixture is
        // destroyed.
        while (fake().heldCount() > 0)
            fake().release();
    }

    void ownResolverLocksTheBlockers()
    {
        auto* v = openWith<DnsView>({{"dns", "custom"}, {"dnsBlock", 3}});
        SettingsPicker* picker = resolverPicker(v);
        // "custom" is offered only while it is the resolver in force. After the switch to Google
        // below, the list is down to four.
        QCOMPARE(optionKeys(picker), (QStringList{"cloudflare", "google", "quad9", "adguard", "custom"}));
        QCOMPARE(picker->choice()->shownLabel(), L(QStringLiteral("Свой")));
        QVERIFY(v->blockersLocked());
        // Either lock is enough: the switch itself may be disabled, or the whole section around
        // it.
        QVERIFY(!v->parts().all->control()->isEnabled() || !v->parts().blockers->isEnabled());
        QCOMPARE(v->parts().blockersNote->text(), L(DnsView::customNote));
        save(QStringLiteral("dns-custom"));

        // A flip cannot get through to the locked section.
        QTest::mouseClick(v->parts().categories.at(2)->control(), Qt::LeftButton);
        QCOMPARE(fake().count(Endpoints::settingsWrite), 0);

        // The popup is opened by a click, then position 1 is taken from the list checked above,
        // which is "google".
        picker->choice()->click();
        picker->choice()->popup()->choose(1);
        QTRY_COMPARE(fake().count(Endpoints::settingsWrite), 1);
        QCOMPARE(lastTunnel(fake()).value("dns").toString(), QStringLiteral("google"));
        // Changing the resolver leaves the mask alone, so the blockers chosen before come back
        // once the section is unlocked.
        QCOMPARE(lastTunnel(fake()).value("dnsBlock").toInteger(), 3);
        QTRY_VERIFY(!v->blockersLocked());
        picker = resolverPicker(v);
        QCOMPARE(optionKeys(picker), (QStringList{"cloudflare", "google", "quad9", "adguard"}));
        QCOMPARE(picker->choice()->shownLabel(), QStringLiteral("Google"));
        QCOMPARE(v->parts().blockersNote->text(), L(DnsView::blockersNote));
    }

    void unknownResolverShowsItsId()
    {
        auto* v = openWith<DnsView>({{"dns", "nextdns"}});
        SettingsPicker* picker = resolverPicker(v);
        // An id the picker doesn't know is shown as it is, but isn't added to the four options. It
        // doesn't lock the blockers either; "custom" does.
        QCOMPARE(picker->choice()->shownLabel(), QStringLiteral("nextdns"));
        QCOMPARE(optionKeys(picker).size(), 4);
        QVERIFY(!v->blockersLocked());
        save(QStringLiteral("dns-unknown"));

        // Choosing the resolver already chosen sends nothing.
        auto* q = openWith<DnsView>({{"dns", "quad9"}});
        resolverPicker(q)->choice()->click();
        resolverPicker(q)->choice()->popup()->choose(2);
        // Gives a write sent by mistake the time to reach the fake service, so that the count of
        // zero means something.
        m_f->roundTrip();
        QCOMPARE(fake().count(Endpoints::settingsWrite), 0);
    }

    void entryTitles_data()
    {
        // The leading run of emoji becomes the mark, or a globe if there is none; then come two
        // spaces and the rest of the name without the spaces and tabs around it. If nothing is
        // left after the mark, the whole name is used untouched, so a lone flag appears twice and
        // "flag and blanks only" keeps its trailing blanks.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("flag and city") << QStringLiteral("🇩🇪 Франкфурт") << QStringLiteral("🇩🇪  Франкфурт");
        QTest::newRow("no flag") << QStringLiteral("Frankfurt 2") << QStringLiteral("🌐  Frankfurt 2");
        QTest::newRow("only a flag") << QStringLiteral("🇩🇪") << QStringLiteral("🇩🇪  🇩🇪");
        QTest::newRow("tabs and spaces trimmed")
            << QStringLiteral("🇳🇱\t Амстердам \t") << QStringLiteral("🇳🇱  Амстердам");
        QTest::newRow("emoji run") << QStringLiteral("🔥⚡ Fast") << QStringLiteral("🔥⚡  Fast");
        QTest::newRow("flag and blanks only") << QStringLiteral("🇫🇮  ") << QStringLiteral("🇫🇮  🇫🇮  ");
        QTest::newRow("line break kept")
            << QStringLiteral("🇫🇮 Хельсинки\n") << QStringLiteral("🇫🇮  Хельсинки\n");
        // A joined emoji is not split between the flag and the name.
        QTest::newRow("family") << QStringLiteral("👨\u200D👩\u200D👧 Дом")
                                << QStringLiteral("👨\u200D👩\u200D👧  Дом");
        QTest::newRow("text-style selector")
            << QStringLiteral("⭐\uFE0E Звезда") << QStringLiteral("⭐\uFE0E  Звезда");
        // The name begins with an ordinary digit, so it counts as having no mark and gets the
        // globe.
        QTest::newRow("keycap stays in the name")
            << QStringLiteral("1\uFE0F\u20E3 Первый") << QStringLiteral("🌐  1\uFE0F\u20E3 Первый");
    }
    void entryTitles()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(MultihopView::entryTitle(name), title);
    }

    void modes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("twoHops");
        QTest::newRow("empty") << QString() << 0 << "Никогда: напрямую к выбранному серверу." << false;
        QTest::newRow("never") << "never" << 0 << "Никогда: напрямую к выбранному серверу." << false;
        QTest::newRow("auto")
            << "auto" << 1
            << "При необходимости: сначала напрямую; если сервер не отвечает — через сервер входа." << true;
        QTest::newRow("always") << "always" << 2
                                << "Всегда: трафик сначала идёт на сервер входа, затем на сервер выхода."
                                << true;
        // A mode the screen doesn't know selects no row and has no note, but still counts as two
        // hops. Only "never" and the empty value give the direct route.
        QTest::newRow("unknown") << "sometimes" << -1 << QString() << true;
    }
    void modes()
    {
        QFETCH(QString, stored);
        QFETCH(int, selected);
        QFETCH(QString, note);
        QFETCH(bool, twoHops);
        auto* v = openWith<MultihopView>({{"multihop", stored}});
        for (int i = 0; i < 3; ++i)
            QCOMPARE(v->parts().modeRows.at(i)->selected(), i == selected);
        // isVisibleTo asks whether the note would show if the view did, so the result doesn't
        // depend on the window being on screen.
        QCOMPARE(v->parts().modeNote->isVisibleTo(v), !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(v->parts().modeNote->text(), L(note));
        QCOMPARE(v->parts().route->text(), L(twoHops ? QStringLiteral("Устройство › вход › выход › интернет")
                                                     : QStringLiteral("Устройство › сервер › интернет")));
        QCOMPARE(v->parts().entrySection->isVisibleTo(v), twoHops);
    }

    void entryList()
    {
        // Of the five servers, the ones with "own" or "private" set to true are left out, while
        // "own" set to false stays. Three remain, and the automatic row at the top makes four.
        fake().on(Endpoints::profiles, FakeService::Reply::json(profilesJson(
                                           {server("🇩🇪 Берлин"), server("Мой сервер", {{"own", true}}),
                                            server("🇳🇱 Амстердам", {{"private", true}}), server("Tokyo"),
                                            server("🇫🇮 Хельсинки", {{"own", false}})})));
        auto* v = openWith<MultihopView>({{"multihop", "always"}, {"multihopEntry", "Мой сервер"}});
        awaitTask(m_f->model->loadProfiles(false));
        QList<SettingsChoice*> rows;
        // The servers arrive after the view is built, so its rows have to follow the model. The
        // list is fetched again on each try, and rows ends up holding the one that matched.
        QTRY_COMPARE((rows = v->entryRows()).size(), 4);
        QStringList titles;
        for (auto* r : rows)
            titles << r->accessibleName();
        QCOMPARE(titles.mid(1), (QStringList{"🇩🇪  Берлин", "🌐  Tokyo", "🇫🇮  Хельсинки"}));
        // The entry is a server that is not offered: nothing is selected.
        for (auto* r : rows)
            QVERIFY(!r->selected());
        save(QStringLiteral("multihop-always"));

        rows.at(2)->click();
        QTRY_COMPARE(fake().count(Endpoints::settingsWrite), 1);
        // Row 2 is Tokyo, after the automatic row and Berlin. The plain server name is stored, not
        // the title with the globe in front.
        QCOMPARE(lastTunnel(fake()).value("multihopEntry").toString(), QStringLiteral("Tokyo"));
        QCOMPARE(lastTunnel(fake()).value("multihop").toString(), QStringLiteral("always"));
        QTRY_VERIFY(v->entryRows().at(2)->selected());

        v->entryRows().at(0)->click();
        QTRY_COMPARE(fake().count(Endpoints::settingsWrite), 2);
        // The automatic row is stored as an empty entry name. A missing key would read the same,
        // so this shows only that no name is left.
        QCOMPARE(lastTunnel(fake()).value("multihopEntry").toString(), QString());
        QTRY_VERIFY(v->entryRows().at(0)->selected());
    }

    void neverKeepsTheEntry()
    {
        auto* v = openWith<MultihopView>({{"multihop", "auto"}, {"multihopEntry", "🇩🇪 Берлин"}});
        // No servers loaded: the card holds only the automatic row.
        QCOMPARE(v->entryRows().size(), 1);
        // Choosing "never" changes the mode alone. The entry server stays in the record although
        // its section is hidden, so the choice isn't lost.
        v->parts().modeRows.at(0)->click();
        QTRY_COMPARE(fake().count(Endpoints::settingsWrite), 1);
        QCOMPARE(lastTunnel(fake()).value("multihop").toString(), QStringLiteral("never"));
        QCOMPARE(lastTunnel(fake()).value("multihopEntry").toString(), QStringLiteral("🇩🇪 Берлин"));
        QVERIFY(!v->parts().entrySection->isVisibleTo(v));
        QCOMPARE(v->parts().route->text(), L(QStringLiteral("Устройство › сервер › интернет")));
        save(QStringLiteral("multihop-never"));
    }
};

// The Q_OBJECT class lives in a .cpp file, so its moc output has to be included after it, or the
// program won't link.
QUIB_TEST_MAIN(TestDnsMultihop)
#include "tst_dnsmultihop.moc"

// The linked-devices and invitation screens over the fake service: the row icons, the
// last-seen texts against a fixed clock, the header, unlinking (not this device) with
// the list trimmed before the reload answers; the invitation link as shown, copied and
// shared, the counters, reward and terms link.

#include "common/testmain.h"
#include "screenhost.h"
#include "unlinkbutton.h"

#include "core/l10n.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/askcenter.h"
#include "design/kit/quibchoicepopup.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsinfo.h"
#include "design/kit/settingssection.h"
#include "platform/announcer.h"
#include "platform/haptics.h"
#include "platform/urlopener.h"
#include "settings/devicesview.h"
#include "settings/elidedline.h"
#include "settings/inviteview.h"
#include "settings/settingsframe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrlQuery>

using namespace settingstest;
using Reply = FakeService::Reply;

namespace {
// Opens the devices and invitation screens alone in a ScreenHost window and checks their texts and
// behaviour against prepared replies. The text tests call DeviceTexts and InviteTexts directly,
// with this constant as the clock, so the day of the run does not matter. The screen tests
// register replies, call show(), wait for a body or an error, then act through buttons or the
// screen's model. Replies can be exchanged between steps, and a held one freezes the moment
// between a request and its answer.
const QDateTime fixedNow(QDate(2025, 3, 7), QTime(12, 0));

// Takes a local wall-clock time and writes it in UTC with a trailing Z. The tests can then state
// the local time they expect in any time zone: 09:05 goes in and 09:05 must be read back.
QString utc(const QDate& d, const QTime& t)
{
    return QDateTime(d, t).toUTC().toString(Qt::ISODate);
}

// The list route and the removal route answer in the same shape, so this builds the body for both.
QByteArray devicesJson(const QJsonArray& devices, int limit)
{
    return QJsonDocument(QJsonObject{{"devices", devices}, {"limit", limit}}).toJson(QJsonDocument::Compact);
}

// Keys in extra are inserted last and would replace a basic key of the same name; the tests use it
// to mark the current device.
QJsonObject device(const QString& hwid, const QString& name, const QString& type,
                   const QJsonObject& extra = {})
{
    QJsonObject o{{"hwid", hwid}, {"name", name}, {"type", type}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

QByteArray referralJson(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// isVisibleTo(section) asks whether a label would show if the section did, so labels hidden inside
// it are left out whatever the state of the window.
QStringList sectionTexts(QWidget* section)
{
    QStringList out;
    for (auto* label : section->findChildren<QuibTextLabel*>())
        if (label->isVisibleTo(section))
            out << label->text();
    return out;
}
} // namespace

class TestDevicesInvite : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenHost> m_f;
    // Addresses the screens asked to open. The handler set in init() records them and reports
    // success, so no browser or mail program starts.
    QList<QUrl> m_opened;
    FakeService& fake() { return m_f->fake(); }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<ScreenHost>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
        m_opened.clear();
        UrlOpener::setHandler([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
        // The recorder is shared by the tests, and invitation() compares its whole list, so each
        // test has to start with an empty one.
        Haptics::shared().clear();
    }
    void cleanup()
    {
        // The question goes while the screen that asked it still exists. The fixture goes last,
        // and its destructor closes the window before the service that the screen refers to.
        AskCenter::shared().setCurrent(std::nullopt);
        // The handler captures this object, so an empty one replaces it as soon as the test is
        // over.
        UrlOpener::setHandler({});
        m_f.reset();
    }

    // Where one type contains another, the rows fix the order of the checks: android_tv must be
    // found as a television before android is tried, and androidphone as android before phone.
    // Case does not count, as SmartTV and iOS show.
    void symbols_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("android tv") << "android_tv"
                                    << "tv";
        QTest::newRow("upper-case tv") << "SmartTV"
                                       << "tv";
        QTest::newRow("android") << "Android"
                                 << "smartphone";
        QTest::newRow("android phone") << "androidphone"
                                       << "smartphone";
        QTest::newRow("ios") << "iOS"
                             << "iphone";
        QTest::newRow("phone") << "winphone"
                               << "iphone";
        QTest::newRow("mac") << "macos"
                             << "laptopcomputer";
        QTest::newRow("windows") << "windows"
                                 << "laptopcomputer";
        QTest::newRow("linux") << "linux"
                               << "laptopcomputer";
        QTest::newRow("other") << "router"
                               << "desktopcomputer";
        QTest::newRow("empty") << ""
                               << "desktopcomputer";
    }
    void symbols()
    {
        QFETCH(QString, type);
        QFETCH(QString, symbol);
        QCOMPARE(DeviceTexts::symbol(type), symbol);
    }

    // A text comes only from a date and time in whole seconds with a zone. Other input gives an
    // empty string, so an odd value from the service never reaches the row as raw text.
    void lastSeen_data()
    {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << std::optional<QString>() << QString();
        QTest::newRow("today") << std::optional<QString>(utc(QDate(2025, 3, 7), QTime(9, 5)))
                               << "был сегодня в 09:05";
        // Days go by the calendar, not by 24 hours: 23:59 on 6 March is only 12 hours and 1 minute
        // before the fixed noon, and still reads as yesterday.
        QTest::newRow("yesterday 23:59")
            << std::optional<QString>(utc(QDate(2025, 3, 6), QTime(23, 59))) << "был вчера в 23:59";
        QTest::newRow("two days ago")
            << std::optional<QString>(utc(QDate(2025, 3, 5), QTime(8, 0))) << "был 05.03.2025";
        // A moment ahead of the clock is neither an error nor today; it gets the plain date, like
        // one from two or more days back.
        QTest::newRow("future") << std::optional<QString>(utc(QDate(2025, 4, 1), QTime(8, 0)))
                                << "был 01.04.2025";
        // The moment itself is valid; the fraction alone makes the text unreadable here.
        QTest::newRow("fractional seconds")
            << std::optional<QString>(QStringLiteral("2025-03-07T09:05:00.250Z")) << QString();
        QTest::newRow("no zone") << std::optional<QString>(QStringLiteral("2025-03-07T09:05:00"))
                                 << QString();
        QTest::newRow("date only") << std::optional<QString>(QStringLiteral("2025-03-07")) << QString();
        // February 2025 has 28 days, and the date is refused rather than rolled over to 2 March.
        QTest::newRow("impossible date")
            << std::optional<QString>(QStringLiteral("2025-02-30T09:05:00Z")) << QString();
        QTest::newRow("garbage") << std::optional<QString>(QStringLiteral("вчера")) << QString();
    }
    void lastSeen()
    {
        QFETCH(std::optional<QString>, value);
        QFETCH(QString, shown);
        QCOMPARE(DeviceTexts::seen(value, fixedNow), shown);
    }

    void offsetZone()
    {
        // The same moment written with an offset reads the same.
        const QDateTime moment = QDateTime(QDate(2025, 3, 7), QTime(9, 5)).toUTC();
        // The conversion keeps the moment and changes only the written hour, so the reader has to
        // turn it back into local time before comparing days and printing 09:05. The next check
        // makes sure the text really carries an offset and not Z.
        const QString withOffset = moment.toOffsetFromUtc(3 * 3600).toString(Qt::ISODate);
        QVERIFY(withOffset.endsWith(QStringLiteral("+03:00")));
        QCOMPARE(DeviceTexts::seen(withOffset, fixedNow), QStringLiteral("был сегодня в 09:05"));
    }

    // The four devices cover how the parts combine: a type without a time, neither, both joined by
    // a dot, and this device, whose fixed text replaces type and time alike.
    void subtitles()
    {
        AccountDevice tv{"1", "Гостиная", "android_tv", std::nullopt, std::nullopt};
        QCOMPARE(DeviceTexts::subtitle(tv, fixedNow), QStringLiteral("Android TV"));
        // An unreadable time counts as none, and with the type empty too the subtitle is empty,
        // with no lone separator left over.
        AccountDevice bare{"2", "", "", QStringLiteral("nonsense"), false};
        QCOMPARE(DeviceTexts::subtitle(bare, fixedNow), QString());
        QCOMPARE(DeviceTexts::name(bare), QStringLiteral("Без названия"));
        AccountDevice phone{"3", "Телефон", "ios", utc(QDate(2025, 3, 6), QTime(7, 30)), false};
        QCOMPARE(DeviceTexts::subtitle(phone, fixedNow), QStringLiteral("iPhone · был вчера в 07:30"));
        AccountDevice self{"4", "Mac", "macos", utc(QDate(2025, 3, 6), QTime(7, 30)), true};
        QCOMPARE(DeviceTexts::subtitle(self, fixedNow), QStringLiteral("это устройство"));
    }

    // The first number is the count of devices in the body, the second its limit: three entries
    // and 5 give "3 из 5". With a limit of 0 that sentence is dropped and the advice stays.
    void headers()
    {
        DevicesBody body{{AccountDevice{"a", "A", "ios", {}, {}}, AccountDevice{"b", "B", "ios", {}, {}},
                          AccountDevice{"c", "C", "ios", {}, {}}},
                         5};
        QCOMPARE(DeviceTexts::header(body),
                 QStringLiteral("Занято 3 из 5. Отвяжите устройство, которым больше не пользуетесь, — место "
                                "освободится сразу."));
        body.limit = 0;
        QCOMPARE(
            DeviceTexts::header(body),
            QStringLiteral("Отвяжите устройство, которым больше не пользуетесь, — место освободится сразу."));
    }

    // Takes one unlink through its stages: question, cancel, removal, trimmed list, refused
    // reload. "dup" is in the list twice, and removal goes by hwid, so both rows leave together
    // and four devices become two.
    void unlinkTrimsThenReloads()
    {
        const QJsonArray list{device("me", "Mac", "macos", {{"current", true}}),
                              device("dup", "", "android_tv"), device("dup", "Второй", "android"),
                              device("pc", "Рабочий", "windows")};
        fake().on(Endpoints::devices, Reply::json(devicesJson(list, 5)));
        // The reply to the removal holds no devices, yet two are expected afterwards: the trimmed
        // list comes from dropping the hwid out of the list already shown, not from this body.
        fake().on(Endpoints::deviceRemove, Reply::json(devicesJson({}, 5)));
        auto* v = m_f->show<DevicesView>();
        QVERIFY(v);
        QTRY_VERIFY(v->devices().body().has_value());
        QVERIFY(!v->parts().progress->isVisible());
        QCOMPARE(v->parts().header->text(),
                 L(QStringLiteral("Занято %lld из %lld. Отвяжите устройство, которым больше "
                                  "не пользуетесь, — место освободится сразу."),
                   {QStringLiteral("4"), QStringLiteral("5")}));
        // The device marked current offers no button, so the user cannot unlink the one in hand
        // from this screen.
        QVERIFY(!unlinkButton(v, "me"));
        QVERIFY(unlinkButton(v, "pc"));
        QVERIFY(sectionTexts(v->parts().section).contains(QStringLiteral("это устройство")));
        m_f->save(QStringLiteral("devices"));

        // Cancelling keeps everything.
        unlinkButton(v, "dup")->click();
        // The button found for "dup" belongs to the first of its two rows, which has an empty
        // name, so the question falls back to the text for nameless devices.
        QCOMPARE(AskCenter::shared().current()->title, QStringLiteral("Отвязать «Без названия»?"));
        QCOMPARE(AskCenter::shared().current()->message.value_or(QString()),
                 QStringLiteral("На нём туннель перестанет работать, пока там снова не войдут."));
        QVERIFY(AskCenter::shared().current()->actions.at(0).destructive);
        // removing() holds the device asked about while the question is open, and cancelling has
        // to empty it again.
        QVERIFY(v->devices().removing().has_value());
        AskCenter::shared().answer(std::nullopt);
        QVERIFY(!v->devices().removing().has_value());
        QCOMPARE(fake().count(Endpoints::deviceRemove), 0);

        // The reload fails: the list without both "dup" rows stays, with the error.
        fake().on(Endpoints::devices, Reply::held(Reply::json(R"({"error":"Служба занята"})", 500)));
        unlinkButton(v, "dup")->click();
        AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
        // The held request is the reload, so the removal has already been answered. The list
        // checked below is therefore the trimmed one, before any reload reply.
        QTRY_COMPARE(fake().heldCount(), 1);
        const auto sent = fake().requests(Endpoints::deviceRemove);
        QCOMPARE(sent.size(), 1);
        // The whole object is compared, so the body must name the device by hwid and carry nothing
        // else.
        QCOMPARE(QJsonDocument::fromJson(sent.at(0).body).object(), (QJsonObject{{"hwid", "dup"}}));
        QVERIFY(v->devices().body().has_value());
        QCOMPARE(v->devices().body()->devices.size(), 2);
        fake().release();
        QTRY_VERIFY(v->devices().error().has_value());
        QVERIFY(v->devices().body().has_value());
        QCOMPARE(v->devices().body()->devices.size(), 2);
        QVERIFY(v->parts().errorLine->isVisible());
        m_f->save(QStringLiteral("devices-reload-failed"));
    }

    // An unlink or a reload builds only the rows of devices that are new or read otherwise:
    // the others keep their widgets, in the list's new order.
    void rowsStayAcrossChanges()
    {
        // The two lists put three cases into one change: b disappears, c is renamed and moves up,
        // and a only changes its place.
        const QJsonArray before{device("me", "Mac", "macos", {{"current", true}}),
                                device("a", "Альфа", "windows"), device("b", "Бета", "linux"),
                                device("c", "Гамма", "android")};
        const QJsonArray after{device("me", "Mac", "macos", {{"current", true}}),
                               device("c", "Гамма 2", "android"), device("a", "Альфа", "windows")};
        fake().on(Endpoints::devices, Reply::json(devicesJson(before, 5)));
        auto* v = m_f->show<DevicesView>();
        QVERIFY(v);
        QTRY_VERIFY(v->devices().body().has_value());
        // A QPointer becomes null when its widget is destroyed, which tells a kept row from a
        // rebuilt one. A plain pointer could not: a new widget may be given the old address.
        const QPointer<QWidget> a = unlinkButton(v, "a");
        const QPointer<QWidget> b = unlinkButton(v, "b");
        const QPointer<QWidget> c = unlinkButton(v, "c");
        const QPointer<SettingsSection> section = v->parts().section;
        QVERIFY(a && b && c);

        // The removal and the reload after it both answer with the final list.
        fake().on(Endpoints::deviceRemove, Reply::json(devicesJson(after, 5)));
        fake().on(Endpoints::devices, Reply::json(devicesJson(after, 5)));
        // Puts the keyboard focus on the very button that is about to be destroyed.
        b->setFocus(Qt::TabFocusReason);
        // Index 2 of the first list is b, after me and a.
        v->askRemove(v->devices().body()->devices.at(2));
        AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
        QTRY_COMPARE(v->devices().body()->devices.size(), 3);
        // Dropping b alone already gives three devices, so the wait above may end on the trimmed
        // list. The new name and order come with the reload, which this waits for.
        QVERIFY(m_f->service.settled());
        // Widgets given up with deleteLater() are destroyed only when their DeferredDelete events
        // are delivered. Without this call b and c could still seem alive below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(v->parts().section, section.data());
        QCOMPARE(unlinkButton(v, "a"), a.data());
        QVERIFY(!b);
        QVERIFY(!c); // renamed: its row is new
        QVERIFY(unlinkButton(v, "c"));
        // In the order shown, top to bottom.
        QCoreApplication::processEvents();
        // A QMap keeps its keys sorted, so using the vertical position as key gives the names from
        // top to bottom, whatever order findChildren returns.
        QMap<int, QString> names;
        for (auto* label : v->parts().section->findChildren<ElidedLine*>(QStringLiteral("name")))
            if (label->isVisibleTo(v))
                names.insert(label->mapTo(v, QPoint()).y(), label->fullText());
        QCOMPARE(names.values(), (QStringList{"Mac", "Гамма 2", "Альфа"}));
    }

    // A long list builds the rows near what is on screen, each at its place in the list;
    // scrolling builds the others, and a far device's button is there when asked for.
    void longListBuildsRowsAsTheyShow()
    {
        QJsonArray list{device("me", "Mac", "macos", {{"current", true}})};
        // Gives d1 to d299 after this device, 300 in all. The number in a name is also its index
        // in the list, which the check at the bottom relies on.
        for (int i = 1; i < 300; ++i)
            list.append(
                device(QStringLiteral("d%1").arg(i), QStringLiteral("Устройство %1").arg(i), "linux"));
        fake().on(Endpoints::devices, Reply::json(devicesJson(list, 301)));
        auto* v = m_f->show<DevicesView>();
        QVERIFY(v);
        QTRY_VERIFY(v->parts().section);
        QCoreApplication::processEvents();
        // Collects the names whose labels overlap the viewport, sorted by height. isVisibleTo is
        // not enough alone, since a row scrolled out of view still counts as visible to Qt.
        const auto shown = [v] {
            QWidget* viewport = v->parts().frame->scroll()->viewport();
            QMap<int, QString> names;
            for (auto* label : v->parts().section->findChildren<ElidedLine*>(QStringLiteral("name"))) {
                const QRect box(label->mapTo(viewport, QPoint()), label->size());
                if (label->isVisibleTo(v) && viewport->rect().intersects(box))
                    names.insert(box.y(), label->fullText());
            }
            return names.values();
        };
        // Counts the name labels that exist, on screen or not, and so measures how many rows have
        // been built.
        const auto built = [v] {
            return v->parts().section->findChildren<ElidedLine*>(QStringLiteral("name")).size();
        };
        // A bound, not an exact count: it leaves room for rows just outside the window but fails
        // if all 300 are built. The number is printed on failure.
        QVERIFY2(built() < 100, qPrintable(QString::number(built())));
        QStringList top = shown();
        QVERIFY(top.size() > 2);
        QCOMPARE(top.mid(0, 3), (QStringList{"Mac", "Устройство 1", "Устройство 2"}));

        QScrollBar* bar = v->parts().frame->scroll()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        const QStringList bottom = shown();
        QVERIFY(bottom.size() > 2);
        // Row 299 ends the list, so with n names in view the one at index i must be 299 - n + 1 +
        // i. For n = 10, index 1 is 291 and index 9 is 299.
        QCOMPARE(bottom.last(), QStringLiteral("Устройство 299"));
        // Consecutive devices, none left out or doubled.
        for (qsizetype i = 1; i < bottom.size(); ++i)
            QCOMPARE(bottom.at(i), QStringLiteral("Устройство %1").arg(299 - bottom.size() + 1 + i));
        // The bound holds after the jump to the end as well, so the rows in between were not all
        // built on the way.
        QVERIFY2(built() < 100, qPrintable(QString::number(built())));

        // Back at the top, exactly the names of the first look must show again.
        bar->setValue(0);
        QCoreApplication::processEvents();
        QCOMPARE(shown(), top);
    }

    // A failed unlink or reload halfway down a long list shows its line where the user is
    // looking: whole, inside the window and the part of the screen shown, without scrolling.
    void failureShowsWhereTheUserIs_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("unlink");
        QTest::newRow("840, unlink") << 840 << true;
        QTest::newRow("560, unlink") << 560 << true;
        QTest::newRow("840, reload") << 840 << false;
        QTest::newRow("560, reload") << 560 << false;
    }
    void failureShowsWhereTheUserIs()
    {
        QFETCH(int, height);
        QFETCH(bool, unlink);
        QJsonArray list{device("me", "Mac", "macos", {{"current", true}})};
        for (int i = 1; i < 500; ++i)
            list.append(
                device(QStringLiteral("d%1").arg(i), QStringLiteral("Устройство %1").arg(i), "linux"));
        fake().on(Endpoints::devices, Reply::json(devicesJson(list, 501)));
        auto* v = m_f->show<DevicesView>(QSize(440, height));
        QVERIFY(v);
        QTRY_VERIFY(v->parts().section);
        QCoreApplication::processEvents();
        QScrollBar* bar = v->parts().frame->scroll()->verticalScrollBar();
        // Halfway down, both ends of the list are far out of view, so an error line placed at
        // either end of it would not be seen.
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        QWidget* viewport = v->parts().frame->scroll()->viewport();
        // Looks for an unlink button, known by its hwid property, that lies wholly inside the
        // viewport. Clicking it needs no scrolling, so the place the user is looking at stays put.
        QuibGlassButton* inView = nullptr;
        for (auto* button : v->parts().section->findChildren<QuibGlassButton*>())
            if (button->isVisibleTo(v) && button->property("hwid").isValid() &&
                viewport->rect().contains(QRect(button->mapTo(viewport, QPoint()), button->size()))) {
                inView = button;
                break;
            }
        QVERIFY(inView);

        // Replaced only after the first load, so the list is already there when the later request
        // fails.
        fake().on(Endpoints::devices, Reply::json(R"({"error":"Служба занята"})", 500));
        fake().on(Endpoints::deviceRemove, Reply::json(R"({"error":"Служба занята"})", 500));
        // Both ways end in error(): the unlink goes through the button and its question, the
        // reload is started on the model directly.
        if (unlink) {
            inView->click();
            AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
        } else {
            v->devices().load();
        }
        QTRY_VERIFY(v->devices().error().has_value());
        QVERIFY(m_f->service.settled());
        QCoreApplication::processEvents();
        // This device and the 499 others: a refused removal must trim nothing, and a refused
        // reload must keep the old list.
        QCOMPARE(v->devices().body()->devices.size(), 500);
        SettingsError* line = v->parts().errorLine;
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), *v->devices().error());
        // What of the line shows: its box cut by every widget around it, up to the window.
        QWidget* window = line->window();
        // isVisible() stays true for a widget that is scrolled or clipped away, so the part that
        // shows is worked out: the line's box in window coordinates, cut by each parent in turn,
        // the window included. If the size is unchanged, none of them hides any of it.
        QRect shown(line->mapTo(window, QPoint()), line->size());
        for (QWidget* around = line->parentWidget(); around; around = around->parentWidget())
            shown &= QRect(around->mapTo(window, QPoint()), around->size());
        QCOMPARE(shown.size(), line->size());
    }

    // A second failure in the same words as the first is a new one: the user pressed again,
    // and hears that it failed again. A render that changes nothing says nothing.
    void sameFailureAgainIsToldAgain_data()
    {
        QTest::addColumn<bool>("unlink");
        QTest::newRow("unlink refused twice") << true;
        QTest::newRow("reload refused twice") << false;
    }
    void sameFailureAgainIsToldAgain()
    {
        QFETCH(bool, unlink);
        const QJsonArray list{device("me", "Mac", "macos", {{"current", true}}),
                              device("a", "Ноутбук", "linux"), device("b", "Телефон", "android")};
        fake().on(Endpoints::devices, Reply::json(devicesJson(list, 5)));
        auto* v = m_f->show<DevicesView>(QSize(440, 840));
        QVERIFY(v);
        QTRY_VERIFY(v->parts().section);
        fake().on(Endpoints::devices, Reply::json(R"({"error":"Служба занята"})", 500));
        fake().on(Endpoints::deviceRemove, Reply::json(R"({"error":"Служба занята"})", 500));
        // Cleared after the good first load, so the counts below cover the failures alone.
        Announcer::shared().clear();
        // The second error has the same text as the first, so error() could not show that it has
        // arrived. The running count can.
        int failures = v->devices().failures();
        // When unlinking, each pass presses the button of another device. When reloading, the hwid
        // is not used and the loop simply loads twice.
        for (const char* hwid : {"a", "b"}) {
            if (unlink) {
                QuibGlassButton* button = nullptr;
                for (auto* b : v->parts().section->findChildren<QuibGlassButton*>())
                    if (b->property("hwid").toString() == QLatin1String(hwid))
                        button = b;
                QVERIFY(button);
                button->click();
                AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
            } else {
                v->devices().load();
            }
            ++failures;
            // The count must have gone up and the service must be quiet before the next press, or
            // the two failures could overlap.
            QTRY_VERIFY(v->devices().failures() == failures && m_f->service.settled());
        }
        const QString said = *v->devices().error();
        QCOMPARE(Announcer::shared().announced().count(said), 2);
        // Emitted by hand to cause a render without a new failure. The count must stay at 2, so
        // speaking has to depend on the failure count and not on the text being drawn.
        Q_EMIT v->devices().changed();
        QCOMPARE(Announcer::shared().announced().count(said), 2);
    }

    // Names from the service of any length and script never widen the screen: each row's
    // "Отвязать" stays inside the window and reachable, a name is shown whole or cut with
    // "…", and no control character reaches the screen.
    void oddNamesKeepEveryButtonReachable_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("300") << 300;
        QTest::newRow("440") << 440;
        QTest::newRow("900") << 900;
    }
    void oddNamesKeepEveryButtonReachable()
    {
        QFETCH(int, width);
        const QString rtl = QStringLiteral("جهاز العمل الخاص بي في المكتب الرئيسي للشركة");
        // Each hwid names its oddity: a long sentence that could break at spaces, 200 letters
        // without a break, right-to-left script, control characters, joined emoji and no name at
        // all.
        const QJsonArray list{
            device("me", QString(80, u'Ж'), "macos", {{"current", true}}),
            device("long", QStringLiteral("Ноутбук для работы и игр в командировках, дома и на даче!"),
                   "windows"),
            device("word", QString(200, u'w'), "linux"),
            device("rtl", rtl, "android"),
            device("ctl", QStringLiteral("Tab\tNew\nline\u0007bell\u202Eevil"), "ios"),
            device("emoji", QStringLiteral("📱 Телефон 👨‍👩‍👧"), "ios"),
            device("empty", QString(), QString())};
        fake().on(Endpoints::devices, Reply::json(devicesJson(list, 10)));
        auto* v = m_f->show<DevicesView>(QSize(width, 900));
        QVERIFY(v);
        QTRY_VERIFY(v->devices().body().has_value());
        QCoreApplication::processEvents();
        QWidget* window = m_f->window.get();
        const QRect inside = window->rect();
        // "me" is left out because the current device has no unlink button.
        for (const QString hwid : {"long", "word", "rtl", "ctl", "emoji", "empty"}) {
            QuibGlassButton* unlink = unlinkButton(v, hwid);
            QVERIFY2(unlink && unlink->isVisible(), qPrintable(hwid));
            const QRect box(unlink->mapTo(window, QPoint(0, 0)), unlink->size());
            QVERIFY2(inside.contains(box), qPrintable(hwid));
            // The button keeps its full natural width at each window size; when space runs short,
            // it is the name that gives way.
            QCOMPARE(unlink->width(), unlink->sizeHint().width());
        }
        for (auto* label : v->parts().section->findChildren<QuibTextLabel*>()) {
            if (!label->isVisibleTo(v))
                continue;
            const QString shown = label->text();
            // For a name that was cut, text() is the shortened version and fullText() the whole,
            // so this measures what is really drawn. Labels that wrap may be wider than one line.
            const bool fits = label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width();
            QVERIFY2(fits || label->wordWrap(), qPrintable(shown));
            const QRect box(label->mapTo(window, QPoint(0, 0)), label->size());
            QVERIFY2(inside.contains(box), qPrintable(shown));
            // U+202E, the right-to-left override, is in the format category and not among the
            // control characters, so it needs a test of its own.
            for (const QChar c : shown)
                QVERIFY2(c.category() != QChar::Other_Control && c != QChar(0x202E), qPrintable(shown));
        }
        // The long name is cut at its end, the question names the device whole.
        QStringList shownNames, wholeNames;
        for (auto* label : v->parts().section->findChildren<QuibTextLabel*>(QStringLiteral("name"))) {
            shownNames << label->text();
            // The cast relies on the object name "name" being given to ElidedLine widgets only,
            // within this section.
            wholeNames << static_cast<ElidedLine*>(label)->fullText();
        }
        QVERIFY(wholeNames.contains(QStringLiteral("Без названия")));
        // The tab and the line break turn into spaces, while the bell and the direction override
        // vanish without one, which is why "line", "bell" and "evil" run together.
        QVERIFY(wholeNames.contains(QStringLiteral("Tab New linebellevil")));
        // 200 letters are too wide even for the 900 window, so a cut name is expected at all three
        // widths.
        QVERIFY(std::any_of(shownNames.cbegin(), shownNames.cend(), [](const QString& n) {
            return n.startsWith(u'w') && n.endsWith(QChar(0x2026));
        }));
        unlinkButton(v, "word")->click();
        QCOMPARE(AskCenter::shared().current()->title,
                 QStringLiteral("Отвязать «%1»?").arg(QString(200, u'w')));
        AskCenter::shared().answer(std::nullopt);
        m_f->save(QStringLiteral("devices-odd-names-%1").arg(width));
    }

    // A load that ends after its screen has closed does not crash and changes nothing
    // shown: the screen opened next keeps its own list.
    void loadOutlivesTheScreen()
    {
        fake().on(Endpoints::devices,
                  Reply::held(Reply::json(devicesJson({device("old", "Старый", "windows")}, 5))));
        QVERIFY(m_f->show<DevicesView>());
        QTRY_COMPARE(fake().heldCount(), 1);
        // Destroys the first screen while its request is still unanswered at the service; the
        // reply released later has no screen to return to.
        m_f->window.reset();
        fake().on(Endpoints::devices, Reply::json(devicesJson({device("new", "Новый", "android")}, 5)));
        auto* v = m_f->show<DevicesView>();
        QVERIFY(v);
        QTRY_VERIFY(v->devices().body().has_value());
        // The old list is let go after the new one is shown. In this order a late reply taken for
        // the current one would put "old" in place of "new".
        fake().release();
        QTRY_COMPARE(fake().heldCount(), 0);
        // A held count of zero says only that the reply has left the service. The client must be
        // done with it too, or the checks below would pass too early.
        QVERIFY(m_f->service.drained());
        QCOMPARE(v->devices().body()->devices.size(), 1);
        QCOMPARE(v->devices().body()->devices.at(0).hwid, QStringLiteral("new"));
        QVERIFY(unlinkButton(v, "new"));
        QVERIFY(!unlinkButton(v, "old"));
    }

    void failedFirstLoad()
    {
        // Valid JSON, but without a limit: it is treated as a failed load and not shown as an
        // empty list.
        fake().on(Endpoints::devices, Reply::json(R"({"devices":[]})"));
        auto* v = m_f->show<DevicesView>();
        QVERIFY(v);
        QTRY_VERIFY(v->devices().error().has_value());
        QVERIFY(!v->devices().body());
        QVERIFY(!v->parts().progress->isVisible());
        QVERIFY(!v->parts().section);
    }

    void shownLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("prefix") << "https://quib.example/r/AB12"
                                << "quib.example/r/AB12";
        QTest::newRow("also inside") << "https://a.example/?next=https://b.example"
                                     << "a.example/?next=b.example";
        QTest::newRow("other scheme kept") << "http://quib.example/r"
                                           << "http://quib.example/r";
    }
    void shownLinks()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(InviteTexts::shownLink(url), shown);
    }

    void invitation()
    {
        // The empty reward and the plain http terms link must each leave their part out;
        // rewardAndTerms() holds the opposite case.
        fake().on(Endpoints::referral, Reply::json(referralJson({{"url", "https://quib.example/r/AB12"},
                                                                 {"code", "AB12"},
                                                                 {"invited", 1},
                                                                 {"activated", 21},
                                                                 {"reward", ""},
                                                                 {"terms", "http://quib.example/terms"}})));
        auto* v = m_f->show<InviteView>();
        QVERIFY(v);
        QTRY_VERIFY(v->invitation().ref().has_value());
        QVERIFY(v->parts().qr);
        QVERIFY(v->parts().share);
        QVERIFY(!v->parts().terms);
        QVERIFY(!v->parts().section->findChild<QWidget*>(QStringLiteral("reward")));
        QCOMPARE(v->parts().section->findChild<SettingsInfo*>(QStringLiteral("link"))->value(),
                 QStringLiteral("quib.example/r/AB12"));
        // 1 invited and 21 activated do not agree, and each is shown just as it was sent.
        QCOMPARE(v->parts().section->findChild<SettingsInfo*>(QStringLiteral("invited"))->value(),
                 QStringLiteral("1"));
        QCOMPARE(v->parts().section->findChild<SettingsInfo*>(QStringLiteral("activated"))->value(),
                 QStringLiteral("21"));
        QCOMPARE(InviteTexts::shareMessage(v->invitation().ref()->url),
                 QStringLiteral("Попробуй QUIB: https://quib.example/r/AB12"));

        // Copy twice: the full link each time, the feedback once.
        v->parts().copy->click();
        // Overwrites the clipboard between the clicks, so the check that follows proves that the
        // second click copied again.
        QGuiApplication::clipboard()->setText(QStringLiteral("other"));
        v->parts().copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://quib.example/r/AB12"));
        // Exactly one entry after two clicks: the second press copies but gives no further
        // feedback.
        QCOMPARE(Haptics::shared().requests(), (QList<Haptics::Kind>{Haptics::Kind::success}));
        QCOMPARE(v->parts().copy->text(), L(QStringLiteral("Скопировано")));
        m_f->save(QStringLiteral("invite"));

        // Sharing opens the app's own menu, inside the window; its first way copies the message.
        v->parts().share->click();
        QVERIFY(v->parts().shareMenu && v->parts().shareMenu->isVisible());
        // The menu's geometry is in screen coordinates, so the window's rectangle is mapped to the
        // screen before the two are compared.
        const QRect window(m_f->window->mapToGlobal(QPoint()), m_f->window->size());
        QVERIFY2(window.contains(v->parts().shareMenu->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(v->parts().shareMenu->x())
                                .arg(v->parts().shareMenu->y())
                                .arg(v->parts().shareMenu->width())
                                .arg(v->parts().shareMenu->height())));
        QCOMPARE(v->parts().shareMenu->rowRects().size(), 2);
        QVERIFY(QTest::qWaitForWindowExposed(v->parts().shareMenu));
        QVERIFY(v->parts().shareMenu->grab().save(
            QDir(testOutputDir()).filePath(QStringLiteral("invite-share.png"))));
        v->parts().shareMenu->choose(0);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Попробуй QUIB: https://quib.example/r/AB12"));
        // The pointer empties once the menu is gone, which need not happen inside choose(), hence
        // the wait.
        QTRY_VERIFY(!v->parts().shareMenu);

        v->invitation().shareByMail();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.at(0).scheme(), QStringLiteral("mailto"));
        // FullyDecoded undoes the percent encoding, so the Cyrillic text and the link inside it
        // can be compared as plain text.
        QCOMPARE(QUrlQuery(m_opened.at(0)).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QStringLiteral("Попробуй QUIB: https://quib.example/r/AB12"));
    }

    void rewardAndTerms()
    {
        // The url is no link, so sharing is not offered, while the copy button stays. The filled
        // reward and the https terms link bring in the parts that invitation() expects to be
        // missing.
        fake().on(Endpoints::referral,
                  Reply::json(referralJson(
                      {{"url", "not a link at all"},
                       {"code", "X"},
                       {"invited", 0},
                       {"activated", 0},
                       {"reward", "Месяц бесплатно за каждого друга, который оформит подписку на год"},
                       {"terms", "https://quib.example/terms"}})));
        auto* v = m_f->show<InviteView>();
        QVERIFY(v);
        QTRY_VERIFY(v->invitation().ref().has_value());
        QVERIFY(!v->parts().share);
        QVERIFY(v->parts().copy);
        QVERIFY(v->parts().section->findChild<QWidget*>(QStringLiteral("reward")));
        QVERIFY(v->parts().terms);
        v->parts().terms->click();
        // The whole list is compared, so one click must open exactly one address.
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://quib.example/terms"))}));
        m_f->save(QStringLiteral("invite-reward"));
    }

    // A failed first load, then a good one on the next showing: the block and the old error line.
    void errorStaysAfterAGoodReload()
    {
        fake().on(Endpoints::referral, Reply::json(R"({"error":"Служба занята"})", 500));
        auto* v = m_f->show<InviteView>();
        QVERIFY(v);
        QTRY_VERIFY(v->invitation().error().has_value());
        QVERIFY(!v->parts().progress->isVisible());
        QVERIFY(!v->parts().block);
        fake().on(
            Endpoints::referral,
            Reply::json(referralJson(
                {{"url", "https://quib.example/r/Q"}, {"code", "Q"}, {"invited", 2}, {"activated", 0}})));
        // Loading is tied to showing, so hiding and showing the same screen is enough to ask the
        // service again.
        v->hide();
        v->show();
        QTRY_VERIFY(v->invitation().ref().has_value());
        QVERIFY(v->parts().block);
        // The second load succeeded, so this can only be the first one's error: a good reply fills
        // the invitation without clearing it.
        QVERIFY(v->invitation().error().has_value());
        QVERIFY(v->parts().errorLine->isVisible());
    }
};

QUIB_TEST_MAIN(TestDevicesInvite)
#include "tst_devicesinvite.moc"

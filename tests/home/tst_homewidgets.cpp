// The home screen's parts on their own: the status pill's texts over virtual time, the
// server card, ping badges and the fastest groups, the post-quantum retry view, the
// special-mode quota and the speed panel's numbers.
#include "common/handclock.h"
#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/backdrop/logo.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtheme.h"
#include "design/controls/systemcolors.h"
#include "design/kit/pingbadge.h"
#include "design/motion/quibcover.h"
#include "design/motion/quibframeclock.h"
#include "design/motion/quibtransition.h"
#include "design/motion/revealslot.h"
#include "home/pingtop.h"
#include "home/pqtriesview.h"
#include "home/quotaline.h"
#include "home/servercard.h"
#include "home/speedpanel.h"
#include "home/statuspill.h"
#include "homefixture.h"
#include "own/ownstore.h"
#include "platform/bytes.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>

#include <functional>
#include <limits>

// Drives single home-screen widgets through the fixture's m_model and compares the texts, colours,
// sizes and repaints they produce. Most slots feed a phase or status into the model, build the
// widget on it, and then change the model to see that the widget follows. Slots with a _data
// partner run once per row, with the expected values held in the row. Time-dependent pill tests
// inject a clock that reads a local variable, so time moves when the test moves that variable, and
// refresh() or a new report makes the pill read it. State kept outside the model, such as the
// own-server list, is reset by the slot that changes it.
class TestHomeWidgets : public HomeTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Rows sit on both sides of the two steps, 8 s and 18 s after the search began. Before the
    // first step an automatic search shows a general text and a manual one the chosen country;
    // from 8 s on the two share their texts. The 60 s row shows that the last text stays.
    void pillSearchTextsOverTime_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        const std::optional<QString> automatic;
        const std::optional<QString> germany = QStringLiteral("country:DE");
        QTest::newRow("automatic, start") << automatic << qint64(0) << "Ищу сервер…";
        QTest::newRow("automatic, 7.9 s") << automatic << qint64(7900) << "Ищу сервер…";
        QTest::newRow("automatic, 8.0 s") << automatic << qint64(8000) << "Подключение чуть дольше обычного…";
        QTest::newRow("manual, 7.999 s") << germany << qint64(7999) << "Германия";
        QTest::newRow("manual, 8.0 s") << germany << qint64(8000) << "Подключение чуть дольше обычного…";
        QTest::newRow("manual, 17.9 s") << germany << qint64(17900) << "Подключение чуть дольше обычного…";
        QTest::newRow("manual, 18.0 s") << germany << qint64(18000) << "Пробую другой способ подключения…";
        QTest::newRow("automatic, 60 s") << automatic << qint64(60000) << "Пробую другой способ подключения…";
    }
    void pillSearchTextsOverTime()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        // The selection goes in before the phase, because the first text of a search depends on
        // it.
        m_model->selectQuietly(selected);
        Phases::off(*m_model);
        QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        StatusPill pill(*m_model);
        // The lambda holds now by reference, so later assignments to now are what the pill reads
        // as the current time.
        pill.setClock([&now] { return now; });
        pill.show();
        // The jump is longer than both steps: if the pill counted from its creation, the row with
        // 0 ms would already be at 100 s and show the 18 s text.
        now = now.addSecs(100); // time spent off does not count
        Phases::searching(*m_model);
        QVERIFY(pill.ticking());
        now = now.addMSecs(ms);
        // Moving now wakes nothing by itself; refresh() makes the pill read the clock at once
        // instead of waiting for a real tick.
        pill.refresh();
        QCOMPARE(pill.shownText(), text);
        QCOMPARE(pill.shownOpacity(), 1.0);
        // A new search starts its steps from zero.
        Phases::off(*m_model);
        // Leaving the search must stop the tick as well, otherwise an idle pill would keep waking
        // up.
        QVERIFY(!pill.ticking());
        Phases::searching(*m_model);
        // now has not moved back: in the 60 s row a start time left from the first search would
        // give the 18 s text here.
        QCOMPARE(pill.shownText(), selected ? QStringLiteral("Германия") : QStringLiteral("Ищу сервер…"));
    }

    // One pill is taken through successive phases: it is transparent before the first status and
    // again while stopping, and opaque in the idle and connected phases between them.
    void pillVisibilityAndLine()
    {
        QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        StatusPill pill(*m_model);
        pill.setClock([&now] { return now; });
        QCOMPARE(pill.shownOpacity(), 0.0); // no status yet
        Phases::off(*m_model);
        QCOMPARE(pill.shownOpacity(), 1.0);
        QCOMPARE(pill.shownText(), QStringLiteral("Нажмите, чтобы защитить трафик"));
        // From 11:58:55 to the clock's 12:00:00 is 65 s, which reads 1:05.
        Phases::on(*m_model, QJsonObject{{"since", "2026-03-01T11:58:55Z"}});
        QCOMPARE(pill.shownText(), QStringLiteral("Германия 1:05"));
        // The report still carries since, yet a switching connection shows a spinner at the end of
        // the line and gives the content no start time to count from.
        Phases::on(*m_model, QJsonObject{{"state", "switching"}, {"since", "2026-03-01T11:58:55Z"}});
        QVERIFY(pill.content().trailingSpinner);
        QVERIFY(!pill.content().timerFrom);
        Phases::stopping(*m_model);
        QCOMPARE(pill.shownOpacity(), 0.0);
    }

    // The clock's digits turn with the status reports, so a report's frame carries them,
    // and each second lasts a second: the tick comes just after the next turnover.
    void pillClockTurnsWithTheReports()
    {
        const QString since = QStringLiteral("2026-03-01T11:58:55Z");
        QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        StatusPill pill(*m_model);
        pill.setClock([&now] { return now; });
        pill.show();
        // Sends a connected report with a new ping and an unchanged start time, so whatever moves
        // in the digits comes from the moment the report arrives.
        const auto report = [&](qint64 pingMs) {
            Phases::on(*m_model, QJsonObject{{"since", since}, {"pingMs", pingMs}});
        };
        // Steps the clock and refreshes without a report, as a plain timer tick would.
        const auto tickAt = [&](qint64 msLater) {
            now = now.addMSecs(msLater);
            pill.refresh();
            return pill.shownText();
        };
        now = now.addMSecs(400); // 65.4 s connected
        // The report comes 400 ms into a second, so the digits now turn at x.4 s. The text counts
        // whole seconds since that phase: 65.4 - 0.4 = 65, or 1:05.
        report(30);
        QCOMPARE(pill.shownText(), QStringLiteral("Германия 1:05"));
        QCOMPARE(pill.turnPhase(), qint64(400));
        QVERIFY(pill.ticking());
        // The next turnover is a full 1000 ms away, and the tick is set slightly past it, by at
        // most 50 ms. A tick landing before the turnover would redraw the old digits.
        QVERIFY2(pill.msToTick() > 1000 && pill.msToTick() <= 1050,
                 qPrintable(QString::number(pill.msToTick())));
        // At 66.399 s the count less the phase is 65.999, still 1:05; one millisecond later it is
        // 66.0 and the digits turn.
        QCOMPARE(tickAt(999), QStringLiteral("Германия 1:05"));
        QCOMPARE(tickAt(1), QStringLiteral("Германия 1:06"));
        QVERIFY2(pill.msToTick() > 1000 && pill.msToTick() <= 1050,
                 qPrintable(QString::number(pill.msToTick())));
        // A report just after the next turnover keeps the phase and draws the turnover.
        now = now.addMSecs(1020); // 67.42 s
        // 67.42 s is 20 ms past the turnover at 67.4 s, near enough for the phase to stay at 400.
        // The next turnover, at 68.4 s, is 980 ms away, hence the lower range for the tick below.
        report(40);
        QCOMPARE(pill.shownText(), QStringLiteral("Германия 1:07"));
        QCOMPARE(pill.turnPhase(), qint64(400));
        QVERIFY2(pill.msToTick() > 950 && pill.msToTick() <= 1030,
                 qPrintable(QString::number(pill.msToTick())));
        // One in mid-second moves the turnover to itself; the digits do not jump.
        now = now.addMSecs(480); // 67.9 s
        // At 67.9 s the report is half a second past the turnover, so the phase becomes 900. The
        // text stays because 67.9 - 0.9 is still 67; the next turnover moves from 68.4 s to 68.9
        // s.
        report(50);
        QCOMPARE(pill.shownText(), QStringLiteral("Германия 1:07"));
        QCOMPARE(pill.turnPhase(), qint64(900));
        QCOMPARE(tickAt(999), QStringLiteral("Германия 1:07"));
        QCOMPARE(tickAt(1), QStringLiteral("Германия 1:08"));
        // A new clock starts from whole seconds again.
        pill.setClock([&now] { return now; });
        // At 68.9 s both phases, 900 and 0, give 68 whole seconds, so dropping the phase does not
        // change the text.
        QCOMPARE(pill.turnPhase(), qint64(0));
        QCOMPARE(pill.shownText(), QStringLiteral("Германия 1:08"));
    }

    // Manual rows select France while the connected phase reports Germany. The off and searching
    // rows therefore show the selection, and the "on" row shows that the country in use replaces
    // it in the title.
    void cardTitleAndSubtitle_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("off auto") << "off" << false << "Автоматически"
                                  << "Самый быстрый сервер";
        QTest::newRow("off manual") << "off" << true << "Франция"
                                    << "Выбран вручную";
        QTest::newRow("searching auto") << "searching" << false << "Автоматически"
                                        << "Ищу самый быстрый…";
        QTest::newRow("searching manual") << "searching" << true << "Франция"
                                          << "Подключаюсь…";
        QTest::newRow("connecting") << "connecting" << false << "Германия"
                                    << "Подключаюсь…";
        QTest::newRow("on") << "on" << true << "Германия"
                            << "Сменить страну";
        QTest::newRow("improving") << "improving" << false << "Германия"
                                   << "Связь нестабильна, подбираю сервер получше…";
        QTest::newRow("stopping") << "stopping" << false << "Автоматически"
                                  << "Отключаюсь…";
    }
    void cardTitleAndSubtitle()
    {
        QFETCH(QString, phase);
        QFETCH(bool, manual);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // Automatic rows leave the selection untouched, which gives the title for no choice at
        // all.
        if (manual)
            m_model->selectQuietly(QStringLiteral("country:FR"));
        Phases::apply(*m_model, phase);
        ServerCard card(*m_model);
        QCOMPARE(card.title(), title);
        QCOMPARE(card.subtitle(), subtitle);
        // A flag belongs to a named country: it has to be empty for the automatic title and
        // present for the others.
        QCOMPARE(card.flag().isEmpty(), title == u"Автоматически");
    }

    // Connected to an own server, the service reports its id: the card and the status
    // line name the server once the own-server list holds it, and follow the list.
    void ownServerReadsByName_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("pill");
        // Until the list holds the server, the raw id stands in for the name in both widgets, so
        // the line is not left blank.
        QTest::newRow("not listed yet") << ""
                                        << "own:42"
                                        << "own:42 1:05";
        QTest::newRow("plain name") << "Офис"
                                    << "Офис"
                                    << "Офис 1:05";
        // The two widgets treat a leading flag differently: the card's title keeps it, while the
        // pill drops it along with the space after it.
        QTest::newRow("name with a flag") << "🇳🇱 Дом"
                                          << "🇳🇱 Дом"
                                          << "Дом 1:05";
    }
    void ownServerReadsByName()
    {
        QFETCH(QString, listed);
        QFETCH(QString, card);
        QFETCH(QString, pill);
        // The store is shared by the whole process, so a list left by an earlier row would name
        // the server too soon. The last lines of the slot empty it again for the same reason.
        OwnStore::shared().setServers({});
        QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        Phases::on(*m_model, QJsonObject{{"profile", "own:42"}, {"since", "2026-03-01T11:58:55Z"}});
        // Both widgets are built before the list is filled, so the name can reach them only
        // through the store's change, not through their construction.
        ServerCard serverCard(*m_model);
        StatusPill statusPill(*m_model);
        statusPill.setClock([&now] { return now; });
        statusPill.resize(400, 40);
        QCOMPARE(statusPill.drawnTitle(), QStringLiteral("own:42"));
        if (!listed.isEmpty()) {
            // Another server with id 7 comes first, so taking the first entry instead of matching
            // id 42 would show the wrong name.
            OwnStore::shared().setServers({OwnServer{7, QStringLiteral("Другой"), {}, {}, {}, {}, {}, {}},
                                           OwnServer{42, listed, {}, {}, {}, {}, {}, {}}});
        }
        QCOMPARE(serverCard.title(), card);
        QCOMPARE(statusPill.shownText(), pill);
        // Five characters are the space and "1:05"; without them the expected line is the title
        // alone.
        QCOMPARE(statusPill.drawnTitle(), pill.chopped(5));
        // The spoken text must not read out the raw id once a name is known; the row without a
        // name is exempt.
        QVERIFY(!serverCard.accessibleText().contains(QStringLiteral("own:")) || listed.isEmpty());
        OwnStore::shared().setServers({});
        // Emptying the list brings the id back, so a removed server's name is not kept in the
        // pill.
        QCOMPARE(statusPill.shownText(), QStringLiteral("own:42 1:05"));
    }

    // The badge is a pair: the ping result and whether it is live. The second part picks the
    // colour thresholds, so a wrong flag would mislead: 130 ms is red as a live ping but yellow as
    // a probe.
    void cardBadgeLiveOrProbe()
    {
        m_model->setProfiles({profileNamed(QStringLiteral("🇩🇪 Берлин"))});
        ServerCard card(*m_model);
        Phases::off(*m_model);
        QVERIFY(!card.badge()); // automatic, nothing shown
        Phases::on(*m_model, QJsonObject{{"pingMs", 130}});
        QVERIFY(card.badge());
        QCOMPARE(card.badge()->first.rtt, qint64(130));
        QVERIFY(card.badge()->second);
        // The service reports no ping: the last test's result, with the probe thresholds.
        m_model->setProbe(
            {{QStringLiteral("🇩🇪 Берлин"), probeResult(95, std::nullopt, QStringLiteral("🇩🇪 Берлин"))}});
        // A ping of 0 means there is no measurement, so the card falls back to the stored probe of
        // 95 ms and marks it as not live.
        Phases::on(*m_model, QJsonObject{{"pingMs", 0}});
        QCOMPARE(card.badge()->first.rtt, qint64(95));
        QVERIFY(!card.badge()->second);
    }

    // Beside the ping badge the long subtitle takes a second line instead of being cut;
    // where it fits, the card keeps its one-line height.
    void cardSubtitleWrapsBesideTheBadge()
    {
        ServerCard card(*m_model);
        Phases::on(*m_model, QJsonObject{{"pingMs", 130}});
        // The one-line reference is taken at the narrow width with the ping badge present, so a
        // later difference in height comes from the subtitle.
        const int oneLine = card.heightForWidth(408);
        QVERIFY(card.hasHeightForWidth());
        Phases::apply(*m_model, QStringLiteral("improving"));
        // The degraded state is sent again together with a ping, because the badge's width is what
        // leaves the long subtitle too little room.
        Phases::on(*m_model, QJsonObject{{"state", "degraded"}, {"pingMs", 130}});
        QVERIFY(card.badge());
        const int wide = card.heightForWidth(900);
        const int narrow = card.heightForWidth(408); // the card in a 440-px window
        QCOMPARE(wide, oneLine);
        // Padding 16 twice, the title, 3 pt, and two subtitle lines.
        const double line = QFontMetricsF(QuibFont::subheadline()).height();
        // 32 is the top and bottom padding together. The check below allows half a line above this
        // sum, so a third subtitle line would fail it.
        const double twoLines = 32 + QFontMetricsF(QuibFont::headline()).height() + 3 + 2 * line;
        QVERIFY2(narrow > oneLine && narrow >= qFloor(twoLines) && narrow <= qCeil(twoLines + line / 2),
                 qPrintable(QStringLiteral("%1 vs %2, two lines %3").arg(narrow).arg(oneLine).arg(twoLines)));
        card.resize(408, narrow);
        savePng(card, QStringLiteral("servercard-improving"));
    }

    // The toolbar mark casts its brand glow past its own frame.
    void logoGlowsBeyondItsFrame()
    {
        QWidget bar;
        bar.setAutoFillBackground(true);
        QPalette black = bar.palette();
        // On black, light found outside the logo's shape can come only from its glow.
        black.setColor(QPalette::Window, Qt::black);
        bar.setPalette(black);
        bar.resize(120, 100);
        auto* logo = new Logo(30, &bar);
        logo->move(40, 35);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(logo->glow() && logo->glow()->isVisible());
        savePng(bar, QStringLiteral("toolbar-logo"));
        const QImage picture = bar.grab().toImage();
        const QColor brand = QuibTheme::shared().palette().brand;
        // The drawn shape's edges along the lines through its middle; the glow lies just past them.
        const QPoint centre = logo->geometry().center();
        // Grey above 90 counts as the drawn shape. The dimmer glow should fall below that, so the
        // walks from the middle stop at the shape's edge rather than at the end of the glow.
        const auto solid = [&](int x, int y) { return qGray(picture.pixel(x, y)) > 90; };
        int left = centre.x(), right = centre.x(), top = centre.y(), bottom = centre.y();
        while (left > 0 && solid(left - 1, centre.y()))
            --left;
        while (right < picture.width() - 1 && solid(right + 1, centre.y()))
            ++right;
        while (top > 0 && solid(centre.x(), top - 1))
            --top;
        while (bottom < picture.height() - 1 && solid(centre.x(), bottom + 1))
            ++bottom;
        // (The shield's top and tip are points: little glow gathers there.)
        QVERIFY(top < centre.y() && bottom > centre.y());
        // The samples lie three pixels outside the left and right edges, at the height of the
        // logo's middle.
        const QList<QPoint> outside{{left - 3, centre.y()}, {right + 3, centre.y()}};
        for (const QPoint& at : outside) {
            const QColor c = picture.pixelColor(at);
            // Tinted towards the brand colour, well above the black behind it.
            QVERIFY2(c.green() + c.red() + c.blue() > 30 &&
                         (c.green() > c.red()) == (brand.green() > brand.red()),
                     qPrintable(QStringLiteral("%1,%2: %3").arg(at.x()).arg(at.y()).arg(c.name())));
        }
    }

    // Live pings change colour at 60 and 120 ms, probes at 90 and 200 ms, with rows on each side
    // of these limits. The slowest live ping is red, while the slowest probe is orange. An error,
    // a zero or a missing time is red whatever the thresholds say: the first row has a quick 30 ms
    // and still fails.
    void badgeColour_data()
    {
        QTest::addColumn<ProbeResult>("r");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QColor>("colour");
        const QuibPalette& p = QuibPalette::night();
        const QColor red = SystemColors::red(), yellow = SystemColors::yellow();
        QTest::newRow("error with rtt") << probeResult(30, QStringLiteral("timeout")) << false << red;
        QTest::newRow("rtt 0") << probeResult(0) << true << red;
        QTest::newRow("no rtt") << probeResult(std::nullopt) << false << red;
        QTest::newRow("live 59") << probeResult(59) << true << p.brand;
        QTest::newRow("live 60") << probeResult(60) << true << yellow;
        QTest::newRow("live 119") << probeResult(119) << true << yellow;
        QTest::newRow("live 120") << probeResult(120) << true << red;
        QTest::newRow("live 500") << probeResult(500) << true << red;
        QTest::newRow("probe 89") << probeResult(89) << false << p.brand;
        QTest::newRow("probe 90") << probeResult(90) << false << yellow;
        QTest::newRow("probe 120") << probeResult(120) << false << yellow;
        QTest::newRow("probe 199") << probeResult(199) << false << yellow;
        QTest::newRow("probe 200") << probeResult(200) << false << p.orange;
    }
    void badgeColour()
    {
        QFETCH(ProbeResult, r);
        QFETCH(bool, live);
        QFETCH(QColor, colour);
        // The night palette is passed in to match the one the rows took their colours from, so the
        // theme in use has no effect.
        QCOMPARE(PingBadge::color(r, live, QuibPalette::night()), colour);
        // A failed result shows the no-connection text even if it carries a time; reading rtt is
        // left to results that did not fail, because it may hold no value.
        QCOMPARE(PingBadge::text(r),
                 r.failed() ? QStringLiteral("нет связи") : QString::number(*r.rtt) + " мс");
    }

    void fastestGroups()
    {
        // Two German servers, one French, one Dutch that failed, one unmeasured Finnish.
        m_model->setProfiles({profileNamed("🇩🇪 Берлин"), profileNamed("🇫🇷 Париж"),
                              profileNamed("🇩🇪 Франкфурт"), profileNamed("🇳🇱 Амстердам"),
                              profileNamed("🇫🇮 Хельсинки"), profileNamed("🇪🇸 Мадрид")});
        m_model->setProbe({{"🇩🇪 Берлин", probeResult(40)},
                           {"🇩🇪 Франкфурт", probeResult(25)},
                           {"🇫🇷 Париж", probeResult(25)},
                           {"🇳🇱 Амстердам", probeResult(std::nullopt, QStringLiteral("timeout"))},
                           {"🇪🇸 Мадрид", probeResult(70)}});
        PingTop top(*m_model);
        // Servers are grouped by country and a group takes its quickest answer: Germany has 40 and
        // 25 and counts as 25. The failed Dutch and the unmeasured Finnish groups are left out,
        // which leaves three.
        const QList<PingTop::Item> best = top.best();
        QCOMPARE(best.size(), 3);
        // Equal pings keep the list's group order: Germany came first.
        QCOMPARE(best[0].id, QStringLiteral("country:DE"));
        QCOMPARE(best[0].r.rtt, qint64(25));
        QCOMPARE(best[1].id, QStringLiteral("country:FR"));
        QCOMPARE(best[2].id, QStringLiteral("country:ES"));
        // The count is of servers, not groups: five were measured and four answered. The Finnish
        // one has no result, so it is in neither number.
        QCOMPARE(top.countText(), QStringLiteral("отвечают 4 из 5"));
        QVERIFY(top.present());
        // The index refers to the ordered list above, so 1 is France, and choosing it writes the
        // country's id to the model as the selection.
        top.choose(1);
        QCOMPARE(m_model->selected(), std::optional<QString>(QStringLiteral("country:FR")));
        m_model->setProbing(true);
        // While a new test runs, the block hides even though the old results are still in the
        // model.
        QVERIFY(!top.present());
    }

    void pqRetryView_data()
    {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<int>("shows");
        QTest::addColumn<QString>("text");
        const int nothing = int(PQTriesView::Shows::nothing), line = int(PQTriesView::Shows::line),
                  card = int(PQTriesView::Shows::card);
        const QJsonObject base{{"state", "connecting"}, {"pqMode", true}};
        // Lays the row's fields over the base status. A key present in both takes the row's value,
        // which is how the "connected" row replaces the connecting state.
        const auto with = [&](QJsonObject extra) {
            QJsonObject o = base;
            for (auto it = extra.begin(); it != extra.end(); ++it)
                o.insert(it.key(), it.value());
            return o;
        };
        QTest::newRow("no failure yet") << base << nothing << "";
        // The text names the attempt now under way, not the failures so far: after 1 failure it
        // says 2 of 5. The loop stops at 4 because the fifth failure uses up the tries and brings
        // the card.
        for (int n = 1; n <= 4; ++n)
            QTest::addRow("fail %d of 5", n)
                << with({{"pqFails", n}}) << line
                << QStringLiteral("Квантовая защита не включилась. Пробую ещё раз (%1 из 5)…").arg(n + 1);
        QTest::newRow("fail 5 of 5") << with({{"pqFails", 5}}) << card
                                     << "Квантовая защита не включилась: 5 из 5 попыток";
        // These rows pass their own number of tries; the rows without pqTries count to 5.
        QTest::newRow("fail 3 of 3") << with({{"pqFails", 3}, {"pqTries", 3}}) << card
                                     << "Квантовая защита не включилась: 3 из 3 попыток";
        // With zero tries allowed the card appears without a single failure, and its title says
        // unavailable rather than "0 of 0".
        QTest::newRow("no tries at all")
            << with({{"pqTries", 0}}) << card << "Квантовая защита сейчас недоступна";
        QTest::newRow("connected") << with({{"state", "connected"}, {"pqFails", 5}}) << nothing << "";
        // Five failures alone show nothing: the view also needs pqMode, which this status leaves
        // out.
        QTest::newRow("pq mode off") << QJsonObject{{"state", "connecting"}, {"pqFails", 5}} << nothing << "";
    }
    void pqRetryView()
    {
        QFETCH(QJsonObject, status);
        QFETCH(int, shows);
        QFETCH(QString, text);
        m_model->feed(status);
        PQTriesView view(*m_model);
        QCOMPARE(int(view.shows()), shows);
        if (shows == int(PQTriesView::Shows::line))
            QCOMPARE(view.lineText(), text);
        if (shows == int(PQTriesView::Shows::card)) {
            QCOMPARE(view.cardTitle(), text);
            QVERIFY(view.fallbackButton()->isEnabled());
            // The fallback button has to follow the model while the card is open, so that a second
            // request cannot start during a busy one.
            m_model->setBusy(true);
            QVERIFY(!view.fallbackButton()->isEnabled());
        }
    }

    // A quota is low when less than a tenth of it is left: 100 of 1000 is not low, 99 is. The
    // amount left stops at zero when more was used than allowed.
    void quotaLine_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("exhausted");
        QTest::addColumn<bool>("low");
        QTest::addColumn<QString>("amount");
        QTest::newRow("100 of 1000 left")
            << qint64(900) << qint64(1000) << false << false << "Осталось 100 Б из 1000 Б";
        QTest::newRow("99 of 1000 left")
            << qint64(901) << qint64(1000) << false << true << "Осталось 99 Б из 1000 Б";
        QTest::newRow("overused") << qint64(20) << qint64(10) << false << true << "Осталось 0 Б из 10 Б";
        // Nothing is left, yet this is not low: a tenth of 9 in whole bytes is 0, and 0 is not
        // below 0. The 10-byte row above has a tenth of 1, so it is low.
        QTest::newRow("tiny quota") << qint64(9) << qint64(9) << false << false << "Осталось 0 Б из 9 Б";
        // The exhausted flag outweighs the counts, which here would say that the whole quota is
        // left.
        QTest::newRow("exhausted") << qint64(0) << qint64(1000) << true << true << "Лимит исчерпан";
        // Counts straight from the service: the difference saturates, never overflows.
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        constexpr qint64 least = std::numeric_limits<qint64>::min();
        // The exact difference is 18 * 10^18, above the largest qint64 of about 9.22 * 10^18. It
        // is held at that maximum, 2^63 - 1, which reads as 2^33 = 8589934592 GB; a wrapped
        // difference would be negative.
        QTest::newRow("used far below zero") << qint64(-9000000000000000000) << qint64(9000000000000000000)
                                             << false << false << "Осталось 8589934592 ГБ из 8185452 ТБ";
        QTest::newRow("used at the lowest")
            << least << qint64(1) << false << false << "Осталось 8589934592 ГБ из 1 Б";
        // Here the difference would fall below the smallest qint64. The amount left and the
        // negative limit both read as 0.
        QTest::newRow("limit at the lowest") << most << least << false << false << "Осталось 0 Б из 0 Б";
        QTest::newRow("both at the top") << most << most << false << true << "Осталось 0 Б из 8388608 ТБ";
    }
    void quotaLine()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, limit);
        QFETCH(bool, exhausted);
        QFETCH(bool, low);
        QFETCH(QString, amount);
        SpecialQuota q;
        q.usedBytes = used;
        q.limitBytes = limit;
        if (exhausted)
            q.exhausted = true;
        QCOMPARE(QuotaLine::low(q), low);
        QuotaLine line(q);
        // The text joins numbers and units with no-break spaces; they become plain ones so that
        // the rows can be written with ordinary spaces.
        QCOMPARE(line.amountText().replace(QChar(0xA0), ' '), amount);
        // Holds for the overused and saturated rows too, so a bar drawn from the fraction cannot
        // run past its full length.
        QVERIFY(QuotaLine::fraction(q) <= 1.0);
    }

    void quotaRenewalAndBytesLeft()
    {
        SpecialQuota q;
        // A renewal time is accepted with or without fractions of a second. A bare date or a
        // missing value gives an empty text, so no half-known renewal is shown.
        q.resetsAt = QStringLiteral("2026-05-05T12:00:00Z");
        QVERIFY(QuotaLine::date(q, false).contains(QStringLiteral("5")));
        q.resetsAt = QStringLiteral("2026-05-05T12:00:00.250Z");
        QVERIFY(!QuotaLine::date(q, true).isEmpty());
        q.resetsAt = QStringLiteral("2026-05-05");
        QVERIFY(QuotaLine::date(q, false).isEmpty());
        q.resetsAt.reset();
        QVERIFY(QuotaLine::date(q, false).isEmpty());

        const QString nb(QChar(0xA0));
        // One byte below 1 GB the text is the same as from bytes(); the form with tenths starts at
        // exactly 1073741824. The second argument switches the decimal mark and the unit to
        // English.
        QCOMPARE(bytesLeft(1073741823, false), bytes(1073741823, false));
        QCOMPARE(bytesLeft(1073741824, false), "1" + nb + "ГБ");
        QCOMPARE(bytesLeft(1181116006, false), "1,1" + nb + "ГБ");
        QCOMPARE(bytesLeft(1181116006, true), "1.1" + nb + "GB");
        QCOMPARE(bytesLeft(qint64(1073741824) * 2 - 1, false), "1,9" + nb + "ГБ"); // tenths round down
    }

    void speedChart()
    {
        // The chart has a fixed 40 points. Without samples they are all zero, and the top stays at
        // 65536 so that the scale does not collapse to zero.
        const QList<double> empty = SpeedPanel::chartPoints({});
        QCOMPARE(empty, QList<double>(40, 0.0));
        QCOMPARE(SpeedPanel::chartTop(empty), 65536.0);

        QList<double> ten;
        for (int i = 1; i <= 10; ++i)
            ten << i * 1000.0;
        const QList<double> points = SpeedPanel::chartPoints(ten);
        QCOMPARE(points.size(), 40);
        // Missing samples are filled with zeros on the left, so the newest value stays at the
        // right edge.
        QCOMPARE(points.mid(0, 30), QList<double>(30, 0.0));
        QCOMPARE(points.last(), 10000.0);

        QList<double> many;
        for (int i = 0; i < 50; ++i)
            many << double(i);
        // From 50 samples, 0 to 49, the oldest ten are dropped, and the first point is 10.
        QCOMPARE(SpeedPanel::chartPoints(many).first(), 10.0);
        QCOMPARE(SpeedPanel::chartPoints(many).last(), 49.0);

        // The top leaves 15 % above the peak: 100000 gives 115000. For 50000 that would be 57500,
        // below the minimum, so 65536 applies.
        QCOMPARE(SpeedPanel::chartTop(QList<double>{100000}), 115000.0);
        QCOMPARE(SpeedPanel::chartTop(QList<double>{50000}), 65536.0);
        // The fraction is cut, not rounded; rounding would print 1024 B/s, a value that belongs to
        // the next unit.
        QCOMPARE(SpeedPanel::rateText(1023.9, false), QStringLiteral("1023") + QChar(0xA0) + "Б/с");
        QCOMPARE(SpeedPanel::rateText(1.5 * 1024 * 1024, true), QStringLiteral("1.5") + QChar(0xA0) + "MB/s");
    }

    // A poll repeats the same numbers while the tunnel idles: only a change the panel
    // shows (a rate, the chart, the shield) may cost a repaint.
    void speedPanelRepaintsOnlyWhatChanged()
    {
        m_model->setDownRate(2048);
        m_model->setDownHistory({1024, 2048});
        SpeedPanel panel(*m_model);
        panel.resize(360, panel.sizeHint().height());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Showing the panel leaves layout and paint events waiting. They are run off before the
        // counter is attached, or the first change would be charged for them.
        runPostedWork();
        PaintCounter paints(&panel);
        // Resets the count, makes the change and runs the posted work, since update() only
        // schedules a paint and the count would otherwise be read too early.
        const auto paintsAfter = [&](const std::function<void()>& change) {
            paints.count = 0;
            change();
            runPostedWork();
            return paints.count;
        };
        QCOMPARE(paintsAfter([&] { m_model->setDownRate(2048.4); }), 0); // the same text
        QCOMPARE(paintsAfter([&] { Q_EMIT m_model->statusChanged(); }), 0);
        // A longer history that still shows the same 40 points.
        QCOMPARE(paintsAfter([&] { m_model->setDownHistory({0, 1024, 2048}); }), 0);
        QVERIFY(paintsAfter([&] { m_model->setDownRate(4096); }) > 0);
        QVERIFY(paintsAfter([&] { m_model->setUpRate(100); }) > 0);
        QVERIFY(paintsAfter([&] { m_model->setDownHistory({1024, 2048, 4096}); }) > 0);
        QVERIFY(paintsAfter([&] { m_model->feed({{"killSwitch", true}}); }) > 0);

        // New figures and a new chart leave the titles' row alone; a down figure wide
        // enough to move the up column, or the shield coming or going, repaints it all.
        struct Regions : QObject
        {
            QRegion painted;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent*>(e)->region();
                return false;
            }
        } regions;
        panel.installEventFilter(&regions);
        const auto paintedBy = [&](const std::function<void()>& change) {
            regions.painted = QRegion();
            change();
            runPostedWork();
            return regions.painted.boundingRect();
        };
        // The lower end of the titles' row: 16 above it and the height of one caption line. The
        // check allows one pixel for rounding.
        const int titlesEnd = 16 + QFontMetrics(QuibFont::caption(QFont::Medium)).height();
        const QRect figures = paintedBy([&] {
            m_model->setDownRate(8192);
            m_model->setDownHistory({1024, 2048, 8192});
        });
        QVERIFY2(figures.top() >= titlesEnd - 1, qPrintable(QString::number(figures.top())));
        // The painted area has to reach the panel's last pixel row, since the chart changed
        // together with the figure.
        QCOMPARE(figures.bottom(), panel.height() - 1);
        // The wide figure pushes the up column aside, so its title moves as well and a partial
        // repaint would leave the old one behind.
        QCOMPARE(paintedBy([&] { m_model->setDownRate(987654321.0); }), panel.rect());
        QCOMPARE(paintedBy([&] { m_model->feed({{"killSwitch", false}}); }), panel.rect());
    }

    // A block that is out takes no room, so nothing measures it (measuring loads the fonts
    // of its texts); it is measured and placed as it comes in.
    void slotOutMeasuresNothing()
    {
        // Counts the calls that measure it. The counter is mutable because Qt's size functions are
        // const.
        struct Block : QWidget
        {
            mutable int measured = 0;
            QSize sizeHint() const override { return ++measured, QSize(120, 40); }
            bool hasHeightForWidth() const override { return true; }
            int heightForWidth(int) const override { return ++measured, 40; }
        };
        auto* block = new Block;
        QWidget column;
        auto* box = new QVBoxLayout(&column);
        box->setContentsMargins(0, 0, 0, 0);
        // The slot starts out, and showing the column runs a full layout pass, which is the moment
        // an unneeded measurement would happen.
        auto* slot = new RevealSlot(block, false);
        slot->setGaps(8, 0);
        box->addWidget(slot);
        box->addStretch(1);
        column.resize(300, 400);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        runPostedWork();
        QCOMPARE(slot->heightForWidth(300), 0);
        QCOMPARE(block->measured, 0);

        slot->setShownNow(true);
        // Showing the slot only marks the layout as stale; activate() applies it now, so the sizes
        // below are the new ones.
        box->activate();
        QVERIFY(block->measured > 0);
        // The height is the gap of 8 above plus the block's 40. The block therefore starts at y =
        // 8 and takes the column's full width of 300.
        QCOMPARE(slot->height(), 48);
        QCOMPARE(block->mapTo(&column, QPoint()), QPoint(0, 8));
        QCOMPARE(block->size(), QSize(300, 40));
    }

    // Under a cover (the launch splash) a block comes and goes at once, room and all.
    void slotUnderCoverMovesAtOnce_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::newRow("covered") << true;
        QTest::newRow("uncovered") << false;
    }
    void slotUnderCoverMovesAtOnce()
    {
        QFETCH(bool, covered);
        HandClock hand;
        QWidget column;
        // The cover is set on the parent column, before the slot is shown in it, so the slot has
        // to find it through its ancestors.
        QuibCover::set(&column, [covered] { return covered; });
        auto* box = new QVBoxLayout(&column);
        auto* slot = new RevealSlot(new QLabel(QStringLiteral("Блок")), false);
        box->addWidget(slot);
        column.resize(300, 200);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        slot->setShown(true, QuibTransition::enterExit(false, true), QuibTiming::spring(0.4, 1.0));
        // Each comparison works both ways: under the cover the slot has full room, no lift and no
        // running animation right away, while without it all three are still to come.
        QCOMPARE(slot->room() == 1.0, covered);
        QCOMPARE(slot->lift() == QuibLift::identity(), covered);
        QCOMPARE(QuibFrameClock::shared().activeCount() > 0, !covered);
        // Steps the frame clock by hand for at most 120 frames, or 2 s, so a spring that does not
        // settle ends in a failed check instead of a hang. Under the cover nothing is active and
        // the loop does not run.
        for (int i = 0; i < 120 && QuibFrameClock::shared().activeCount() > 0; ++i)
            QuibFrameClock::shared().advance(1.0 / 60.0);
        QCOMPARE(slot->room(), 1.0);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc file has to be included here,
// after the class, for the test to link.
QUIB_TEST_MAIN(TestHomeWidgets)
#include "tst_homewidgets.moc"

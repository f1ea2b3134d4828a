// The status pill on the home screen at the window's real width: a server name of any
// length keeps the capsule inside its line and the running clock fully shown, and a
// tick of the clock repaints only its digits.
#include "common/fixtures.h"
#include "common/testmain.h"
#include "common/testsupport.h"
#include "core/l10n.h"
#include "design/backdrop/backdrop.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "home/homeview.h"
#include "home/statuspill.h"
#include "homefixture.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {
struct Window
{
    explicit Window(TestModel& model, QSize size = QSize(440, 840)) : host(quibAccent(model.looksUp()), false)
    {
        host.resize(size);
        auto* box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        view = new HomeView(model, [] {});
        box->addWidget(view);
    }
    Backdrop host;
    HomeView* view;
};

class RegionSpy : public QObject
{
public:
    explicit RegionSpy(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};
} // namespace

class TestStatusPill : public HomeTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void longNamesKeepThePillInItsLine_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("12") << 12 << false;
        QTest::newRow("24") << 24 << false;
        QTest::newRow("40") << 40 << true;
        QTest::newRow("80") << 80 << true;
        QTest::newRow("300") << 300 << true;
    }
    void longNamesKeepThePillInItsLine()
    {
        QFETCH(int, length);
        QFETCH(bool, shortened);
        QString name = QStringLiteral("Сервер ");
        while (name.size() < length)
            name += QStringLiteral("длинноеимя");
        name.truncate(length);
        Phases::on(*m_model, QJsonObject{{"profile", name}, {"since", "2026-03-01T10:58:55Z"}});
        Window window(*m_model);
        window.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.host));
        auto* pill = window.view->findChild<StatusPill*>();
        QVERIFY(pill);
        QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        pill->setClock([&now] { return now; });
        QCoreApplication::processEvents();

        window.host.grab(QRect(0, 0, 440, pill->mapTo(&window.host, QPoint()).y() + 3 * pill->height()))
            .save(testOutputDir() + QStringLiteral("/statuspill-name-%1.png").arg(length));
        const QRect line = pill->parentWidget()->contentsRect();
        const QRect inWindow(pill->mapTo(&window.host, QPoint()), pill->size());
        QVERIFY2(
            line.contains(pill->geometry()),
            qPrintable(QStringLiteral("pill %1 wide in a line of %2").arg(pill->width()).arg(line.width())));
        QVERIFY(window.host.rect().contains(inWindow));
        const QRectF capsule = pill->capsuleRect();
        QVERIFY(QRectF(pill->rect()).contains(capsule));
        // The clock ("1:01:05") is fully inside the capsule, within its 16-pt padding.
        const QRectF timer = pill->timerRect();
        QVERIFY(!timer.isEmpty());
        QVERIFY(timer.width() >=
                QFontMetricsF(QuibFont::subheadline()).horizontalAdvance(QStringLiteral("1:01:05")));
        QVERIFY(capsule.adjusted(15, 0, -15, 0).contains(timer));
        QCOMPARE(pill->drawnTitle().endsWith(QChar(0x2026)), shortened);
        QCOMPARE(pill->drawnTitle() == name, !shortened);
        // What a reader hears is the whole name.
        QVERIFY(pill->shownText().startsWith(name));

        // A one-second tick repaints the digits, not the capsule, and what is on screen
        // then is what a full repaint draws.
        const QRect onScreen(pill->mapTo(&window.host, QPoint()), pill->size());
        const auto shown = [&] {
            return QGuiApplication::primaryScreen()
                ->grabWindow(window.host.winId(), onScreen.x(), onScreen.y(), onScreen.width(),
                             onScreen.height())
                .toImage();
        };
        // Compared once nothing moves: a frame still due would draw between the two grabs.
        QTRY_VERIFY_WITH_TIMEOUT(!QuibFrameClock::shared().running(), 10000);
        const QImage before = shown();
        RegionSpy spy(pill);
        now = now.addSecs(1);
        pill->refresh();
        QTRY_VERIFY(!spy.painted.isEmpty());
        QVERIFY(spy.painted.boundingRect().width() < capsule.width() / 2);
        QVERIFY(spy.painted.boundingRect().intersects(timer.toAlignedRect()));
        QTRY_VERIFY_WITH_TIMEOUT(!QuibFrameClock::shared().running(), 10000);
        const QImage ticked = shown();
        QVERIFY(pixelsApart(ticked, before, 2) > 0);
        // Pixel for pixel: glass painted once before and glass from a kept face agree.
        window.host.repaint();
        QCOMPARE(pixelsApart(ticked, shown(), 0), 0);
    }

    // A shortened title gets the room the clock leaves: as the clock changes width, the
    // cut, the dot and the digits move, at times inside a capsule of the same size. After
    // every tick what is on screen is what a full repaint draws.
    void aClockOfAnotherWidthMovesAShortenedTitle()
    {
        const QString name = QStringLiteral("Сервер ") + QStringLiteral("длинноеимя").repeated(8);
        const QDateTime since(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        Phases::on(*m_model, QJsonObject{{"profile", name}, {"since", since.toString(Qt::ISODate)}});
        Window window(*m_model);
        auto* pill = window.view->findChild<StatusPill*>();
        QVERIFY(pill);
        QDateTime now = since;
        pill->setClock([&now] { return now; });
        window.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.host));
        QTRY_VERIFY_WITH_TIMEOUT(!QuibFrameClock::shared().running(), 10000);
        const auto shown = [&] {
            const QPoint at = pill->mapTo(&window.host, QPoint());
            return QGuiApplication::primaryScreen()
                ->grabWindow(window.host.winId(), at.x(), at.y(), pill->width(), pill->height())
                .toImage();
        };
        RegionSpy spy(pill);
        int movedInPlace = 0;
        // Hours of one to four digits, minutes and seconds of narrow and wide digits.
        QList<qint64> clocks;
        for (const int hours : {0, 1, 9, 10, 11, 99, 100, 111, 999, 1000, 1111, 6973, 8888})
            for (const int minutes : {11, 48, 0})
                clocks << (hours * 60 + minutes) * 60 + minutes;
        for (const qint64 seconds : clocks) {
            const QString cut = pill->drawnTitle();
            const QRectF capsule = pill->capsuleRect();
            spy.painted = QRegion();
            now = since.addSecs(seconds);
            pill->refresh();
            QTRY_VERIFY(!spy.painted.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(!QuibFrameClock::shared().running(), 10000);
            QVERIFY(pill->drawnTitle().endsWith(QChar(0x2026)));
            if (pill->drawnTitle() != cut && pill->capsuleRect() == capsule)
                ++movedInPlace;
            const QImage ticked = shown();
            window.host.repaint();
            QVERIFY2(pixelsApart(ticked, shown(), 0) == 0, qPrintable(StatusPill::elapsedText(seconds)));
        }
        // The clocks above move the cut at least once in a capsule that keeps its size.
        QVERIFY(movedInPlace > 0);
    }

    // In the narrowest window, with the page scrolled so its bar takes a strip of the
    // column, every line of the pill fits its capsule or is shortened with "…", and the
    // capsule stays inside the column.
    void aNarrowScrolledHomeKeepsThePillInItsColumn_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("whole");
        const QString longName = QStringLiteral("Сервер с очень длинным именем где-то далеко");
        QTest::newRow("off") << "off" << L(QStringLiteral("Нажмите, чтобы защитить трафик"));
        QTest::newRow("searching long")
            << "searching" << L(QStringLiteral("Пробую другой способ подключения…"));
        QTest::newRow("on") << "on" << longName;
    }
    void aNarrowScrolledHomeKeepsThePillInItsColumn()
    {
        QFETCH(QString, phase);
        QFETCH(QString, whole);
        const QJsonObject crashed{{"crashed", true}}; // a banner, so the page scrolls
        if (phase == u"off") {
            Phases::off(*m_model);
            m_model->feed(crashed);
        } else if (phase == u"searching") {
            Phases::searching(*m_model);
            m_model->feed(QJsonObject{{"state", "racing"}, {"crashed", true}});
        } else {
            Phases::on(*m_model, QJsonObject{{"profile", whole}, {"crashed", true}});
        }
        Window window(*m_model, QSize(300, 760));
        window.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.host));
        auto* pill = window.view->findChild<StatusPill*>();
        QVERIFY(pill);
        QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        pill->setClock([&now] { return now; });
        if (phase == u"searching") {
            now = now.addSecs(18);
            pill->refresh();
        }
        auto* scroll = window.view->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QCoreApplication::processEvents();
        window.host.grab().save(testOutputDir() + QStringLiteral("/statuspill-narrow-%1.png").arg(phase));

        const QRect column = scroll->viewport()->rect();
        const QRect inColumn(pill->mapTo(scroll->viewport(), QPoint()), pill->size());
        QVERIFY2(inColumn.left() >= column.left() && inColumn.right() <= column.right(),
                 qPrintable(QStringLiteral("pill at %1..%2 in a column %3 wide")
                                .arg(inColumn.left())
                                .arg(inColumn.right())
                                .arg(column.width())));
        QVERIFY(pill->parentWidget()->contentsRect().contains(pill->geometry()));
        const QRectF capsule = pill->capsuleRect();
        QVERIFY2(
            QRectF(pill->rect()).contains(capsule),
            qPrintable(
                QStringLiteral("capsule %1 wide in a pill of %2").arg(capsule.width()).arg(pill->width())));
        const QString drawn = phase == u"on" ? pill->drawnTitle() : pill->drawnText();
        QVERIFY(!drawn.isEmpty());
        const bool cut = drawn != whole;
        if (cut) {
            QVERIFY2(drawn.endsWith(QChar(0x2026)), qPrintable(drawn));
            QVERIFY(whole.startsWith(drawn.chopped(1)));
        }
        // The column is narrower than the hint: the line had to give way.
        QCOMPARE(cut, pill->sizeHint().width() > column.width());
        // A reader still hears the whole line.
        QVERIFY(pill->shownText().contains(whole));
    }

    // What the pill keeps goes together: a new default locale or a forget() leaves no
    // server's parts and no layout behind, and only the last two layouts are kept.
    void keptPartsGoTogether()
    {
        PillMemo memo;
        int servers = 0, layouts = 0;
        const auto server = [&] {
            ++servers;
            return PillServer{QStringLiteral("s"), {}, QStringLiteral("Сервер"), 10};
        };
        const auto measure = [&] {
            ++layouts;
            return PillLayout{};
        };
        PillContent c;
        c.server = QStringLiteral("s");
        const auto use = [&](double width) {
            memo.server(QStringLiteral("s"), server);
            memo.layout(c, width, QStringLiteral("0:01"), measure);
        };
        use(100);
        use(100);
        QCOMPARE(servers, 1);
        QCOMPARE(layouts, 1);
        use(50);
        use(100);
        QCOMPARE(layouts, 2);
        use(30); // the layout at 100 is the oldest of three now
        use(100);
        QCOMPARE(layouts, 4);

        const QLocale was;
        // Another locale than the one the test started in, whatever the system's is.
        QLocale::setDefault(was.language() == QLocale::English
                                ? QLocale(QLocale::German, QLocale::Germany)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
        use(100);
        QLocale::setDefault(was);
        QCOMPARE(servers, 2);
        QCOMPARE(layouts, 5);
        use(100); // back in the first locale: made again there
        QCOMPARE(servers, 3);
        QCOMPARE(layouts, 6);
        memo.forget();
        QVERIFY(!memo.holdsServer());
        use(100);
        QCOMPARE(servers, 4);
        QCOMPARE(layouts, 7);
    }

    void aNewNameLaysThePillOutAgain()
    {
        Phases::on(*m_model, QJsonObject{{"profile", QStringLiteral("Сервер короткий")}});
        Window window(*m_model);
        window.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.host));
        auto* pill = window.view->findChild<StatusPill*>();
        QVERIFY(pill);
        const int narrow = pill->sizeHint().width();
        QCOMPARE(pill->drawnTitle(), QStringLiteral("Сервер короткий"));
        Phases::on(*m_model, QJsonObject{{"profile", QStringLiteral("Сервер с именем подлиннее")}});
        QCoreApplication::processEvents();
        QVERIFY(pill->sizeHint().width() > narrow);
        QTRY_COMPARE(pill->drawnTitle(), QStringLiteral("Сервер с именем подлиннее"));
        QTRY_VERIFY(pill->width() >= pill->sizeHint().width());
    }
};

QUIB_TEST_MAIN(TestStatusPill)
#include "tst_statuspill.moc"

// The status pill on the home screen at the window's real width: a server name of any
// length keeps the capsule inside its line and the running clock fully shown, and a
// tick of the clock repaints only its digits.
#include "common/fixtures.h"
#include "common/testsupport.h"
#include "design/backdrop/backdrop.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "home/homeview.h"
#include "home/statuspill.h"
#include "homefixture.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {
struct Window
{
    explicit Window(TestModel& model) : host(quibAccent(model.looksUp()), false)
    {
        host.resize(440, 840);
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
        QVERIFY2(line.contains(pill->geometry()), qPrintable(QStringLiteral("pill %1 wide in a line of %2")
                                                                  .arg(pill->width())
                                                                  .arg(line.width())));
        QVERIFY(window.host.rect().contains(inWindow));
        const QRectF capsule = pill->capsuleRect();
        QVERIFY(QRectF(pill->rect()).contains(capsule));
        // The clock ("1:01:05") is fully inside the capsule, within its 16-pt padding.
        const QRectF timer = pill->timerRect();
        QVERIFY(!timer.isEmpty());
        QVERIFY(timer.width() >= QFontMetricsF(QuibFont::subheadline()).horizontalAdvance(QStringLiteral("1:01:05")));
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
                ->grabWindow(window.host.winId(), onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                .toImage();
        };
        const QImage before = shown();
        RegionSpy spy(pill);
        now = now.addSecs(1);
        pill->refresh();
        QTRY_VERIFY(!spy.painted.isEmpty());
        QVERIFY(spy.painted.boundingRect().width() < capsule.width() / 2);
        QVERIFY(spy.painted.boundingRect().intersects(timer.toAlignedRect()));
        const QImage ticked = shown();
        QVERIFY(pixelsApart(ticked, before, 2) > 0);
        // Pixel for pixel: glass painted once before and glass from a kept face agree.
        window.host.repaint();
        QCOMPARE(pixelsApart(ticked, shown(), 0), 0);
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
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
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

QTEST_MAIN(TestStatusPill)
#include "tst_statuspill.moc"

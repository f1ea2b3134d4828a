/*
 * Feeds made-up status answers to a whole Overlay and checks what its panel then shows: place,
 * ping text and colour, visibility, window flags and mark picture. The answers go straight into
 * show() as JSON, an empty optional standing for a service that did not answer. initTestCase()
 * writes the picture files once and the mark tests read them by path, while each test builds its
 * own Overlay, so no panel state carries over. Expected positions come from corner(), worked out
 * from the screen and not asked of the panel.
 */
#include "common/testmain.h"
#include "overlay/markimage.h"
#include "overlay/overlay.h"
#include "overlay/overlaypanel.h"
#include "overlay/pinglabel.h"

#include "common/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using overlay::Overlay;

class TestOverlayPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void showsRunningGameInCornerAndHides();
    void visiblePanelStaysPutUntilScreensChange();
    void neverTakesInputOrFocus();
    void markImage_data();
    void markImage();

private:
    QTemporaryDir m_dir;
    QString m_markPath;
};

namespace {

// Always holds a value, so callers may dereference it; the optional is there because show() also
// takes an empty one.
std::optional<QJsonObject> status(int rtt, int jitter = 0, int lost = 0)
{
    const QString json = QStringLiteral(R"({"connected":true,"game":{"running":["dota2"],"samples":12,)"
                                        R"("rttMs":%1,"jitterMs":%2,"lost":%3}})")
                             .arg(rtt)
                             .arg(jitter)
                             .arg(lost);
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QPoint corner()
{
    // The available area leaves out task bars and docks. With an area 1920 wide at 0,0 the panel's
    // left edge is 1920 - 92 - 10 = 1818 and its top is 8. The sum of x() and width() is used
    // because QRect::right() is one less.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return QPoint(area.x() + area.width() - 92 - 10, area.y() + 8);
}

} // namespace

void TestOverlayPanel::initTestCase()
{
    // A red mark twice as wide as it is high, like the mark area.
    QImage mark(60, 30, QImage::Format_ARGB32);
    mark.fill(Qt::red);
    m_markPath = m_dir.filePath(QStringLiteral("splash-mark.png"));
    QVERIFY(mark.save(m_markPath));
    QVERIFY(QFile::link(m_markPath, m_dir.filePath(QStringLiteral("link.png"))));
    // Opening a FIFO for reading normally blocks until a writer comes, so a loader that simply
    // opened it would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifo.png"))).constData(), 0600), 0);
    // Reading this device never reaches an end, and its reported size says nothing of that.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir.filePath(QStringLiteral("zero.png"))));
    // A real mark with a tail that takes it past the cap.
    QFile big(m_dir.filePath(QStringLiteral("big.png")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QFile small(m_markPath);
    QVERIFY(small.open(QIODevice::ReadOnly));
    // The picture comes first and whole, so a decoder that ignores what follows could still show
    // it; only the size can rule this file out.
    big.write(small.readAll());
    big.write(QByteArray(overlay::maxMarkBytes, '\0'));
    big.close();
    // Few bytes, but a picture far wider than any mark.
    QImage wide(overlay::maxMarkSide + 1, 4, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    QVERIFY(wide.save(m_dir.filePath(QStringLiteral("wide.png"))));
    // Keeps the case honest: under the byte cap, the file can be refused only for its side, one
    // pixel over the limit.
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("wide.png"))).size() < overlay::maxMarkBytes);
}

void TestOverlayPanel::showsRunningGameInCornerAndHides()
{
    Overlay overlay(m_markPath);
    QVERIFY(!overlay.panel()->isVisible());

    overlay.show(status(42, 3));
    QVERIFY(overlay.panel()->isVisible());
    QCOMPARE(overlay.panel()->geometry(), QRect(corner(), QSize(92, 26)));
    QCOMPARE(overlay.label()->text(), QStringLiteral("42 мс"));
    QCOMPARE(overlay.label()->color(), QColor::fromRgbF(0.26f, 0.87f, 0.46f));
    QVERIFY(overlay.panel()->grab().save(testOutputDir() + "/overlay-good.png"));

    overlay.show(status(95, 4));
    QCOMPARE(overlay.label()->text(), QStringLiteral("95 мс"));
    QCOMPARE(overlay.label()->color(), QColor::fromRgbF(1.0f, 0.66f, 0.25f));
    QVERIFY(overlay.panel()->grab().save(testOutputDir() + "/overlay-middle.png"));

    overlay.show(status(180, 40, 2));
    QCOMPARE(overlay.label()->text(), QStringLiteral("180 мс"));
    QCOMPARE(overlay.label()->color(), QColor::fromRgbF(1.0f, 0.35f, 0.35f));
    QVERIFY(overlay.panel()->grab().save(testOutputDir() + "/overlay-bad.png"));

    // The game stops, then the service stops answering: hidden either way.
    QJsonObject stopped = *status(40);
    // The sample count stays at 12, so the empty list of running games alone has to hide the
    // panel.
    stopped["game"] = QJsonObject{{"running", QJsonArray()}, {"samples", 12}};
    overlay.show(stopped);
    QVERIFY(!overlay.panel()->isVisible());
    // Brought back first, or the check after the missing answer would pass on a panel that was
    // already hidden.
    overlay.show(status(40));
    QVERIFY(overlay.panel()->isVisible());
    overlay.show(std::nullopt);
    QVERIFY(!overlay.panel()->isVisible());
}

void TestOverlayPanel::visiblePanelStaysPutUntilScreensChange()
{
    Overlay overlay(m_markPath);
    overlay.show(status(30));
    // 200 to the left and 100 down, as subtracting -100 adds: from 1818,8 to 1618,108.
    const QPoint elsewhere = corner() - QPoint(200, -100);
    overlay.panel()->move(elsewhere);

    // Another answer does not move a panel that already shows.
    overlay.show(status(31));
    QCOMPARE(overlay.panel()->pos(), elsewhere);

    // A change of the screen arrangement puts it back in the corner.
    QScreen* screen = QGuiApplication::primaryScreen();
    // Sent by hand with the geometry unchanged, as a test cannot rearrange real screens. The
    // position is compared right after, so the panel has to be placed within the signal.
    Q_EMIT screen->availableGeometryChanged(screen->availableGeometry());
    QCOMPARE(overlay.panel()->pos(), corner());

    // Showing again after a hide places it anew.
    overlay.panel()->move(elsewhere);
    overlay.hide();
    overlay.show(status(32));
    QCOMPARE(overlay.panel()->pos(), corner());
}

void TestOverlayPanel::neverTakesInputOrFocus()
{
    // The braces matter: with QString() in their place the line would declare a function.
    Overlay overlay(QString{});
    const Qt::WindowFlags flags = overlay.panel()->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTransparentForInput));
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Compared whole, since Qt::Tool is made of several bits that it shares with other window
    // types.
    QCOMPARE(overlay.panel()->windowType(), Qt::Tool);
    // Kept in 8 bits.
    QVERIFY(qAbs(overlay.panel()->windowOpacity() - 0.72) < 1.0 / 255);

    overlay.show(status(30));
    QVERIFY(overlay.panel()->isVisible());
    QVERIFY(QApplication::activeWindow() != overlay.panel());
}

void TestOverlayPanel::markImage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shown");
    QTest::newRow("mark") << m_markPath << true;
    QTest::newRow("no argument") << QString() << false;
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("none.png")) << false;
    // This source file stands in as one that exists and reads well but holds no picture.
    QTest::newRow("not an image") << QFINDTESTDATA("tst_overlaypanel.cpp") << false;
    // Whatever is at the path is never waited on, and nothing big is read or decoded.
    QTest::newRow("link to the mark") << m_dir.filePath(QStringLiteral("link.png")) << true;
    QTest::newRow("FIFO nobody writes") << m_dir.filePath(QStringLiteral("fifo.png")) << false;
    QTest::newRow("link to a device") << m_dir.filePath(QStringLiteral("zero.png")) << false;
    QTest::newRow("file over the cap") << m_dir.filePath(QStringLiteral("big.png")) << false;
    QTest::newRow("picture too large") << m_dir.filePath(QStringLiteral("wide.png")) << false;
}

void TestOverlayPanel::markImage()
{
    QFETCH(QString, path);
    QFETCH(bool, shown);
    Overlay overlay(path);
    overlay.show(status(55));
    // What the panel says of its mark and what it paints are checked apart, here and by pixel
    // below.
    QCOMPARE(overlay.panel()->hasMark(), shown);

    const QImage image = overlay.panel()->grab().toImage();
    // Inside the mark area, and a spot between the mark and the text.
    const QColor inMark = image.pixelColor(16, 12);
    const QColor beside = image.pixelColor(26, 12);
    QCOMPARE(inMark == QColor(Qt::red), shown);
    // No red has spilled over from the mark, and the alpha check shows that the panel's background
    // is painted here, since a fully transparent pixel would have no red either.
    QCOMPARE(beside.red(), 0);
    QVERIFY(beside.alpha() > 0);
    // The ping still shows without a mark.
    QCOMPARE(overlay.label()->text(), QStringLiteral("55 мс"));
    if (shown)
        QVERIFY(image.save(testOutputDir() + "/overlay-mark.png"));
}

QUIB_TEST_MAIN(TestOverlayPanel)
#include "tst_overlaypanel.moc"

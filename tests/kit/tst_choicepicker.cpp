// The choice picker: its label, picking (also the current option), dismissal
// without a pick, and the list's size limits.

#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/controls/quibtheme.h"
#include "design/kit/inputmodality.h"
#include "design/kit/popupplacement.h"
#include "design/kit/quibchoice.h"
#include "design/kit/quibchoicepopup.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

namespace {
const QList<QuibChoiceOption> protocols = {{QStringLiteral("auto"), QStringLiteral("Автоматически")},
                                           {QStringLiteral("wg"), QStringLiteral("WireGuard")},
                                           {QStringLiteral("awg"), QStringLiteral("AmneziaWG")}};

// Whatever lies under a click: counts the presses and releases it is given.
class ClickTarget final : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};
} // namespace

class TestChoicePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QuibTheme::shared().setPalette(QuibPalette::brandPalette()); }

    void capsuleLabel_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("known") << "wg"
                               << "WireGuard";
        QTest::newRow("unknown shows the value") << "quic"
                                                 << "quic";
    }
    void capsuleLabel()
    {
        QFETCH(QString, value);
        QFETCH(QString, label);
        QuibChoice choice(QStringLiteral("Протокол"), value, protocols, {});
        QCOMPARE(choice.shownLabel(), label);
    }

    void pickCallsSetAlsoForCurrent_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("key");
        QTest::newRow("another") << 2 << "awg";
        QTest::newRow("current") << 1 << "wg";
    }
    void pickCallsSetAlsoForCurrent()
    {
        QFETCH(int, row);
        QFETCH(QString, key);
        QWidget window;
        QStringList picks;
        auto* choice = new QuibChoice(
            QStringLiteral("Протокол"), QStringLiteral("wg"), protocols,
            [&picks](const QString& k) { picks << k; }, &window);
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->rect().center());
        QVERIFY(choice->isOpen());
        QuibChoicePopup* popup = choice->popup();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QRect r = popup->rowRects().at(row);
        QTest::mouseClick(popup->parts().list, Qt::LeftButton, {}, r.center());
        QCOMPARE(picks, QStringList{key});
        QVERIFY(!choice->isOpen());
    }

    void outsideClickClosesWithoutPick()
    {
        QWidget window;
        int picks = 0;
        auto* choice = new QuibChoice(
            QStringLiteral("Протокол"), QStringLiteral("wg"), protocols,
            [&picks](const QString&) { ++picks; }, &window);
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        choice->click();
        QuibChoicePopup* popup = choice->popup();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QSignalSpy closed(choice, &QuibChoice::openChanged);
        // The press lands on the window, outside the list.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 295));
        QTRY_VERIFY(!choice->isOpen());
        QCOMPARE(picks, 0);
        QCOMPARE(closed.count(), 1);
    }

    // The click that closes the list does only that: what lies under it gets neither its
    // press nor its release. The click after it is an ordinary one. The window losing the
    // focus closes the list too, and leaves the next click alone.
    void closingClickDoesNothingElse_data()
    {
        QTest::addColumn<bool>("deactivated");
        QTest::newRow("the press closes the list") << false;
        QTest::newRow("the window lost the focus first") << true;
    }
    void closingClickDoesNothingElse()
    {
        QFETCH(bool, deactivated);
        QWidget window;
        window.resize(300, 300);
        auto* choice = new QuibChoice(QStringLiteral("Тема"), QStringLiteral("wg"), protocols, {}, &window);
        choice->move(180, 10);
        auto* under = new ClickTarget(&window);
        under->setGeometry(10, 200, 280, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        choice->click();
        QVERIFY(choice->isOpen());
        int expected = 0;
        if (deactivated) {
            QEvent lost(QEvent::WindowDeactivate);
            QApplication::sendEvent(&window, &lost);
            QVERIFY(!choice->isOpen());
            expected = 1;
        }
        QTest::mouseClick(under, Qt::LeftButton, {}, under->rect().center());
        QVERIFY(!choice->isOpen());
        QCOMPARE(under->presses, expected);
        QCOMPARE(under->releases, expected);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->rect().center());
        QCOMPARE(under->presses, expected + 1);
        QCOMPARE(under->releases, expected + 1);
    }

    // The capsule's ring is for the keyboard: after a pick with the mouse the capsule has
    // the focus back but shows no ring; after a pick with the keys it does.
    void ringAfterPickOnlyFromKeyboard()
    {
        InputModality::follow();
        QWidget window;
        window.resize(300, 300);
        auto* before = new QPushButton(QStringLiteral("до"), &window);
        before->setGeometry(10, 10, 60, 30);
        auto* choice = new QuibChoice(
            QStringLiteral("Протокол"), QStringLiteral("wg"), protocols, [](const QString&) {}, &window);
        choice->move(100, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->rect().center());
        QuibChoicePopup* popup = choice->popup();
        QVERIFY(QTest::qWaitForWindowActive(popup));
        QTest::mouseClick(popup->parts().list, Qt::LeftButton, {}, popup->rowRects().at(2).center());
        QVERIFY(!choice->isOpen());
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(choice->hasFocus());
        QVERIFY(!choice->focusRingShown());

        before->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(&window, Qt::Key_Tab);
        QVERIFY(choice->hasFocus());
        QVERIFY(choice->focusRingShown());
        QTest::keyClick(choice, Qt::Key_Space);
        QVERIFY(choice->isOpen());
        QVERIFY(QTest::qWaitForWindowActive(choice->popup()));
        QTest::keyClick(choice->popup()->parts().list, Qt::Key_Return);
        QVERIFY(!choice->isOpen());
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(choice->focusRingShown());
    }

    // The list is a layer over its capsule's window, not a window of its own: opening and
    // closing it never moves the window's activation (a screen reader would announce the
    // window again). While open it keeps the keyboard: Tab stays among its options and the
    // window's shortcuts wait; Escape closes it back onto the capsule.
    void layerOverItsWindow()
    {
        QWidget window;
        window.resize(300, 300);
        int shortcuts = 0;
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F5), &window);
        connect(shortcut, &QShortcut::activated, &window, [&shortcuts] { ++shortcuts; });
        auto* choice =
            new QuibChoice(QStringLiteral("Протокол"), QStringLiteral("wg"), protocols, {}, &window);
        choice->move(100, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        int activations = 0;
        const auto watch =
            connect(qApp, &QGuiApplication::focusWindowChanged, &window, [&] { ++activations; });
        choice->setFocus(Qt::TabFocusReason);
        QTest::keyClick(choice, Qt::Key_Space);
        QVERIFY(choice->isOpen());
        QuibChoicePopup* popup = choice->popup();
        QVERIFY(!popup->isWindow());
        QCOMPARE(popup->window(), &window);
        QVERIFY(window.rect().contains(popup->geometry()));
        QWidget* list = popup->parts().list;
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Tab);
        QTest::keyClick(list, Qt::Key_F5);
        QVERIFY(list->hasFocus());
        QCOMPARE(shortcuts, 0);
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!choice->isOpen());
        QVERIFY(choice->hasFocus());
        QCOMPARE(activations, 0);
        QCOMPARE(QApplication::activeWindow(), &window);
        disconnect(watch);
        // Closed, the window's shortcuts work again.
        QTest::keyClick(choice, Qt::Key_F5);
        QCOMPARE(shortcuts, 1);
    }

    void listSize_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short") << 3 << false;
        QTest::newRow("long") << 30 << true;
    }
    void listSize()
    {
        QFETCH(int, count);
        QFETCH(bool, scrolls);
        QList<QuibChoiceOption> options;
        for (int i = 0; i < count; ++i)
            options.append({QString::number(i), QStringLiteral("Порт %1").arg(51820 + i)});
        QWidget window;
        auto* choice = new QuibChoice(QStringLiteral("Порт"), QStringLiteral("0"), options, {}, &window);
        window.resize(300, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        choice->setOpen(true);
        QuibChoicePopup* popup = choice->popup();
        QScrollArea* area = popup->parts().scroll;
        QVERIFY(area->width() >= 220);
        QVERIFY(area->height() <= 360);
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        if (!scrolls)
            QCOMPARE(area->height(), popup->parts().list->sizeHint().height());
    }

    // Where the list opens: under the control when it fits in the window, else above,
    // else on the roomier side, cut to it; never past the window's sides, the arrow on
    // the control's centre.
    void placement_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("below");
        QTest::addColumn<int>("arrowX");
        const QRect a(100, 100, 80, 30); // centre x 139
        QTest::newRow("fits under, centred")
            << a << QSize(200, 150) << QRect(39, 130, 200, 150) << true << 100;
        QTest::newRow("right edge: moves in, arrow follows")
            << QRect(360, 100, 80, 30) << QSize(200, 150) << QRect(240, 130, 200, 150) << true << 159;
        QTest::newRow("left edge") << QRect(0, 100, 40, 30) << QSize(200, 150) << QRect(8, 130, 200, 150)
                                   << true << 20;
        QTest::newRow("no room under: above")
            << QRect(100, 500, 80, 30) << QSize(200, 150) << QRect(39, 350, 200, 150) << false << 100;
        QTest::newRow("room nowhere: the roomier side, cut")
            << QRect(100, 150, 80, 30) << QSize(200, 500) << QRect(39, 180, 200, 412) << true << 100;
        QTest::newRow("wider than the window")
            << a << QSize(600, 150) << QRect(8, 130, 432, 150) << true << 131;
    }
    void placement()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(QRect, expected);
        QFETCH(bool, below);
        QFETCH(int, arrowX);
        const QRect room(0, 0, 448, 600);
        const PopupPlacement p = placePopup(anchor, size, room, 8, 8, 20);
        QCOMPARE(p.frame, expected);
        QCOMPARE(p.below, below);
        QCOMPARE(p.arrowX, arrowX);
        QVERIFY(room.contains(p.frame));
    }

    // A capsule at the window's right edge, as the settings rows have them: the list
    // stays inside the window, its labels shortened when the window is narrower than it.
    void staysInsideWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("usual") << 440;
        QTest::newRow("narrow") << 200;
    }
    void staysInsideWindow()
    {
        QFETCH(int, windowWidth);
        QWidget window;
        window.resize(windowWidth, 500);
        auto* choice =
            new QuibChoice(QStringLiteral("Протокол"), QStringLiteral("awg"), protocols, {}, &window);
        choice->resize(choice->sizeHint());
        choice->move(windowWidth - choice->width() - 4, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        choice->setOpen(true);
        QuibChoicePopup* popup = choice->popup();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY(window.rect().contains(popup->geometry()));
        QCOMPARE(popup->parts().list->width(), popup->parts().scroll->viewport()->width());
        for (const QRect& row : popup->rowRects())
            QVERIFY(popup->parts().list->rect().contains(row));
        popup->close();
    }

    void render()
    {
        QWidget window;
        window.resize(320, 240);
        window.setAutoFillBackground(true);
        QPalette wp = window.palette();
        wp.setColor(QPalette::Window, QuibTheme::shared().palette().deep);
        window.setPalette(wp);
        auto* choice =
            new QuibChoice(QStringLiteral("Протокол"), QStringLiteral("awg"), protocols, {}, &window);
        choice->move(100, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Capsule and list side by side in one still (the list is a layer over the window:
        // the capsule is taken before it opens).
        const QPixmap capsule = window.grab();
        choice->setOpen(true);
        QuibChoicePopup* popup = choice->popup();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QPixmap list = popup->grab();
        QImage still(capsule.width() + list.width() + 20, std::max(capsule.height(), list.height()) + 20,
                     QImage::Format_ARGB32_Premultiplied);
        still.fill(QuibTheme::shared().palette().deep);
        QPainter p(&still);
        p.fillRect(QRect(10, 10, capsule.width(), capsule.height()),
                   QuibTheme::shared().palette().background);
        p.drawPixmap(10, 10, capsule);
        p.drawPixmap(capsule.width() + 10, 10, list);
        p.end();
        QVERIFY(still.save(QDir(testOutputDir()).filePath(QStringLiteral("kit-choice.png"))));
    }
};

QUIB_TEST_MAIN(TestChoicePicker)
#include "tst_choicepicker.moc"

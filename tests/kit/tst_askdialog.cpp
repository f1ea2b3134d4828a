// The question dialog: one question at a time, withdrawal by title, the host's
// cancel paths, and that an action runs only after the dialog closed.

#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/askcenter.h"
#include "design/kit/quibask.h"
#include "design/kit/quibaskhost.h"
#include "design/motion/quibframeclock.h"
#include "kit/virtualtime.h"
#include "platform/accessibility.h"
#include "platform/desktopprobes.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {
// Keeps the order of host.buttons(), so comparing the result checks the place of each button as
// well as its words.
QStringList buttonTexts(const QuibAskHost& host)
{
    QStringList texts;
    for (auto* b : host.buttons())
        texts << b->text();
    return texts;
}
} // namespace

// The tests share one process-wide slot, AskCenter::shared(), which holds at most one question.
// Each ask also has a flag of its own, and the two can disagree, so many tests check both. Some
// tests make no host and look at the slot alone.
class TestAskDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_time = std::make_unique<VirtualTime>();
        // The slot outlives each test, so it is emptied on both sides of one: a question left in
        // it would count as current in the next test.
        AskCenter::shared().setCurrent(std::nullopt);
        m_defaults = std::make_unique<IsolatedDefaults>();
        m_probes = std::make_unique<DesktopProbes>();
        // A fixed amount, so the real memory of the machine has no say in the results. 16ull << 30
        // is 17179869184, which does not fit in 32 bits, hence the wide literal.
        m_probes->setPhysicalMemory(16ull << 30);
    }
    void cleanup()
    {
        AskCenter::shared().setCurrent(std::nullopt);
        m_time.reset();
        m_probes.reset();
        m_defaults.reset();
    }

    // Raising B overwrites the slot but leaves A's flag set. A's later withdrawal finds a title
    // that is not its own and must leave the slot as it is.
    void newQuestionReplacesOld()
    {
        QWidget a, b;
        QuibAsk* askA = quibAsk(&a, QStringLiteral("Удалить устройство?"), std::nullopt, {});
        QuibAsk* askB =
            quibAsk(&b, QStringLiteral("Сбросить настройки?"), QStringLiteral("Все значения вернутся."), {});
        askA->setPresented(true);
        QCOMPARE(AskCenter::shared().current()->title, QStringLiteral("Удалить устройство?"));
        askB->setPresented(true);
        QCOMPARE(AskCenter::shared().current()->title, QStringLiteral("Сбросить настройки?"));
        QVERIFY(askA->isPresented()); // A is not told
        // A withdrawing leaves B's question alone.
        askA->setPresented(false);
        // An empty slot ends the test here, before the next line dereferences the optional.
        QVERIFY(AskCenter::shared().current().has_value());
        QCOMPARE(AskCenter::shared().current()->title, QStringLiteral("Сбросить настройки?"));
        askB->setPresented(false);
        QVERIFY(!AskCenter::shared().current());
    }

    // The other side of matching by title: A withdraws after B has taken the slot, and since both
    // titles are the same, B's question goes, although its message differs.
    void sameTitleWithdrawsWhateverIsShown()
    {
        QWidget a, b;
        QuibAsk* askA = quibAsk(&a, QStringLiteral("Выйти?"), std::nullopt, {});
        QuibAsk* askB = quibAsk(&b, QStringLiteral("Выйти?"), QStringLiteral("Второй экран"), {});
        askA->setPresented(true);
        askB->setPresented(true);
        askA->setPresented(false);
        QVERIFY(!AskCenter::shared().current());
    }

    // The last argument raises the question inside quibAsk itself, with no setPresented() and no
    // turn of the event loop.
    void presentedAtCreationRaisesAtOnce()
    {
        QWidget screen;
        quibAsk(&screen, QStringLiteral("Удалить?"), std::nullopt, {}, true);
        QVERIFY(AskCenter::shared().current().has_value());
    }

    void screenGoingAwayWithdrawsItsQuestion()
    {
        // On the heap, so that the test can destroy the screen while its question is still up.
        // After the delete, only the center and `ran` are looked at, not `ask`.
        auto* screen = new QWidget;
        bool ran = false;
        QuibAsk* ask = quibAsk(screen, QStringLiteral("Удалить?"), std::nullopt,
                               {QuibAskAction{QStringLiteral("Удалить"), true, [&ran] { ran = true; }}});
        ask->setPresented(true);
        delete screen;
        QVERIFY(!AskCenter::shared().current());
        AskCenter::shared().answer(std::nullopt); // nothing in the slot: nothing happens
        QVERIFY(!ran);
    }

    // The action itself records what it sees while it runs: the slot must already be empty and the
    // flag already down. That lets an action raise another question without the closing one wiping
    // it.
    void actionRunsAfterCloseWithFlagReset()
    {
        QWidget window;
        window.resize(440, 700);
        QuibAskHost host(&window, m_defaults->store(), *m_probes);
        QWidget screen(&window);
        // Declared before the actions because they capture it by reference. It gets its value from
        // quibAsk below, well before a click can run an action.
        QuibAsk* ask = nullptr;
        bool slotEmptyDuringRun = false, flagResetDuringRun = false;
        // One count tells the two actions apart: `remove` adds 1 and `keep` adds 100. Only a
        // single run of `remove` gives 1; both together would give 101, and `remove` twice would
        // give 2.
        int runs = 0;
        QuibAskAction remove{QStringLiteral("Удалить"), true, [&] {
                                 ++runs;
                                 slotEmptyDuringRun = !AskCenter::shared().current().has_value();
                                 flagResetDuringRun = !ask->isPresented();
                             }};
        QuibAskAction keep{QStringLiteral("Оставить"), false, [&] { runs += 100; }};
        ask = quibAsk(&screen, QStringLiteral("Удалить устройство?"), std::nullopt, {remove, keep});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ask->setPresented(true);
        runFrames();
        QVERIFY(host.isVisible());
        // Two actions were passed in, yet three buttons are expected: the host adds the cancel
        // button itself, after the actions in their given order.
        QCOMPARE(buttonTexts(host), (QStringList{QStringLiteral("Удалить"), QStringLiteral("Оставить"),
                                                 QStringLiteral("Отмена")}));

        QuibGlassButton* first = host.buttons().first();
        QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
        // Checked before any more frames run, so the action must run during the click and not wait
        // for the closing transition. The host need only be hidden after runFrames() below.
        QCOMPARE(runs, 1);
        QVERIFY(slotEmptyDuringRun);
        QVERIFY(flagResetDuringRun);
        runFrames();
        QVERIFY(!host.isVisible());
    }

    void cancelPaths_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("escape") << "escape";
        QTest::newRow("backdrop") << "backdrop";
    }
    // Each way out must lower the flag and empty the slot without running the action.
    void cancelPaths()
    {
        QFETCH(QString, how);
        QWidget window;
        window.resize(440, 700);
        QuibAskHost host(&window, m_defaults->store(), *m_probes);
        QWidget screen(&window);
        int runs = 0;
        QuibAsk* ask = quibAsk(&screen, QStringLiteral("Сбросить?"), std::nullopt,
                               {QuibAskAction{QStringLiteral("Сбросить"), false, [&runs] { ++runs; }}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ask->setPresented(true);
        runFrames();
        const QRect card = host.cardGeometry();
        // At full width the card takes 340 of the window's 440 pixels, which leaves 100 beside it
        // for the backdrop.
        QVERIFY(card.width() == 340);
        if (how == "button") {
            // The cancel button comes last, after the actions.
            QuibGlassButton* cancel = host.buttons().last();
            QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        } else if (how == "escape") {
            QTest::keyClick(&host, Qt::Key_Escape);
        } else {
            // A click inside the card but off its buttons does not cancel.
            QTest::mouseClick(&host, Qt::LeftButton, {}, card.topLeft() + QPoint(card.width() / 2, 4));
            // The click before this landed in the middle of the card, 4 pixels below its top edge.
            // The question must survive it, or the backdrop click that follows would prove
            // nothing.
            QVERIFY(ask->isPresented());
            QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(10, 10));
        }
        // No frames are run first: the withdrawal belongs to the click or key press itself, not to
        // the end of an animation.
        QVERIFY(!ask->isPresented());
        QVERIFY(!AskCenter::shared().current());
        QCOMPARE(runs, 0);
    }

    void looks_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<double>("dim");
        QTest::newRow("brand") << "brand" << 0.45;
        QTest::newRow("night") << "night" << 0.45;
        QTest::newRow("day") << "day" << 0.2;
    }
    void looks()
    {
        QFETCH(QString, palette);
        QFETCH(double, dim);
        const QuibPalette& pal = QuibPalette::resolve(palette, true);
        // The theme is shared by the whole process, and it is set before the host is made so that
        // the dialog is built under the palette being tested.
        QuibTheme::shared().setPalette(pal);
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette wp = window.palette();
        // With auto-fill on, the window paints this colour behind its children, so the grabbed
        // picture has the palette's own background below the dimming.
        wp.setColor(QPalette::Window, pal.background);
        window.setPalette(wp);
        window.resize(440, 640);
        QuibAskHost host(&window, m_defaults->store(), *m_probes);
        // No check reads this label. It puts some content in the window for the saved picture.
        auto* under = new QLabel(QStringLiteral("Содержимое окна"), &window);
        under->move(20, 20);
        QWidget screen(&window);
        QuibAsk* ask = quibAsk(&screen, QStringLiteral("Удалить устройство?"),
                               QStringLiteral("Устройство выйдет из аккаунта и не сможет подключаться."),
                               {QuibAskAction{QStringLiteral("Удалить"), true, [] {}},
                                QuibAskAction{QStringLiteral("Сохранить"), false, [] {}}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ask->setPresented(true);
        runFrames();
        // The dimming is compared once the frames have run, with a small tolerance because it is a
        // floating-point value.
        QVERIFY(qAbs(host.dimOpacity() - dim) < 1e-6);
        const QImage shot = window.grab().toImage();
        // The destructive button is filled red, the other with emeraldStrong.
        const auto fillAt = [&](QuibGlassButton* b) {
            // Samples 8 pixels in from the button's left edge, at half its height. The point is
            // mapped to the window because the picture is of the whole window.
            return QColor(shot.pixel(b->mapTo(&window, QPoint(8, b->height() / 2))));
        };
        const QColor red = fillAt(host.buttons()[0]);
        // Bounds instead of an exact colour, so the shade may differ between palettes: 200 red
        // with 60 green passes, 200 red with 120 green does not.
        QVERIFY2(red.red() > 150 && red.green() < 110, qPrintable(red.name()));
        const QColor normal = fillAt(host.buttons()[1]);
        // Green must lead red by more than 40: 150 against 30 passes, 150 against 120 does not.
        QVERIFY2(normal.green() > normal.red() + 40, qPrintable(normal.name()));
        QVERIFY(shot.save(QDir(testOutputDir()).filePath(QStringLiteral("kit-ask-%1.png").arg(palette))));
    }

    // In a window narrower than the card the card narrows, keeps a margin at both sides and
    // its texts wrap inside it.
    void narrowWindowKeepsTheCardInside()
    {
        QWidget window;
        // 300 is less than the 340 the card takes in a wide window, so it has to shrink.
        window.resize(300, 640);
        QuibAskHost host(&window, m_defaults->store(), *m_probes);
        QWidget screen(&window);
        QuibAsk* ask =
            quibAsk(&screen, QStringLiteral("Расширенные настройки"),
                    QStringLiteral("Этот раздел для опытных пользователей: протоколы, DNS, пакеты, "
                                   "свои серверы. Неверные значения могут помешать подключению."),
                    {QuibAskAction{QStringLiteral("Открыть"), false, [] {}}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ask->setPresented(true);
        runFrames();
        const QRect card = host.cardGeometry();
        const int margin = QuibAskHostLook{}.windowMargin;
        // QRect::right() is the last column inside the rectangle, hence the strict comparison.
        // Were the margin 20, the card could reach column 279 at most, leaving 280 to 299 free.
        QVERIFY2(card.left() >= margin && card.right() < window.width() - margin,
                 qPrintable(QStringLiteral("card at %1..%2").arg(card.left()).arg(card.right())));
        for (QLabel* label : host.card()->findChildren<QLabel*>())
            QVERIFY2(label->geometry().right() < host.card()->width(), qPrintable(label->text()));
    }

    void keyboardAndReader()
    {
        // A dialog named by its question; the first answer has the focus, Tab stays
        // inside, Return answers.
        QWidget window;
        window.resize(440, 700);
        QuibAskHost host(&window, m_defaults->store(), *m_probes);
        QWidget screen(&window);
        int runs = 0;
        QuibAsk* ask = quibAsk(&screen, QStringLiteral("Сбросить?"),
                               QStringLiteral("Настройки вернутся к рекомендуемым"),
                               {QuibAskAction{QStringLiteral("Сбросить"), false, [&runs] { ++runs; }}});
        window.show();
        // QApplication::focusWidget() reports a widget only while its window is active, so being
        // exposed is not enough for this test.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ask->setPresented(true);
        runFrames();
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&host);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Сбросить?"));
        QCOMPARE(dialog->text(QAccessible::Description),
                 QStringLiteral("Настройки вернутся к рекомендуемым"));
        const QList<QuibGlassButton*> buttons = host.buttons();
        QCOMPARE(QApplication::focusWidget(), buttons.first());
        // One action and the cancel button make two stops. Tab goes from the first to the last,
        // and the second Tab must wrap round instead of leaving the dialog.
        QTest::keyClick(buttons.first(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons.last());
        QTest::keyClick(buttons.last(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons.first());
        QTest::keyClick(buttons.first(), Qt::Key_Return);
        QVERIFY(!ask->isPresented());
        runFrames();
        // The flag was checked straight after the key press; the count is read once the frames
        // have run.
        QCOMPARE(runs, 1);
    }

    void eachQuestionTellsItsName()
    {
        // The same dialog asks again: a reader is told the new question, not left with
        // the name it heard last.
        QWidget window;
        window.resize(440, 700);
        QuibAskHost host(&window, m_defaults->store(), *m_probes);
        QList<QAccessible::Event> told;
        // The observer refers to `told` and `host`, both local to this test, so it has to be
        // replaced before they go. Events from other objects, such as the buttons, are left out.
        Accessibility::observe([&told, &host](const QAccessibleEvent& e) {
            if (e.object() == &host)
                told << e.type();
        });
        QWidget screen(&window);
        QuibAsk* out = quibAsk(&screen, QStringLiteral("Выйти из аккаунта?"), std::nullopt, {});
        QuibAsk* unlink = quibAsk(&screen, QStringLiteral("Отвязать «Гостиная»?"),
                                  QStringLiteral("На нём туннель перестанет работать"), {});
        out->setPresented(true);
        runFrames();
        out->setPresented(false);
        runFrames();
        // Drops what the first question caused, so a name change found below can only come from
        // the second.
        told.clear();
        unlink->setPresented(true);
        // Asked without running frames: the new name must be in place as soon as the question is
        // raised.
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&host);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Отвязать «Гостиная»?"));
        QVERIFY(told.contains(QAccessible::NameChanged));
        // Asked again with the same words: nothing to tell.
        unlink->setPresented(false);
        runFrames();
        told.clear();
        // The dialog still bears this name from the last time, so raising the same question must
        // not announce a change.
        unlink->setPresented(true);
        QVERIFY(!told.contains(QAccessible::NameChanged));
        Accessibility::observe({});
    }

    // The window is never shown and no frames run, so the buttons must be built as soon as the
    // question is raised. With no actions, cancel is the one way to answer.
    void noActionsShowsOnlyCancel()
    {
        QWidget window;
        window.resize(440, 600);
        QuibAskHost host(&window, m_defaults->store(), *m_probes);
        quibAsk(&window, QStringLiteral("Готово"), std::nullopt, {}, true);
        QCOMPARE(buttonTexts(host), QStringList{QStringLiteral("Отмена")});
    }

    // Both questions are raised in a row with no frames between them. The host must replace the
    // first one's buttons at once, not add to them or queue the second.
    void hostShowsTheNewestQuestion()
    {
        QWidget window;
        window.resize(440, 600);
        QuibAskHost host(&window, m_defaults->store(), *m_probes);
        QWidget a(&window), b(&window);
        quibAsk(&a, QStringLiteral("Первый"), std::nullopt,
                {QuibAskAction{QStringLiteral("Да"), false, [] {}}}, true);
        quibAsk(&b, QStringLiteral("Второй"), std::nullopt,
                {QuibAskAction{QStringLiteral("Удалить"), true, [] {}}}, true);
        QCOMPARE(buttonTexts(host), (QStringList{QStringLiteral("Удалить"), QStringLiteral("Отмена")}));
    }

    void cardTransition_data()
    {
        QTest::addColumn<bool>("lite");
        QTest::newRow("normal: grows and sharpens") << false;
        QTest::newRow("reduced: only fades") << true;
    }
    void cardTransition()
    {
        QFETCH(bool, lite);
        // Stored before the host is made, so the transition runs in the chosen mode from its first
        // frame.
        m_defaults->store().set(QStringLiteral("liteGraphics"), lite ? 1 : 0);
        QWidget window;
        window.resize(440, 600);
        QuibAskHost host(&window, m_defaults->store(), *m_probes);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        quibAsk(&window, QStringLiteral("Удалить?"), std::nullopt, {}, true);
        // One small step by hand stops the transition partway; runFrames() would carry it to the
        // end.
        QuibFrameClock::shared().advance(0.05);
        const QuibLift mid = host.cardLift();
        QVERIFY(mid.opacity > 0.0 && mid.opacity < 1.0);
        // Comparing two booleans checks both rows: reduced graphics needs a scale of exactly 1.0,
        // normal graphics needs any other. The blur below works the same way with 0.0.
        QCOMPARE(mid.scale == 1.0, lite);
        QCOMPARE(mid.blur == 0.0, lite);
        runFrames();
        QCOMPARE(host.cardLift(), QuibLift::identity());
    }

    // Goes through the order of precedence on one living host: the desktop's wish counts only
    // while no choice is stored, and each change must show at the next call to lite().
    void reducedGraphicsResolvedByTheHost()
    {
        QWidget window;
        QuibAskHost host(&window, m_defaults->store(), *m_probes);
        QVERIFY(!host.lite());
        m_probes->setReduceMotion(true);
        QVERIFY(host.lite());
        // A stored 0 is a choice and not the same as nothing stored: full graphics stay on
        // although the desktop asks for less motion.
        m_defaults->store().set(QStringLiteral("liteGraphics"), 0);
        QVERIFY(!host.lite()); // the explicit choice wins
        m_defaults->store().set(QStringLiteral("liteGraphics"), 1);
        m_probes->setReduceMotion(false);
        QVERIFY(host.lite());
    }

private:
    std::unique_ptr<VirtualTime> m_time;
    // The hosts work with this store and these probes while they live. They are locals of the
    // tests, so they are gone before cleanup() releases either.
    std::unique_ptr<IsolatedDefaults> m_defaults;
    std::unique_ptr<DesktopProbes> m_probes;
};

// Widgets need a QApplication, so the guiless main does not fit here. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QUIB_TEST_MAIN(TestAskDialog)
#include "tst_askdialog.moc"

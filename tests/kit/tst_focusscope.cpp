// Where the keyboard focus goes when the program moves it: the ring only after a key, a
// button that disables or hides itself keeping the focus near (or handing it to what
// replaced it), and the opener of a popped screen with its ring.

#include "common/testmain.h"
#include "design/controls/quibplainbutton.h"
#include "design/kit/focushold.h"
#include "design/kit/focusscope.h"
#include "design/kit/inputmodality.h"
#include "design/kit/navstack.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window of plain buttons in a column, shown as the active window.
struct FocusWindow
{
    QWidget window;
    QVBoxLayout* column = new QVBoxLayout(&window);

    QuibPlainButton* add(const QString& name)
    {
        auto* b = new QuibPlainButton(name);
        column->addWidget(b);
        return b;
    }
    [[nodiscard]] bool show()
    {
        window.resize(300, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

// The user's last input: a key or a click somewhere that takes no focus.
void lastInput(const QString& kind, QWidget* where)
{
    if (kind == u"key")
        QTest::keyClick(where, Qt::Key_Shift);
    else
        QTest::mouseClick(where, Qt::LeftButton, {}, QPoint(2, 2));
}

} // namespace

class TestFocusScope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InputModality::follow(); }

    void ringOnlyAfterKey_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("move");
        QTest::addColumn<bool>("ring");
        // Qt's own move when the focused button is disabled carries a Tab reason.
        QTest::newRow("disabled after a key") << "key"
                                              << "disable" << true;
        QTest::newRow("disabled after a click") << "mouse"
                                                << "disable" << false;
        QTest::newRow("hidden after a click") << "mouse"
                                              << "hide" << false;
        QTest::newRow("landed after a key") << "key"
                                            << "land" << true;
        QTest::newRow("landed after a click") << "mouse"
                                              << "land" << false;
    }
    void ringOnlyAfterKey()
    {
        QFETCH(QString, input);
        QFETCH(QString, move);
        QFETCH(bool, ring);
        FocusWindow w;
        QuibPlainButton* first = w.add(QStringLiteral("Первая"));
        QuibPlainButton* second = w.add(QStringLiteral("Вторая"));
        w.add(QStringLiteral("Третья"));
        // Takes no focus from a click: only the last input changes.
        QWidget* pad = new QWidget;
        pad->setMinimumHeight(20);
        w.column->addWidget(pad);
        QVERIFY(w.show());
        // Landing gives the first control the focus; the others move it off the first.
        QuibPlainButton* had = move == u"land" ? second : first;
        had->setFocus(Qt::OtherFocusReason);
        lastInput(input, input == u"key" ? static_cast<QWidget*>(had) : pad);
        QCOMPARE(QApplication::focusWidget(), had);
        if (move == u"disable")
            first->setEnabled(false);
        else if (move == u"hide")
            first->hide();
        else
            FocusScope::land(&w.window);
        QWidget* now = move == u"land" ? first : second;
        QTRY_COMPARE(QApplication::focusWidget(), now);
        QCOMPARE(static_cast<QuibPlainButton*>(now)->focusRingShown(), ring);

        // Tab is a key: it always shows the ring.
        QTest::keyClick(now, Qt::Key_Tab);
        auto* after = qobject_cast<QuibPlainButton*>(QApplication::focusWidget());
        QVERIFY(after && after != now);
        QVERIFY(after->focusRingShown());
    }

    void heldButtonKeepsTheFocusNear_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("groupName");
        QTest::newRow("comes back when enabled") << false << QStringLiteral("Форма");
        QTest::newRow("goes to what replaced it") << true << QStringLiteral("Форма");
        QTest::newRow("unnamed group reads as the button") << false << QString();
    }
    void heldButtonKeepsTheFocusNear()
    {
        QFETCH(bool, replaced);
        QFETCH(QString, groupName);
        FocusWindow w;
        auto* group = new QWidget;
        group->setAccessibleName(groupName);
        auto* inner = new QVBoxLayout(group);
        auto* button = new QuibPlainButton(QStringLiteral("Сохранить"));
        inner->addWidget(button);
        auto* replacement = new QuibPlainButton(QStringLiteral("Готово"));
        replacement->hide();
        inner->addWidget(replacement);
        w.column->addWidget(group);
        QuibPlainButton* unrelated = w.add(QStringLiteral("Назад"));
        FocusHold::keepNear(
            button, [replacement]() -> QWidget* { return replacement->isVisible() ? replacement : nullptr; });
        QVERIFY(w.show());
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);

        if (replaced) {
            // The button goes and another takes its place in the same change.
            button->hide();
            replacement->show();
            QTRY_COMPARE(QApplication::focusWidget(), replacement);
            QVERIFY(replacement->focusRingShown());
            return;
        }
        button->setEnabled(false);
        // Never on to the next control: it waits on the group, which a reader hears as
        // the group, or as the waiting button, busy, where the group has no name.
        QTRY_COMPARE(QApplication::focusWidget(), group);
        QVERIFY(!unrelated->hasFocus());
        QAccessibleInterface* waiting = QAccessible::queryAccessibleInterface(group);
        QCOMPARE(waiting->text(QAccessible::Name),
                 groupName.isEmpty() ? QStringLiteral("Сохранить") : groupName);
        QCOMPARE(waiting->state().busy, groupName.isEmpty());
        button->setEnabled(true);
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY(button->focusRingShown());
        QCOMPARE(QAccessible::queryAccessibleInterface(group)->text(QAccessible::Name), groupName);
    }

    void heldButtonHandsOnWhenItGoesLater()
    {
        // Disabled while it works, then gone with the answer: the focus moves from
        // where it waited to what came instead.
        FocusWindow w;
        auto* group = new QWidget;
        group->setAccessibleName(QStringLiteral("Вход"));
        auto* inner = new QVBoxLayout(group);
        auto* button = new QuibPlainButton(QStringLiteral("Разрешить вход"));
        inner->addWidget(button);
        w.column->addWidget(group);
        auto* done = new QuibPlainButton(QStringLiteral("Готово"));
        done->hide();
        w.column->addWidget(done);
        w.add(QStringLiteral("Назад"));
        FocusHold::keepNear(button, [done]() -> QWidget* { return done->isVisible() ? done : nullptr; });
        QVERIFY(w.show());
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Shift);
        button->setEnabled(false);
        QTRY_COMPARE(QApplication::focusWidget(), group);
        button->hide();
        done->show();
        QTRY_COMPARE(QApplication::focusWidget(), done);
    }

    void openerGetsItsRingBack_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("ring");
        QTest::newRow("Escape") << "key" << true;
        QTest::newRow("click") << "mouse" << false;
    }
    void openerGetsItsRingBack()
    {
        QFETCH(QString, input);
        QFETCH(bool, ring);
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        auto* root = new QWidget;
        auto* rootColumn = new QVBoxLayout(root);
        rootColumn->addWidget(new QuibPlainButton(QStringLiteral("Первая")));
        auto* opener = new QuibPlainButton(QStringLiteral("Открыть"));
        rootColumn->addWidget(opener);
        auto* nav = new NavStack(root);
        box->addWidget(nav);
        window.resize(300, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Shift);
        QVERIFY(opener->focusRingShown());

        auto* screen = new QWidget;
        auto* screenColumn = new QVBoxLayout(screen);
        auto* inside = new QuibPlainButton(QStringLiteral("Внутри"));
        screenColumn->addWidget(inside);
        nav->push(screen);
        // Pushed by a key: the screen's first control shows the ring.
        QTRY_VERIFY(screen->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(inside->focusRingShown());

        if (input == u"key") {
            QTest::keyClick(inside, Qt::Key_Escape);
        } else {
            QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(1, 1));
            nav->pop();
        }
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(QApplication::focusWidget(), opener);
        QCOMPARE(opener->focusRingShown(), ring);
    }
};

QUIB_TEST_MAIN(TestFocusScope)
#include "tst_focusscope.moc"

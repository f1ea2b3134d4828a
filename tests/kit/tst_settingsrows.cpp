// The settings-row kit: rows show their caller's value (a refused change springs
// back), feedback once per change, the layout rules the screens rely on, the link's
// push request, and a rendered sample section.

#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/backdrop/backdrop.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/navstack.h"
#include "design/kit/settingschoice.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingsinfo.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstexts.h"
#include "design/kit/settingstoggle.h"
#include "design/motion/quibframeclock.h"
#include "kit/virtualtime.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A screen that takes push requests, like a navigation stack.
class Stack : public QWidget
{
public:
    // Holds the widgets built by push requests, in arrival order. The stack gives them no parent
    // and never deletes them, so the test that triggers a push has to free the result.
    QList<QWidget*> pushed;
    bool event(QEvent* e) override
    {
        // The type check is what permits the static_cast below. Building happens right here, so a
        // destination exists as soon as the request has been delivered.
        if (e->type() == NavStack::PushEvent::type()) {
            pushed << static_cast<NavStack::PushEvent*>(e)->build();
            // Accepting the event and returning true mark the request as handled; everything else
            // takes the normal QWidget path.
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

// Qt Test runs the private slots. A slot ending in _data supplies the rows for the slot it is
// named after, and init() and cleanup() run around every test function and every data row.
class TestSettingsRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test or data row starts with its own VirtualTime, so no clock state carries over from
    // the one before.
    void init() { m_time = std::make_unique<VirtualTime>(); }
    // Resetting here destroys the old clock before the next init() builds one. Assignment in
    // init() alone would construct the new object while the old one was still alive.
    void cleanup() { m_time.reset(); }

    void toggleShowsWhatTheCallerStores_data()
    {
        QTest::addColumn<bool>("accepts");
        QTest::newRow("applied") << true;
        QTest::newRow("refused springs back") << false;
    }
    // One click is sent to a row whose caller either stores the new value or drops it. In both
    // cases the row must end up showing what the getter returns, not what was clicked.
    void toggleShowsWhatTheCallerStores()
    {
        QFETCH(bool, accepts);
        QWidget screen;
        bool stored = false;
        QList<bool> asked;
        auto* row = SettingsRows::toggle(
            QStringLiteral("Kill switch"), QStringLiteral("Блокировать трафик без VPN"),
            QStringLiteral("lock.shield.fill"), [&stored] { return stored; },
            [&](bool v) {
                asked << v;
                if (accepts)
                    stored = v;
            });
        auto* box = new QVBoxLayout(&screen);
        box->addWidget(row);
        // The spy is attached before the click, since it records only signals emitted after its
        // construction.
        QSignalSpy feedback(row, &SettingsToggle::selectionFeedback);
        row->control()->click();
        runFrames();
        // The setter must be asked exactly once, with true, even when the caller refuses. The
        // checks below then split: accepted gives knob 1.0, a lit icon and one feedback; refused
        // gives knob 0.0, an unlit icon and none.
        QCOMPARE(asked, QList<bool>{true});
        QCOMPARE(row->shown(), accepts);
        QCOMPARE(row->control()->isOn(), accepts);
        QCOMPARE(row->control()->knob(), accepts ? 1.0 : 0.0);
        QCOMPARE(row->icon()->lit(), accepts);
        QCOMPARE(feedback.count(), accepts ? 1 : 0);
    }

    // The stored values change without any click, so the rows can learn of it only when refresh()
    // makes them read their getters again.
    void outsideChangeShowsOnRefresh()
    {
        QWidget screen;
        bool stored = false;
        auto* box = new QVBoxLayout(&screen);
        // The setter does nothing, so whatever the row shows later must have come from the getter.
        auto* a = SettingsRows::toggle(
            QStringLiteral("Автоподключение"), QString(), QStringLiteral("bolt.fill"),
            [&stored] { return stored; }, [](bool) {});
        int option = 0;
        auto* first = SettingsRows::choice(
            QStringLiteral("Тёмная"), std::nullopt, [&] { return option == 0; }, [] {});
        auto* second = SettingsRows::choice(
            QStringLiteral("Светлая"), std::nullopt, [&] { return option == 1; }, [] {});
        box->addWidget(a);
        box->addWidget(first);
        box->addWidget(second);
        QSignalSpy feedback(a, &SettingsToggle::selectionFeedback);
        stored = true;
        option = 1;
        // Passing the screen is enough to reach all three rows. With option going from 0 to 1, the
        // first row loses its selection and the second gains it.
        SettingsRows::refresh(&screen);
        QVERIFY(a->shown());
        QVERIFY(!first->selected() && second->selected());
        SettingsRows::refresh(&screen); // nothing changed: no second feedback
        // The count covers both refreshes: the first turned the toggle from off to on, and the
        // second found the same value.
        QCOMPARE(feedback.count(), 1);
    }

    void choiceMovesTheCheckMark()
    {
        QWidget screen;
        QString theme = QStringLiteral("night");
        auto* box = new QVBoxLayout(&screen);
        QList<SettingsChoice*> rows;
        // The key is captured by value because the loop variable is gone by the time the callbacks
        // run; theme is captured by reference so that all rows read and write the same string.
        for (const QString& key : {QStringLiteral("brand"), QStringLiteral("night"), QStringLiteral("day")}) {
            auto* row = SettingsRows::choice(
                key, std::nullopt, [&theme, key] { return theme == key; }, [&theme, key] { theme = key; });
            rows << row;
            box->addWidget(row);
        }
        // rows[1] is "night", selected at the start, and rows[2] is "day", about to be picked.
        QSignalSpy oldFeedback(rows[1], &SettingsChoice::selectionFeedback);
        QSignalSpy newFeedback(rows[2], &SettingsChoice::selectionFeedback);
        // A row that is selected from the start shows its full check mark at once, before any
        // frame has run.
        QVERIFY(rows[1]->isChecked() && rows[1]->checkPresence() == 1.0);
        // Only rows[2] is clicked, yet rows[1] must drop its mark too, without the test calling
        // refresh().
        QTest::mouseClick(rows[2], Qt::LeftButton, {}, rows[2]->rect().center());
        QCOMPARE(theme, QStringLiteral("day"));
        QVERIFY(rows[2]->selected() && !rows[1]->selected());
        // The checked state is tested before the frames run and the drawn mark's presence after
        // them: the state flips at once, while the mark is compared only at its end value.
        QVERIFY(rows[2]->isChecked() && !rows[1]->isChecked());
        runFrames();
        QCOMPARE(rows[2]->checkPresence(), 1.0);
        QCOMPARE(rows[1]->checkPresence(), 0.0);
        // Losing the selection counts as a change as well, so the old row and the new one each
        // report once.
        QCOMPARE(oldFeedback.count(), 1);
        QCOMPARE(newFeedback.count(), 1);

        // A caller that ignores the pick leaves every row as it was.
        const QString before = theme;
        auto* stubborn = SettingsRows::choice(
            QStringLiteral("Авто"), std::nullopt, [] { return false; }, [] {});
        box->addWidget(stubborn);
        QTest::mouseClick(stubborn, Qt::LeftButton, {}, stubborn->rect().center());
        QVERIFY(!stubborn->isChecked());
        QCOMPARE(theme, before);
    }

    // A missing subtitle comes in two forms, an empty QString for the toggle and std::nullopt for
    // the choice. Both must leave the subtitle label out altogether instead of creating a blank
    // one.
    void emptySubtitleTakesNoLine()
    {
        auto* with = SettingsRows::toggle(
            QStringLiteral("A"), QStringLiteral("подпись"), QStringLiteral("bolt.fill"), [] { return false; },
            [](bool) {});
        auto* without = SettingsRows::toggle(
            QStringLiteral("A"), QString(), QStringLiteral("bolt.fill"), [] { return false; }, [](bool) {});
        auto* choice = SettingsRows::choice(
            QStringLiteral("A"), std::nullopt, [] { return false; }, [] {});
        QVERIFY(with->texts()->subtitle() != nullptr);
        QVERIFY(without->texts()->subtitle() == nullptr);
        QVERIFY(choice->findChild<SettingsTexts*>()->subtitle() == nullptr);
        QVERIFY(without->sizeHint().height() < with->sizeHint().height());
        // These rows were never put in a layout or given a parent, so the test frees them itself.
        delete with;
        delete without;
        delete choice;
    }

    void errorTextTakesNoSpaceWithoutText()
    {
        QWidget column;
        auto* box = new QVBoxLayout(&column);
        box->setSpacing(10);
        auto* top = new QLabel(QStringLiteral("поле"));
        auto* error = SettingsRows::errorText(std::nullopt);
        auto* bottom = new QLabel(QStringLiteral("кнопка"));
        box->addWidget(top);
        box->addWidget(error);
        box->addWidget(bottom);
        // The column gets exactly its hinted height, so there is no spare space to share out among
        // the widgets.
        column.resize(300, column.sizeHint().height());
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. The gap must be
        // a single spacing of 10; an empty but visible error row would bring a second spacing and
        // make it at least 20.
        QCOMPARE(bottom->y() - top->geometry().bottom() - 1, 10);
        error->setText(QStringLiteral("Неверный код"));
        // Runs the layout now instead of waiting for the event loop to do it.
        box->activate();
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Неверный код"));
    }

    // At 220 wide the 37-character value doesn't fit, so it is cut in the middle: the start "2a0"
    // and the end "789" stay, with an ellipsis between them.
    void infoKeepsBothEndsOfALongValue()
    {
        const QString value = QStringLiteral("2a01:4f8:c17:1234:abcd:ef01:2345:6789");
        auto* row = SettingsRows::info(QStringLiteral("Адрес"), value, QStringLiteral("network"));
        row->resize(220, row->sizeHint().height());
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row));
        const QString shown = row->shownValue();
        QVERIFY2(shown.size() < value.size(), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("2a0")));
        QVERIFY(shown.endsWith(QStringLiteral("789")));
        QVERIFY(shown.contains(QChar(0x2026)));
        // Widening the row must bring the whole value back, so the row has to keep the full text
        // and not just the shortened one.
        row->resize(600, row->height());
        QCOMPARE(row->shownValue(), value);
        delete row;
    }

    void iconWashes_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QColor>("unlitBase");
        QTest::newRow("day") << "day" << QColor(Qt::black);
        QTest::newRow("night") << "night" << QColor(Qt::white);
    }
    void iconWashes()
    {
        QFETCH(QString, palette);
        QFETCH(QColor, unlitBase);
        const QuibPalette& pal = QuibPalette::resolve(palette, true);
        // The theme is shared, so the palette has to be in place before the icons are built and
        // asked for their colours.
        QuibTheme::shared().setPalette(pal);
        SettingsIcon lit(QStringLiteral("globe"), true), unlit(QStringLiteral("globe"), false);
        QCOMPARE(lit.size(), QSize(32, 32));
        // rgb() ignores alpha, so the base colour and the wash strength are checked separately.
        // The tolerance allows for rounding: 0.16 in 8 bits is 41/255, about 0.1608.
        QCOMPARE(lit.plateColor().rgb(), pal.brand.rgb());
        QVERIFY(qAbs(lit.plateColor().alphaF() - 0.16) < 0.005);
        QCOMPARE(lit.glyphColor(), pal.brand);
        QCOMPARE(unlit.plateColor().rgb(), unlitBase.rgb());
        QVERIFY(qAbs(unlit.plateColor().alphaF() - 0.07) < 0.005);
        QCOMPARE(unlit.glyphColor(), pal.hint);
    }

    // The link sits in a section, which sits in the stack. Its push request has to climb through
    // both levels before Stack::event() builds the destination.
    void linkPushesThroughItsParents()
    {
        Stack stack;
        auto* box = new QVBoxLayout(&stack);
        auto* section = SettingsRows::section(QStringLiteral("Аккаунт"), QStringLiteral("person.fill"));
        int built = 0;
        QuibPlainButton* link =
            SettingsRows::link(QStringLiteral("Устройства"), QStringLiteral("Этот Mac и другие"),
                               QStringLiteral("laptopcomputer"), [&built] {
                                   ++built;
                                   return new QLabel(QStringLiteral("Устройства"));
                               });
        section->addRow(link);
        box->addWidget(section);
        QCOMPARE(built, 0); // the destination is built when followed
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QCOMPARE(built, 1);
        QCOMPARE(stack.pushed.size(), 1);
        delete stack.pushed.first();
        // With no stack above the widget nobody takes the request, and push() reports that by
        // returning false.
        QWidget orphan;
        QVERIFY(!SettingsRows::push(&orphan, [] { return nullptr; }));
    }

    // The row holds key and label pairs: the caller deals in keys such as "awg", and the row shows
    // the matching label. The setter is empty, so the second label can come only from the refresh.
    void pickerShowsTheCallersKey()
    {
        QWidget screen;
        auto* box = new QVBoxLayout(&screen);
        QString protocol = QStringLiteral("wg");
        auto* row = SettingsRows::picker(
            QStringLiteral("Протокол"), QStringLiteral("network"), [&protocol] { return protocol; },
            {{QStringLiteral("wg"), QStringLiteral("WireGuard")},
             {QStringLiteral("awg"), QStringLiteral("AmneziaWG")}},
            [](const QString&) {});
        box->addWidget(row);
        QCOMPARE(row->choice()->shownLabel(), QStringLiteral("WireGuard"));
        protocol = QStringLiteral("awg");
        SettingsRows::refresh(&screen);
        QCOMPARE(row->choice()->shownLabel(), QStringLiteral("AmneziaWG"));
    }

    void render_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::newRow("brand") << "brand";
        QTest::newRow("day") << "day";
    }
    void render()
    {
        QFETCH(QString, palette);
        const QuibPalette& pal = QuibPalette::resolve(palette, true);
        QuibTheme::shared().setPalette(pal);
        Backdrop screen(pal.brand, true);
        screen.resize(440, 760);
        auto* column = new QVBoxLayout(&screen);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(22);
        // One toggle starts on and the other off, so the picture shows both states.
        bool kill = true, lan = false;
        QString protocol = QStringLiteral("awg");
        column->addWidget(SettingsRows::section(
            QStringLiteral("Подключение"), QStringLiteral("bolt.fill"),
            QStringLiteral("Kill switch блокирует интернет, пока VPN не подключён."),
            QList<QWidget*>{
                SettingsRows::toggle(
                    QStringLiteral("Kill switch"), QStringLiteral("Блокировать трафик без VPN"),
                    QStringLiteral("lock.shield.fill"), [&] { return kill; }, [&](bool v) { kill = v; }),
                SettingsRows::divider(),
                SettingsRows::toggle(
                    QStringLiteral("Доступ к локальной сети"), QString(), QStringLiteral("wifi.router.fill"),
                    [&] { return lan; }, [&](bool v) { lan = v; }),
                SettingsRows::divider(),
                SettingsRows::picker(
                    QStringLiteral("Протокол"), QStringLiteral("network"), [&] { return protocol; },
                    {{QStringLiteral("wg"), QStringLiteral("WireGuard")},
                     {QStringLiteral("awg"), QStringLiteral("AmneziaWG")}},
                    [&](const QString& k) { protocol = k; }),
                SettingsRows::divider(),
                SettingsRows::link(QStringLiteral("DNS"), QStringLiteral("Серверы и блокировка рекламы"),
                                   QStringLiteral("globe"), [] { return new QWidget; }),
                SettingsRows::divider(),
                SettingsRows::info(QStringLiteral("Версия"),
                                   QStringLiteral("2.4.1 (build 2026.12.14-abcdef0123456789)"),
                                   QStringLiteral("info.circle"))}));
        // Selects the middle choice, so the picture has an unchecked row on either side of it.
        int theme = 1;
        column->addWidget(SettingsRows::section(
            QStringLiteral("Оформление"), QStringLiteral("paintpalette.fill"), std::nullopt,
            QList<QWidget*>{
                SettingsRows::choice(
                    QStringLiteral("Фирменная"), QStringLiteral("Зелёная тёмная"), [&] { return theme == 0; },
                    [&] { theme = 0; }),
                SettingsRows::divider(),
                SettingsRows::choice(
                    QStringLiteral("Ночная"), std::nullopt, [&] { return theme == 1; }, [&] { theme = 1; }),
                SettingsRows::divider(),
                SettingsRows::choice(
                    QStringLiteral("Дневная"), std::nullopt, [&] { return theme == 2; },
                    [&] { theme = 2; })}));
        column->addWidget(SettingsRows::errorText(QStringLiteral("Настройки ещё не загружены")));
        column->addWidget(SettingsRows::errorText(std::nullopt));
        // Takes up the spare height of the 760-high screen, which keeps the sections at their own
        // height at the top.
        column->addStretch(1);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Lets running animations finish, so the saved picture shows the rows at rest.
        runFrames();
        // The shared row geometry: the icon plate sits 14 pt in from the card's edge.
        const auto* section = screen.findChild<SettingsSection*>();
        const auto* icon = section->parts().card->findChild<SettingsIcon*>();
        // The position is measured from the card, so the column's margin of 20 doesn't enter into
        // it. findChild() may pick any matching icon, as the inset is common to the rows.
        QCOMPARE(icon->mapTo(section->parts().card, QPoint(0, 0)).x(), 14);
        // The palette name goes into the file name, so the two data rows don't overwrite each
        // other's picture. A failed save fails the test.
        QVERIFY(screen.grab().save(
            QDir(testOutputDir()).filePath(QStringLiteral("kit-settings-%1.png").arg(palette))));
    }

private:
    // Set only between init() and cleanup(); null outside a running test.
    std::unique_ptr<VirtualTime> m_time;
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QUIB_TEST_MAIN(TestSettingsRows)
#include "tst_settingsrows.moc"

// A row of buttons stays side by side while they fit at their preferred widths and
// stacks in a narrow window, asking its column for the height either way.

#include "screen/fitrow.h"

#include "common/fixtures.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

class TestFitRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("room for both") << 400 << false;
        QTest::newRow("just room") << -1 << false;
        QTest::newRow("a pixel short") << -2 << true;
        QTest::newRow("narrow") << 120 << true;
    }
    void layout()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        QWidget column;
        auto* box = new QVBoxLayout(&column);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto* row = new FitRow(10);
        auto* first = new QPushButton(QStringLiteral("Отправить отчёт"));
        auto* second = new QPushButton(QStringLiteral("Не отправлять"));
        row->addWidget(first, 1);
        row->addWidget(second);
        box->addWidget(row);
        auto* below = new QWidget;
        below->setFixedHeight(20);
        box->addWidget(below);
        box->addStretch(1);
        // -1: exactly both preferred widths and the gap; -2: one pixel less.
        const int both = first->sizeHint().width() + second->sizeHint().width() + 10;
        if (width < 0)
            width = both + width + 1;
        column.resize(width, 400);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        runPostedWork();

        QCOMPARE(row->stacked(), stacked);
        QVERIFY(!first->geometry().intersects(second->geometry()));
        QVERIFY(row->rect().contains(first->geometry()));
        QVERIFY(row->rect().contains(second->geometry()));
        if (stacked) {
            QVERIFY(second->y() >= first->geometry().bottom());
            QCOMPARE(first->width(), width);
        } else {
            QCOMPARE(first->y(), second->y());
        }
        // The block under the row starts where the row ends.
        QCOMPARE(below->y(), row->geometry().bottom() + 1);
        QCOMPARE(row->height(), row->heightForWidth(width));
    }
};

QTEST_MAIN(TestFitRow)
#include "tst_fitrow.moc"

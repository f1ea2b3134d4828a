// Scroll indicators overlay the content instead of narrowing it.

#include "common/testmain.h"
#include "design/controls/quibstyle.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

class TestQuibStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(new QuibStyle); }

    // A column that scrolls keeps its whole width, so content centred in it stays
    // centred in the window; the indicator sits over its right edge.
    void scrollBarTakesNoWidth()
    {
        QScrollArea area;
        area.setFrameShape(QFrame::NoFrame);
        area.setWidgetResizable(true);
        area.setWidget(new QLabel(QStringLiteral("строка\n").repeated(200)));
        area.resize(440, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        QScrollBar* bar = area.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(area.viewport()->width(), 440);
        QCOMPARE(area.widget()->width(), 440);
        const QRect barRect(bar->mapTo(&area, QPoint(0, 0)), bar->size());
        QVERIFY(barRect.right() <= 439);
        QVERIFY(barRect.width() < 16);
        QVERIFY(area.viewport()->geometry().intersects(barRect));
    }
};

QUIB_TEST_MAIN(TestQuibStyle)
#include "tst_quibstyle.moc"

// A row of buttons stays side by side while they fit at their preferred widths and
// stacks in a narrow window, asking its column for the height either way.

#include "common/testmain.h"
#include "screen/fitrow.h"

#include "common/fixtures.h"

#include <QLabel>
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

    // A text that wraps may give up width down to its least before the row stacks; a
    // control with an alignment keeps its own size in its place, at the row's trailing
    // edge; the row's margins pad both shapes.
    void shrinkingTextBesideAnAlignedButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<bool>("squeezed");
        // Widths inside the margins, relative to the text's least and preferred widths:
        // -1 both preferred, -2 between least and preferred, -3 a pixel under the least.
        QTest::newRow("both preferred") << -1 << false << false;
        QTest::newRow("text squeezed") << -2 << false << true;
        QTest::newRow("below the least") << -3 << true << false;
        QTest::newRow("narrow") << 150 << true << false;
    }
    void shrinkingTextBesideAnAlignedButton()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        QFETCH(bool, squeezed);
        const QMargins margins(7, 5, 9, 6);
        QWidget column;
        auto* box = new QVBoxLayout(&column);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto* row = new FitRow(12);
        row->setContentsMargins(margins);
        auto* text =
            new QLabel(QStringLiteral("Очень длинное название сервера, которое переносится на строки"));
        text->setWordWrap(true);
        auto* button = new QPushButton(QStringLiteral("Подключиться"));
        const int least = 120;
        row->addWidget(text, FitRow::Cell{1, {}, least});
        row->addWidget(button, FitRow::Cell{0, Qt::AlignRight | Qt::AlignVCenter});
        box->addWidget(row);
        auto* below = new QWidget;
        below->setFixedHeight(20);
        box->addWidget(below);
        // No stretch under the blocks and no minimum from the window: the column is exactly
        // as high as its blocks need, as a card's column is.
        box->setSizeConstraint(QLayout::SetNoConstraint);
        const int sides = margins.left() + margins.right();
        const int gap = 12 + button->sizeHint().width();
        const int preferred = text->sizeHint().width() + gap;
        if (width == -1)
            width = preferred + sides;
        else if (width == -2)
            width = (least + gap + preferred) / 2 + sides;
        else if (width == -3)
            width = least + gap - 1 + sides;
        column.resize(width, row->heightForWidth(width) + below->height());
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        runPostedWork();

        QCOMPARE(row->stacked(), stacked);
        const QRect inner = row->contentsRect();
        QVERIFY(inner.contains(text->geometry()));
        QVERIFY(inner.contains(button->geometry()));
        QVERIFY(!text->geometry().intersects(button->geometry()));
        // The button keeps its own size at the trailing edge in either shape.
        QCOMPARE(button->size().width(), button->sizeHint().width());
        QCOMPARE(button->geometry().right(), inner.right());
        if (stacked) {
            QCOMPARE(text->width(), inner.width());
            QVERIFY(button->y() > text->geometry().bottom());
        } else {
            QVERIFY(text->width() >= least);
            QCOMPARE(text->width() < text->sizeHint().width(), squeezed);
            QVERIFY(std::abs(button->geometry().center().y() - inner.center().y()) <= 1);
        }
        // The text has all the lines it needs at the width it got.
        QVERIFY(text->height() >= text->heightForWidth(text->width()));
        QCOMPARE(row->height(), row->heightForWidth(width));
        QCOMPARE(below->y(), row->geometry().bottom() + 1);
    }
};

QUIB_TEST_MAIN(TestFitRow)
#include "tst_fitrow.moc"

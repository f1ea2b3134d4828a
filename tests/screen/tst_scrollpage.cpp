// A screen's scrolling page takes the height of its content at the width it is given, and
// a new height repaints only the blocks that moved.

#include "common/testmain.h"
#include "screen/scrollpage.h"

#include "common/fixtures.h"

#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A block of text as the screens' rows report it: its height follows its width, and its
// minimum is the height at its narrowest width.
class TextBlock : public QWidget
{
public:
    TextBlock()
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return (24000 + width - 1) / width; }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    QSize minimumSizeHint() const override { return {100, heightForWidth(100)}; }
};

// Counts the frames the style is asked to draw.
class FrameCounter : public QProxyStyle
{
public:
    int frames = 0;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ShapedFrame)
            ++const_cast<FrameCounter*>(this)->frames;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

class TestScrollPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageEndsUnderItsLastBlock_data()
    {
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("blocks of text") << true;
        QTest::newRow("fixed blocks") << false;
    }

    void pageEndsUnderItsLastBlock()
    {
        QFETCH(bool, wrapped);
        const std::unique_ptr<QScrollArea> scroll(screenScroll());
        scroll->resize(400, 300);
        auto* page = new ScrollPage;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(10, 10, 10, 30);
        QWidget* last = nullptr;
        for (int i = 0; i < 6; ++i) {
            if (wrapped) {
                last = new TextBlock;
            } else {
                last = new QWidget;
                last->setFixedHeight(150);
            }
            column->addWidget(last);
        }
        column->addStretch(1);
        scroll->setWidget(page);
        scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(scroll.get()));

        // The whole column can be reached, and nothing but the bottom margin lies under it.
        QTRY_COMPARE(page->width(), scroll->viewport()->width());
        QTRY_COMPARE(page->height() - last->geometry().bottom() - 1, 30);
        QVERIFY(page->height() > scroll->viewport()->height());
        QCOMPARE(scroll->verticalScrollBar()->maximum(), page->height() - scroll->viewport()->height());
    }

    // A block that grows or shrinks moves the blocks under it and changes the page's
    // height; the blocks above it stay where they are and are not painted again.
    void newHeightRepaintsOnlyWhatMoved()
    {
        const std::unique_ptr<QScrollArea> scroll(screenScroll());
        scroll->resize(400, 300);
        auto* page = new ScrollPage;
        auto* column = new QVBoxLayout(page);
        QList<QWidget*> blocks;
        for (int i = 0; i < 4; ++i) {
            blocks << new QWidget;
            blocks.last()->setFixedHeight(80);
            column->addWidget(blocks.last());
        }
        column->addStretch(1);
        scroll->setWidget(page);
        scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(scroll.get()));
        QTRY_VERIFY(page->height() > scroll->viewport()->height());

        for (const int height : {105, 80}) {
            PaintCounter above, below;
            blocks[0]->installEventFilter(&above);
            blocks[2]->installEventFilter(&below);
            const int pageHeight = page->height();
            blocks[1]->setFixedHeight(height);
            QTRY_COMPARE(page->height(), pageHeight + (height == 105 ? 25 : -25));
            QTRY_VERIFY(below.count > 0);
            QCOMPARE(above.count, 0);
        }
    }

    // A screen's scroll area has no frame and does not ask the style to draw one on each
    // repaint; given a frame, it draws it.
    void onlyAFrameIsDrawn()
    {
        FrameCounter style; // outlives the area
        const std::unique_ptr<QScrollArea> scroll(screenScroll());
        scroll->setStyle(&style);
        scroll->resize(200, 100);
        scroll->grab();
        QCOMPARE(style.frames, 0);
        scroll->setFrameShape(QFrame::Box);
        scroll->grab();
        QVERIFY(style.frames > 0);
    }
};

QUIB_TEST_MAIN(TestScrollPage)
#include "tst_scrollpage.moc"

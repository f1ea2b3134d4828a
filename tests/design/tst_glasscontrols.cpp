// Glass, buttons, the back bar, and the rule that glass never re-blurs per paint.

#include "common/fixtures.h"
#include "common/testmain.h"
#include "design/controls/heightmemo.h"
#include "design/controls/liveline.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibbarbutton.h"
#include "design/controls/quibbuttonlabel.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/motion/quibframeclock.h"
#include "platform/glassbackdrop.h"
#include "platform/glasspainter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
QImage gradient(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, Qt::darkGreen);
    g.setColorAt(1, Qt::black);
    p.fillRect(img.rect(), g);
    return img;
}

// Two paintings of one piece of glass: equal but for the anti-aliasing of a few edge pixels.
bool sameGlass(const QImage& a, const QImage& b)
{
    return pixelsApart(a, b, 2) < a.width() * a.height() / 160;
}

// One piece of glass as the card would paint it. `direct` draws through a transform no
// kept face can serve (a scale a billionth off one), so the result never comes from one.
QImage glassOf(const QWidget* card, const QPainterPath& shape, const GlassMaterial& material,
               bool direct = false)
{
    QImage img(card->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    if (direct)
        p.setTransform(QTransform::fromScale(1.0, 1.0 + 1e-9));
    GlassPainter::paint(p, card, shape, material);
    p.end();
    return img;
}

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject
{
public:
    explicit LayoutRequests(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

} // namespace

class TestGlassControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QuibFrameClock::shared().setManual(true);
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
    }
    void cleanup() { QuibFrameClock::shared().setManual(false); }

    void glassButtonPressAndDisabled()
    {
        QuibGlassButton b(QStringLiteral("Подключить"), true);
        b.resize(b.sizeHint());
        QCOMPARE(b.shownOpacity(), 1.0);
        QCOMPARE(b.shownScale(), 1.0);
        QVERIFY(b.height() >= 44);

        QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
        for (int i = 0; i < 60; ++i)
            QuibFrameClock::shared().advance(1.0 / 60.0);
        QVERIFY(std::abs(b.shownOpacity() - 0.8) < 1e-3);
        QVERIFY(std::abs(b.shownScale() - 0.97) < 1e-3);
        QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
        for (int i = 0; i < 60; ++i)
            QuibFrameClock::shared().advance(1.0 / 60.0);
        QCOMPARE(b.shownOpacity(), 1.0);
        QCOMPARE(b.shownScale(), 1.0);

        // Disabled: 0.45, and a click neither dims further nor shrinks it.
        b.setEnabled(false);
        QSignalSpy clicked(&b, &QAbstractButton::clicked);
        QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
        for (int i = 0; i < 30; ++i)
            QuibFrameClock::shared().advance(1.0 / 60.0);
        QCOMPARE(b.shownOpacity(), 0.45);
        QCOMPARE(b.shownScale(), 1.0);
        QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
        QCOMPARE(clicked.count(), 0);
    }

    void glassButtonWrapsToTwoLines()
    {
        QuibGlassButton b(
            QStringLiteral("Очень длинная надпись на кнопке, которая никак не помещается в одну строку "
                           "и даже в две строки тоже не влезает целиком"));
        const int oneLine = b.heightForWidth(2000);
        const int narrow = b.heightForWidth(200);
        QCOMPARE(oneLine, 44);
        QVERIFY(narrow > oneLine);
        // Cut after the second line: a narrower button grows no taller.
        QCOMPARE(b.heightForWidth(120), narrow);
    }

    // A wrapped label's height for a width is kept between layout passes: every change
    // that moves its text must still give the height a fresh label gives.
    // A layout pass asks a wrapped text for a handful of widths in turn (the home screen's
    // column asks its hint line for five); each is measured once while the text stays.
    void heightsOfAPassAreMeasuredOnce()
    {
        HeightMemo<QString> memo;
        int measured = 0;
        const auto measure = [&](int w) {
            ++measured;
            return 10000 / w;
        };
        for (int pass = 0; pass < 3; ++pass)
            for (const int w : {150, 440, 266, 412, 426, 380})
                QCOMPARE(memo.height(QStringLiteral("hint"), w, measure), 10000 / w);
        QCOMPARE(measured, 6);
        QCOMPARE(memo.height(QStringLiteral("another hint"), 150, measure), 10000 / 150);
        QCOMPARE(measured, 7);
    }

    void textLabelHeightFollowsEveryChange_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("longer text") << 0;
        QTest::newRow("larger font") << 1;
        QTest::newRow("contents margins") << 2;
        QTest::newRow("wrapping off and on") << 3;
    }
    void textLabelHeightFollowsEveryChange()
    {
        QFETCH(int, change);
        const QString shortText = QStringLiteral("Скачки в вашей сети");
        QuibTextLabel label(shortText, QuibFont::caption(), QuibTextLabel::hintRole);
        label.setWordWrap(true);
        const int before = label.heightForWidth(120);
        QCOMPARE(label.heightForWidth(120), before);
        // Measured anew by a label that has measured nothing yet.
        QuibTextLabel fresh(shortText, label.font(), QuibTextLabel::hintRole);
        fresh.setWordWrap(true);
        const auto both = [&](auto&& apply) {
            apply(static_cast<QLabel&>(label));
            apply(fresh);
        };
        switch (change) {
        case 0:
            both([](QLabel& l) {
                l.setText(l.text() + QStringLiteral(" — Wi-Fi, провайдер, соседи по сети"));
            });
            break;
        case 1:
            both([](QLabel& l) {
                QFont f = l.font();
                f.setPointSizeF(f.pointSizeF() * 2);
                l.setFont(f);
            });
            break;
        case 2:
            both([](QLabel& l) { l.setContentsMargins(0, 10, 0, 10); });
            break;
        default:
            both([](QLabel& l) { l.setWordWrap(false); });
            QCOMPARE(label.heightForWidth(120), fresh.heightForWidth(120));
            both([](QLabel& l) { l.setWordWrap(true); });
            break;
        }
        QCOMPARE(label.heightForWidth(120), fresh.heightForWidth(120));
        QVERIFY(change == 3 || label.heightForWidth(120) > before);
        // Other widths are measured for themselves.
        QCOMPARE(label.heightForWidth(60), fresh.heightForWidth(60));
        QCOMPARE(label.heightForWidth(400), fresh.heightForWidth(400));
    }

    // A word wider than the label is broken inside; a text whose words fit wraps and
    // measures exactly as QLabel's own.
    void textLabelBreaksOnlyTooLongWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tooLong");
        QTest::newRow("ordinary") << QStringLiteral("Скачки в вашей сети — Wi-Fi, провайдер, соседи по сети")
                                  << false;
        QTest::newRow("one long word") << QStringLiteral("0f9e8d7c6b5a49382716").repeated(10) << true;
        QTest::newRow("long word among short")
            << QStringLiteral("ключ ") + QStringLiteral("ab12").repeated(40) + QStringLiteral(" готов")
            << true;
    }
    void textLabelBreaksOnlyTooLongWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, tooLong);
        QuibTextLabel label(text, QuibFont::caption(), QuibTextLabel::hintRole);
        label.setWordWrap(true);
        QLabel plain(text);
        plain.setFont(label.font());
        plain.setWordWrap(true);
        const int width = 160;
        const int line = label.fontMetrics().height();
        if (!tooLong) {
            QCOMPARE(label.heightForWidth(width), plain.heightForWidth(width));
            // A long ordinary word may be broken in a squeezed row, never asks for more.
            QVERIFY(label.minimumSizeHint().width() <= plain.minimumSizeHint().width());
            QCOMPARE(label.minimumSizeHint().height(), plain.minimumSizeHint().height());
            QCOMPARE(label.sizeHint(), plain.sizeHint());
            return;
        }
        // The plain label wants the whole word on a line; ours asks far less.
        QVERIFY(plain.minimumSizeHint().width() > width);
        QVERIFY(label.minimumSizeHint().width() < width);
        QVERIFY(label.sizeHint().width() < plain.sizeHint().width());
        // Every line of the broken text fits the width, and the height holds them all.
        const QStringList lines = QuibTextLabel::brokenLines(text, label.font(), width).split(u'\n');
        QVERIFY(lines.size() > 2);
        for (const QString& l : lines)
            QVERIFY2(label.fontMetrics().horizontalAdvance(l) <= width, qPrintable(l));
        QCOMPARE(lines.join(QString()).remove(u' '), QString(text).remove(u' '));
        QVERIFY(label.heightForWidth(width) >= lines.size() * line);
        // Painted at that width, ink reaches the last line.
        label.resize(width, label.heightForWidth(width));
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        label.render(&image, {}, {}, QWidget::DrawChildren);
        bool inkLow = false;
        for (int y = image.height() - line; y < image.height() && !inkLow; ++y)
            for (int x = 0; x < image.width() && !inkLow; ++x)
                inkLow = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY(inkLow);
    }

    // A title's word wider than the label ends in "…" on a line of its own; the words around
    // it stay whole and the height holds every line.
    void textLabelElidesTooLongWordsOfTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("one word") << QStringLiteral("Автоподключение") << 1;
        QTest::newRow("between short words") << QStringLiteral("Да автоподключение нет") << 3;
    }
    void textLabelElidesTooLongWordsOfTitles()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        const QString longWord = QStringLiteral("автоподключение");
        QuibTextLabel label(text, QuibFont::body(), QuibTextLabel::textRole);
        label.setWordWrap(true);
        label.setLongWords(QuibTextLabel::LongWords::elided);
        const int width = label.fontMetrics().horizontalAdvance(longWord) * 2 / 3;
        label.resize(width, label.heightForWidth(width));
        const QStringList shown = label.shownLines();
        QCOMPARE(shown.size(), lines);
        const QStringList words = text.split(u' ');
        for (const QString& line : shown) {
            QVERIFY2(label.fontMetrics().horizontalAdvance(line) <= width, qPrintable(line));
            const bool cut = line.endsWith(u'…') && line.size() > 1 &&
                             longWord.startsWith(line.chopped(1), Qt::CaseInsensitive);
            QVERIFY2(words.contains(line) || cut, qPrintable(line));
        }
        // Room for every shown line, none for a line more.
        const int line = label.fontMetrics().height();
        QVERIFY(label.heightForWidth(width) >= lines * line);
        QVERIFY(label.heightForWidth(width) < (lines + 1) * line);
    }

    // A live line spans its row and centres itself: new texts, longer or shorter, lay out
    // nothing around it, and the glyph and text are always drawn in the middle.
    void liveLineCentresWithoutLayout()
    {
        QWidget row;
        row.resize(400, 60);
        auto* layout = new QVBoxLayout(&row);
        auto* line = new LiveLine(QStringLiteral("bolt.fill"), 13, 5, QuibFont::footnote());
        line->setColor(Qt::white);
        layout->addWidget(line);
        line->setText(QStringLiteral("пинг 12 мс"));
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCoreApplication::sendPostedEvents();
        LayoutRequests requests(&row);
        const QString texts[] = {QStringLiteral("Arena Tactics · пинг 35 мс, скачки 18 мс · неровно"),
                                 QStringLiteral("пинг 4 мс"), QStringLiteral("Arena · ждёт игру"),
                                 QStringLiteral("0f9e8d7c6b5a4938271605f4e3d2c1b0").repeated(4) +
                                     QStringLiteral(" · пинг 9 мс")};
        double lastWidth = 0;
        for (const QString& text : texts) {
            line->setText(text);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(line->text(), text);
            const QRectF content = line->contentRect();
            // A text wider than the row is shortened to it.
            QVERIFY2(QRectF(line->rect()).contains(content), qPrintable(text));
            const bool fits = QFontMetricsF(line->font()).horizontalAdvance(text) < line->width() - 20;
            QCOMPARE(line->drawnText() == text, fits);
            if (!fits)
                QVERIFY(line->drawnText().endsWith(QChar(0x2026)));
            QVERIFY(content.width() != lastWidth);
            lastWidth = content.width();
            QVERIFY(std::abs(content.center().x() - line->width() / 2.0) <= 0.5);
            // The ink lies inside the content, and reaches both of its ends.
            const QImage shot = line->grab().toImage();
            int left = shot.width(), right = -1;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (qAlpha(shot.pixel(x, y)) > 64)
                        left = std::min(left, x), right = std::max(right, x);
            QVERIFY2(left >= content.left() - 1 && left <= content.left() + 4, qPrintable(text));
            QVERIFY2(right <= content.right() + 1 && right >= content.right() - 4, qPrintable(text));
        }
        QCOMPARE(requests.count, 0);
        QCOMPARE(line->width(), row.contentsRect().width() - layout->contentsMargins().left() -
                                    layout->contentsMargins().right());
    }

    // A text shown before is not shaped again, unless the line's font changed since.
    void liveLineMeasuresEachTextInItsFont()
    {
        const QString ping = QStringLiteral("пинг 31 мс, скачки 2 мс");
        LiveLine line(QStringLiteral("bolt.fill"), 13, 5, QuibFont::footnote());
        line.setText(ping);
        const double small = line.contentRect().width();
        line.setText(QStringLiteral("пинг 32 мс, скачки 3 мс"));
        line.setFont(QuibFont::title2());
        line.setText(ping);
        LiveLine fresh(QStringLiteral("bolt.fill"), 13, 5, QuibFont::title2());
        fresh.setText(ping);
        QVERIFY(line.contentRect().width() > small);
        QCOMPARE(line.contentRect().width(), fresh.contentRect().width());
        QCOMPARE(line.sizeHint(), fresh.sizeHint());
    }

    // Button labels keep their measures: each must still answer for its own text, font,
    // line limit and width.
    void buttonLabelMeasuresByAllItsInputs()
    {
        const QuibButtonLabel label{QStringLiteral("Отправить отчёт о сбое"), QString()};
        const QFont font = QuibFont::body(QFont::DemiBold);
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() * 1.5);
        const QSizeF one = label.measure(font, 1, 0.0);
        QCOMPARE(label.measure(font, 1, 0.0), one);
        QVERIFY(label.measure(larger, 1, 0.0).width() > one.width());
        const QuibButtonLabel shorter{QStringLiteral("Отправить"), QString()};
        QVERIFY(shorter.measure(font, 1, 0.0).width() < one.width());
        QVERIFY(label.measure(font, 2, one.width() / 2).height() > one.height());
        const QuibButtonLabel withGlyph{label.text, QStringLiteral("paperplane.fill")};
        QVERIFY(withGlyph.measure(font, 1, 0.0).width() > one.width());
    }

    void barButtonOpacities()
    {
        QuibBarButton b(QStringLiteral("Готово"));
        b.resize(b.sizeHint());
        QVERIFY(b.height() >= 36 && b.width() >= 36);
        QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
        QCOMPARE(b.shownOpacity(), 0.75); // no animation
        QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
        QCOMPARE(b.shownOpacity(), 1.0);
        b.setEnabled(false);
        QCOMPARE(b.shownOpacity(), 0.45);
        // A long title stays on one line.
        QuibBarButton longer(QStringLiteral("Очень длинная надпись панели инструментов"));
        QCOMPARE(longer.sizeHint().height(), b.sizeHint().height());
    }

    void plainButtonRingOnlyWithKeyboardFocus()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QuibPlainButton(QStringLiteral("Первая"));
        auto* plain = new QuibPlainButton(QStringLiteral("Вторая"));
        layout->addWidget(first);
        layout->addWidget(plain);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // A mouse press gives no focus ring, only the 0.7 fade.
        QTest::mousePress(plain, Qt::LeftButton, {}, plain->rect().center());
        QCOMPARE(plain->shownOpacity(), 0.7);
        QVERIFY(!plain->focusRingShown());
        QTest::mouseRelease(plain, Qt::LeftButton, {}, plain->rect().center());
        QCOMPARE(plain->shownOpacity(), 1.0);

        // Tabbing draws the ring on the button reached, and only there.
        first->setFocus(Qt::OtherFocusReason);
        QVERIFY(!first->focusRingShown());
        QTest::keyClick(&window, Qt::Key_Tab);
        QVERIFY(plain->hasFocus());
        QVERIFY(plain->focusRingShown());
        QTest::keyClick(&window, Qt::Key_Backtab);
        QVERIFY(first->hasFocus());
        QVERIFY(first->focusRingShown());
        QVERIFY(!plain->focusRingShown());
        QTest::keyClick(&window, Qt::Key_Tab);
        plain->setFocusRingEnabled(false);
        QVERIFY(!plain->focusRingShown());
    }

    void plainButtonContentIsOneHitArea()
    {
        QuibPlainButton b;
        auto* row = new QLabel(QStringLiteral("Строка настроек"));
        b.setContent(row);
        b.resize(300, 44);
        QSignalSpy clicked(&b, &QAbstractButton::clicked);
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicked.count(), 1);
    }

    void backButtonAndEscapeDismiss()
    {
        QWidget screen;
        auto* layout = new QVBoxLayout(&screen);
        auto* field = new QLabel(QStringLiteral("Экран"));
        field->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(field);
        int dismissed = 0;
        QuibBackBar* bar = quibBack(&screen, [&] { ++dismissed; });
        QCOMPARE(layout->itemAt(0)->widget(), bar);
        QCOMPARE(bar->button()->text(), QStringLiteral("Назад"));
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        field->setFocus();

        QTest::mouseClick(bar->button(), Qt::LeftButton);
        QCOMPARE(dismissed, 1);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(dismissed, 2);
    }

    void glassNeverBlursPerPaint()
    {
        QWidget host;
        host.resize(440, 600);
        auto* card = new QuibGlassSurface(26, {}, &host);
        card->setGeometry(20, 100, 400, 160);
        const quint64 before = GlassBackdrop::blurCount();
        GlassBackdrop::set(&host, gradient(host.size()), QStringLiteral("brand/green"));
        QCOMPARE(GlassBackdrop::blurCount(), before + 1);

        PaintCounter counter;
        card->installEventFilter(&counter);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        for (int i = 0; i < 5; ++i)
            card->repaint();
        QVERIFY(counter.count >= 5);
        QCOMPARE(GlassBackdrop::blurCount(), before + 1);

        // The slice under the card is the card's share of the blurred backdrop.
        const GlassBackdrop::Slice s = GlassBackdrop::under(card);
        QVERIFY(!s.pixmap.isNull());
        const double sx = double(s.pixmap.width()) / host.width();
        QVERIFY(std::abs(s.source.x() - 20 * sx) < 1e-9);
        QVERIFY(std::abs(s.source.width() - 400 * sx) < 1e-9);

        // Going back to a backdrop seen before reuses its blurred copy.
        GlassBackdrop::set(&host, gradient(host.size()), QStringLiteral("day/green"));
        GlassBackdrop::set(&host, gradient(host.size()), QStringLiteral("brand/green"));
        QCOMPARE(GlassBackdrop::blurCount(), before + 2);
    }

    // Glass on a layer over the whole window (the question dialog) is no child of the
    // screen's backdrop, and still shows it: the innermost shown one under its centre.
    void glassOnAWindowLayerShowsTheBackdropBehind()
    {
        QWidget window;
        window.resize(440, 600);
        auto* screen = new QWidget(&window);
        screen->setGeometry(0, 40, 440, 560);
        auto* layer = new QWidget(&window);
        layer->setGeometry(window.rect());
        auto* card = new QWidget(layer);
        card->setGeometry(50, 200, 340, 160);
        GlassBackdrop::set(screen, gradient(screen->size()), QStringLiteral("layer/screen"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const GlassBackdrop::Slice s = GlassBackdrop::under(card);
        QVERIFY(!s.pixmap.isNull());
        const double sx = double(s.pixmap.width()) / screen->width();
        const double sy = double(s.pixmap.height()) / screen->height();
        QVERIFY(std::abs(s.source.x() - 50 * sx) < 1e-9);
        QVERIFY(std::abs(s.source.y() - (200 - 40) * sy) < 1e-9);
        QVERIFY(std::abs(s.source.width() - 340 * sx) < 1e-9);
        const qint64 screenKey = s.pixmap.cacheKey();

        // A screen shown inside it with a backdrop of its own is the one in front.
        auto* inner = new QWidget(screen);
        inner->setGeometry(screen->rect());
        GlassBackdrop::set(inner, gradient(inner->size()), QStringLiteral("layer/inner"));
        inner->show();
        const qint64 innerKey = GlassBackdrop::under(inner).pixmap.cacheKey();
        QVERIFY(innerKey != screenKey);
        QCOMPARE(GlassBackdrop::under(card).pixmap.cacheKey(), innerKey);
        inner->hide();
        QCOMPARE(GlassBackdrop::under(card).pixmap.cacheKey(), screenKey);

        // Nothing shown behind it, or the card beside every backdrop: no backdrop.
        card->move(50, -60); // its centre above the screen
        QVERIFY(GlassBackdrop::under(card).pixmap.isNull());
        card->move(50, 200);
        screen->hide();
        QVERIFY(GlassBackdrop::under(card).pixmap.isNull());
    }

    void glassFacesFollowEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* c :
             {"tint", "hairline", "hover lift", "shape", "moved over the backdrop", "resized"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    // Glass painted again comes from a kept picture of it; that picture is the same as
    // painting afresh, and anything the glass depends on gives a new one.
    void glassFacesFollowEveryChange()
    {
        QFETCH(QString, change);
        QWidget host;
        host.resize(440, 600);
        auto* card = new QWidget(&host);
        card->setGeometry(20, 100, 400, 160);
        GlassBackdrop::set(&host, gradient(host.size()), QStringLiteral("faces/") + change);

        GlassMaterial material;
        material.edge = QColor(255, 255, 255, 60);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(card->rect()).adjusted(1, 1, -1, -1), 26, 26);

        const QImage fresh = glassOf(card, shape, material, true);
        for (int i = 0; i < 3; ++i) // painted afresh once, then from the kept face
            QVERIFY2(sameGlass(glassOf(card, shape, material), fresh), qPrintable(QString::number(i)));

        if (change == u"tint")
            material.tint = QColor(52, 199, 89, 40);
        else if (change == u"hairline")
            material.edge = QColor(0, 0, 0, 120);
        else if (change == u"hover lift")
            material.lifted = true;
        else if (change == u"shape")
            shape = QPainterPath(),
            shape.addRoundedRect(QRectF(card->rect()).adjusted(30, 20, -30, -20), 10, 10);
        else if (change == u"moved over the backdrop")
            card->move(20, 400);
        else
            card->resize(300, 120), shape = QPainterPath(),
                                    shape.addRoundedRect(QRectF(card->rect()), 26, 26);

        const QImage changed = glassOf(card, shape, material, true);
        QVERIFY(pixelsApart(changed, fresh, 8) > changed.width() * changed.height() / 100);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(sameGlass(glassOf(card, shape, material), changed), qPrintable(QString::number(i)));
    }

    void idleWindowDoesNotRepaint()
    {
        QuibFrameClock::shared().setManual(false);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QuibGlassButton(QStringLiteral("Кнопка"), true);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        runPostedWork(); // the first paints
        PaintCounter counter;
        button->installEventFilter(&counter);
        const quint64 ticks = QuibFrameClock::shared().tickCount();
        // Nothing armed can wake it, and what is posted paints nothing.
        QCOMPARE(wakeSource(&window), QString());
        runPostedWork();
        QCOMPARE(counter.count, 0);
        QCOMPARE(QuibFrameClock::shared().tickCount(), ticks);

        // A press animates, then everything goes quiet again.
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        QTRY_VERIFY(!QuibFrameClock::shared().running());
        runPostedWork(); // the last frame's paint
        QVERIFY(counter.count > 1);
        const int after = counter.count;
        QCOMPARE(wakeSource(&window), QString());
        runPostedWork();
        QCOMPARE(counter.count, after);
    }

    void dayGlassHasHairline()
    {
        QuibTheme::shared().setPalette(QuibPalette::day());
        QuibGlassSurface card(26);
        card.resize(200, 100);
        QImage day(card.size(), QImage::Format_ARGB32_Premultiplied);
        day.fill(Qt::white);
        card.render(&day, QPoint(), QRegion(), QWidget::RenderFlags());
        // On white, the day glass stays white inside and shows a faint dark hairline on its straight edge.
        const int inside = qGray(day.pixel(100, 50));
        const int edge = qGray(day.pixel(100, 0));
        QVERIFY2(inside >= 250, qPrintable(QString::number(inside)));
        QVERIFY2(edge < inside - 5 && edge > 225, qPrintable(QString::number(edge)));
    }

    void paletteChangeRepaintsControls()
    {
        QuibGlassButton b(QStringLiteral("Кнопка"));
        b.resize(b.sizeHint());
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        PaintCounter counter;
        b.installEventFilter(&counter);
        QuibTheme::shared().setPalette(QuibPalette::day());
        QTRY_VERIFY(counter.count > 0);
    }
};

QUIB_TEST_MAIN(TestGlassControls)
#include "tst_glasscontrols.moc"

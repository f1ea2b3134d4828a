// Renders every control in each palette, normal and reduced, to PNG files for a
// visual check, and asserts the geometry the looks promise.

#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibbarbutton.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"
#include "design/motion/quibtransition.h"
#include "platform/glassbackdrop.h"
#include "platform/imageblur.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QTest>
#include <QVBoxLayout>

namespace {
// GlyphGrid puts ten of these in a row, and the thirty names fill its three rows exactly. One more
// would start a fourth row at y 122 and overlap the font symbols drawn from y 130.
const QStringList ownSymbols = {"power",
                                "antenna.radiowaves.left.and.right",
                                "server.rack",
                                "laptopcomputer",
                                "gift.fill",
                                "wifi.router.fill",
                                "shield.checkered",
                                "lock.shield.fill",
                                "globe",
                                "number",
                                "gamecontroller.fill",
                                "exclamationmark.bubble.fill",
                                "checklist",
                                "bolt.fill",
                                "arrow.triangle.merge",
                                "arrow.triangle.branch",
                                "scissors",
                                "eye.fill",
                                "hare.fill",
                                "tag.fill",
                                "cpu.fill",
                                "qrcode.viewfinder",
                                "link",
                                "arrow.left.arrow.right",
                                "tv",
                                "trash",
                                "bell",
                                "clock",
                                "xmark",
                                "rectangle.portrait.and.arrow.right"};
// Drawn on a single row that doesn't wrap, so the list can't grow past ten names without running
// out of the card's width.
const QStringList fontSymbols = {"chevron.right", "checkmark.circle.fill", "plus", "lock.fill",
                                 "envelope.fill", "info.circle",           "atom", "network"};

// A stand-in for the screens' backdrop: the palette's colours with an accent glow.
QImage backdrop(QSize size, const QuibPalette& p)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&img);
    painter.fillRect(img.rect(), p.background);
    // Paints one round glow over the whole image. Both ends of the gradient use the same colour
    // and differ in alpha alone, so the glow fades out without shifting towards another hue.
    // Beyond the radius the clear end colour continues, so nothing is added there.
    const auto glow = [&](QPointF at, double radius, QColor c, double alpha) {
        QRadialGradient g(at, radius);
        c.setAlphaF(float(alpha));
        g.setColorAt(0, c);
        c.setAlphaF(0);
        g.setColorAt(1, c);
        painter.fillRect(img.rect(), g);
    };
    // Centres and radii are fractions of the image size, so the picture keeps its layout at other
    // sizes: 440 wide gives this glow a radius of 396. The glows are laid over each other in this
    // order, the later ones on top.
    glow({0, 0}, size.width() * 0.9, p.deep, 1.0);
    glow({double(size.width()), size.height() * 0.35}, size.width() * 0.8, p.aurora, 1.0);
    // These last two are scaled by the palette's own glow factor, so a palette can dim its accents
    // without touching the two base colours above.
    glow({size.width() * 0.58, size.height() * 0.46}, size.width() * 0.7, p.brand, 0.5 * p.glow);
    glow({size.width() * 0.3, double(size.height())}, size.width() * 0.6, p.emerald, 0.3 * p.glow);
    return img;
}

// The window that render() fills with controls. It paints its image stretched to its own
// rectangle, and render() gives the same image to GlassBackdrop, so that the glass has the picture
// that is really behind it.
class BackdropHost : public QWidget
{
public:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(rect(), image);
    }
    // Has to be set before the window is shown, as paintEvent() draws nothing else.
    QImage image;
};

// Shows a dialog card's entrance at a few moments, so the lift is visible in a still.
class LiftStrip : public QWidget
{
public:
    // The height of 90 holds the cards, which are painted from y 10 to y 66.
    explicit LiftStrip(bool lite) : m_lite(lite) { setFixedHeight(90); }
    void paintEvent(QPaintEvent*) override
    {
        const QuibPalette& pal = QuibTheme::shared().palette();
        QPixmap card(120, 70);
        // A new pixmap has undefined content. Clearing it keeps the corners outside the rounded
        // rectangle transparent, and the blur reads those pixels too.
        card.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the pixmap before
            // toImage() reads it below.
            QPainter c(&card);
            c.setRenderHint(QPainter::Antialiasing);
            c.setBrush(pal.emerald);
            c.setPen(Qt::NoPen);
            c.drawRoundedRect(QRectF(card.rect()), 18, 18);
            c.setPen(Qt::white);
            c.setFont(QuibFont::headline());
            c.drawText(card.rect(), Qt::AlignCenter, QStringLiteral("Диалог"));
        }
        // Blurred once, at the strength of the hidden state, and shared by the four stages. Each
        // stage gets the sharp and the blurred card together.
        const QPixmap blurred =
            QPixmap::fromImage(ImageBlur::blurred(card.toImage(), QuibLift::hiddenBlur, 2));
        // The flag picks the reduced or the normal dialog transition, so the strips in the two
        // pictures of a palette can be compared.
        const QuibTransition t = QuibTransition::dialog(m_lite);
        QPainter p(this);
        const double stages[] = {0.25, 0.5, 0.75, 1.0};
        for (int i = 0; i < 4; ++i) {
            // Each still stands at a fixed fraction of the way from the transition's starting look
            // to the identity, so no animation has to run.
            const QuibLift lift = QuibLift::mix(t.insertedFrom, QuibLift::identity(), stages[i]);
            // Cards start at x 8, 114, 220 and 326, each 96 wide with a gap of 10, so the last one
            // ends at 422 inside the 440 wide window. 96 by 56 is the 120 by 70 card at 0.8, which
            // keeps its proportions.
            lift.paint(p, QRectF(8 + i * 106, 10, 96, 56), card, blurred);
        }
    }

private:
    bool m_lite;
};

// Makes a label without a parent, so the caller has to put it into a layout, whose widget then
// owns it. The colour goes in through the label's own palette, with the other roles left as they
// were.
QLabel* styledLabel(const QString& text, const QFont& font, const QColor& color)
{
    auto* l = new QLabel(text);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

class GlyphGrid : public QWidget
{
public:
    // Four rows of 38 plus 16 make 168: the last row ends at y 160, which leaves 8 below it as
    // there is above the first.
    GlyphGrid() { setMinimumHeight(4 * 38 + 16); }
    void paintEvent(QPaintEvent*) override
    {
        const QuibPalette& pal = QuibTheme::shared().palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < ownSymbols.size(); ++i) {
            // Ten cells to a row: symbol 13 goes to column 3 of row 1, at x 126 and y 46. The
            // tenth column ends at x 384, which is just the width left in a 440 wide window after
            // margins of 20 and 8 on both sides, so a larger step would cut it off.
            const QRectF cell(12 + (i % 10) * 38, 8 + (i / 10) * 38, 30, 30);
            QuibGlyph(ownSymbols[i], 22).paint(p, cell, i % 3 == 0 ? pal.brand : pal.text);
        }
        for (int i = 0; i < fontSymbols.size(); ++i) {
            // The fourth row, pushed down by another 8 to set the font symbols apart from the own
            // ones.
            const QRectF cell(12 + i * 38, 8 + 3 * 38 + 8, 30, 30);
            QuibGlyph(fontSymbols[i], 22).paint(p, cell, pal.hint);
        }
    }
};
} // namespace

// Builds one tall window of sample controls for each of three palettes, in normal and reduced
// graphics, checks a few sizes and states, and saves a picture of it. render_data() supplies the
// six combinations, and render() first sets the shared theme and graphics switch, then builds,
// shows, checks and grabs the window. Those settings are shared by the whole process, as is the
// frame clock, which is put into instant mode before the first row and back after the last.
class TestDesignGallery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QuibFrameClock::shared().setInstant(true); }
    void cleanupTestCase()
    {
        QuibFrameClock::shared().setInstant(false);
        // The last row leaves reduced graphics on, so the shared switch has to be turned off here.
        LiteGraphics::shared().setValue(false);
    }

    void render_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("lite");
        // Gives six rows with names such as night-reduced, which can be passed on the command line
        // to render a single picture.
        for (const char* p : {"brand", "night", "day"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1-normal").arg(p))) << QString::fromLatin1(p) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1-reduced").arg(p))) << QString::fromLatin1(p) << true;
        }
    }
    void render()
    {
        QFETCH(QString, palette);
        QFETCH(bool, lite);
        const QuibPalette& pal = QuibPalette::resolve(palette, true);
        // The shared theme and the graphics switch are set before any control is built. LiftStrip
        // and GlyphGrid look the palette up again whenever they paint, while the labels below keep
        // the colours they are given here.
        QuibTheme::shared().setPalette(pal);
        LiteGraphics::shared().setValue(lite);

        // Lives on the stack and owns what its layout takes in, so the controls created with new
        // below go away with it at the end of each row.
        BackdropHost host;
        host.resize(440, 980);
        // The size is set first because the image is made to match it.
        host.image = backdrop(host.size(), pal);
        GlassBackdrop::set(&host, host.image, pal.id);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 16);
        column->setSpacing(10);
        // The handler is empty because nothing presses the button; the row reads its caption
        // further down.
        QuibBackBar* back = quibBack(&host, [] {});

        auto* styles = new QWidget;
        auto* styleColumn = new QVBoxLayout(styles);
        styleColumn->setContentsMargins(20, 0, 20, 0);
        styleColumn->setSpacing(2);
        styleColumn->addWidget(
            styledLabel(QStringLiteral("Защищено · title2"), QuibFont::title2(), pal.text));
        styleColumn->addWidget(styledLabel(QStringLiteral("Сервер · title3"), QuibFont::title3(), pal.text));
        styleColumn->addWidget(
            styledLabel(QStringLiteral("Настройки · headline"), QuibFont::headline(), pal.text));
        styleColumn->addWidget(
            styledLabel(QStringLiteral("Основной текст · body"), QuibFont::body(), pal.text));
        styleColumn->addWidget(
            styledLabel(QStringLiteral("Пояснение · callout"), QuibFont::callout(), pal.text));
        styleColumn->addWidget(
            styledLabel(QStringLiteral("Подзаголовок · subheadline"), QuibFont::subheadline(), pal.hint));
        styleColumn->addWidget(
            styledLabel(QStringLiteral("Сноска · footnote"), QuibFont::footnote(), pal.hint));
        styleColumn->addWidget(
            styledLabel(QStringLiteral("Подпись · caption"), QuibFont::caption(), pal.hint));
        styleColumn->addWidget(
            styledLabel(QStringLiteral("Мелкая подпись · caption2"), QuibFont::caption2(), pal.hint));
        column->addWidget(styles);

        auto* card = new QuibGlassSurface(26);
        auto* cardBox = new QVBoxLayout(card);
        cardBox->setContentsMargins(8, 8, 8, 8);
        cardBox->addWidget(new GlyphGrid);
        // The main column has no side margins, so the card sits in a row of its own that adds 20
        // on each side. Added directly, its glass would run to the edges of the window.
        auto* cardRow = new QWidget;
        auto* cardRowBox = new QHBoxLayout(cardRow);
        cardRowBox->setContentsMargins(20, 0, 20, 0);
        cardRowBox->addWidget(card);
        column->addWidget(cardRow);

        auto* group = new QuibGlassGroup(QBoxLayout::LeftToRight, 8);
        group->box()->setContentsMargins(20, 0, 20, 0);
        auto* prominent = new QuibGlassButton(QStringLiteral("Подключить"), true);
        auto* plainGlass = new QuibGlassButton(QStringLiteral("Отмена"));
        auto* disabled = new QuibGlassButton(QStringLiteral("Нельзя"), true);
        disabled->setEnabled(false);
        // Equal stretch shares the width among the three buttons, whatever the length of their
        // captions.
        group->addWidget(prominent, 1);
        group->addWidget(plainGlass, 1);
        group->addWidget(disabled, 1);
        column->addWidget(group);

        auto* redRow = new QuibGlassGroup(QBoxLayout::LeftToRight, 8);
        redRow->box()->setContentsMargins(20, 0, 20, 0);
        auto* red = new QuibGlassButton(QStringLiteral("Удалить"), true);
        red->setTint(QColor(Qt::red));
        // Long enough to need a second line. It takes the width that the red button leaves, and
        // the check after showing relies on it growing taller than 44.
        auto* wrapped = new QuibGlassButton(QStringLiteral(
            "Очень длинная надпись, которая переносится на вторую строку и обрезается после неё"));
        redRow->addWidget(red);
        redRow->addWidget(wrapped, 1);
        column->addWidget(redRow);

        auto* bars = new QuibGlassGroup(QBoxLayout::LeftToRight, 8);
        bars->box()->setContentsMargins(20, 0, 20, 0);
        auto* done = new QuibBarButton(QStringLiteral("Готово"));
        auto* plus = new QuibBarButton;
        plus->setSymbol(QStringLiteral("plus"));
        auto* pressed = new QuibBarButton(QStringLiteral("Нажата"));
        // Sets the pressed look directly, so the picture shows it without a mouse event.
        pressed->setDown(true);
        auto* barOff = new QuibBarButton(QStringLiteral("Выкл."));
        barOff->setEnabled(false);
        bars->addWidget(done);
        bars->addWidget(plus);
        bars->addWidget(pressed);
        bars->addWidget(barOff);
        // The stretch takes the spare width, so the buttons stay together at the left.
        bars->box()->addStretch(1);
        column->addWidget(bars);

        auto* plains = new QuibGlassGroup(QBoxLayout::LeftToRight, 12);
        plains->box()->setContentsMargins(20, 0, 20, 0);
        auto* focused = new QuibPlainButton(QStringLiteral("С фокусом"));
        focused->setSymbol(QStringLiteral("info.circle"));
        focused->setFont(QuibFont::body());
        focused->setMinimumSize(140, 40);
        auto* link = new QuibPlainButton(QStringLiteral("Ссылка"));
        link->setLabelColor(pal.brand);
        link->setFont(QuibFont::subheadline(QFont::DemiBold));
        auto* held = new QuibPlainButton(QStringLiteral("Нажата"));
        held->setDown(true);
        plains->addWidget(focused);
        plains->addWidget(link);
        plains->addWidget(held);
        plains->box()->addStretch(1);
        column->addWidget(plains);

        column->addWidget(styledLabel(lite ? QStringLiteral("   Диалог: только прозрачность")
                                           : QStringLiteral("   Диалог: масштаб, размытие, прозрачность"),
                                      QuibFont::footnote(), pal.hint));
        column->addWidget(new LiftStrip(lite));
        // Takes the spare height at the bottom, so the rows above aren't spread over the window.
        column->addStretch(1);

        host.show();
        QApplication::setActiveWindow(&host);
        // The window system activates a window in its own time, and a widget gets keyboard focus
        // only in an active window, so the wait must come before setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // The reason is passed on to the control: Tab stands for keyboard use, the case in which
        // the focus ring is expected.
        focused->setFocus(Qt::TabFocusReason);
        QVERIFY(focused->focusRingShown());

        // The looks' numbers, as laid out.
        QVERIFY(prominent->height() >= 44);
        // These sizes exist only after layout, so they are checked once the window is on screen.
        // plus has a symbol and no caption, which makes its width the one at risk of falling
        // short.
        QVERIFY(done->height() >= 36 && plus->width() >= 36);
        QCOMPARE(back->button()->text(), QStringLiteral("Назад"));
        // On failure the message gives the size and the height the button asks for at that width,
        // which tells a caption that didn't wrap from a layout that didn't grant the height.
        QVERIFY2(wrapped->height() > 44, qPrintable(QStringLiteral("%1x%2 hfw %3")
                                                        .arg(wrapped->width())
                                                        .arg(wrapped->height())
                                                        .arg(wrapped->heightForWidth(wrapped->width()))));

        // One file per row, for example design-night-reduced.png, so no row overwrites the picture
        // of another.
        const QString file =
            QDir(testOutputDir())
                .filePath(QStringLiteral("design-%1-%2.png").arg(palette, lite ? "reduced" : "normal"));
        // Comes last: a failed check above returns from the function first and no picture is
        // written for that row. save() returns false when the file can't be written, and that
        // fails the row as well.
        QVERIFY(host.grab().save(file));
    }
};

QUIB_TEST_MAIN(TestDesignGallery)
#include "tst_designgallery.moc"

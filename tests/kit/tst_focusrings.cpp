// Keyboard rings on controls whose fill is in the ring's own colour: the ring must change
// enough pixels around the control, by a contrast one can see, and show only for focus
// from a key.

#include "common/fixtures.h"
#include "common/testmain.h"
#include "design/controls/focushalo.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsswitch.h"
#include "screen/screenparts.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace {
double luminance(QRgb c)
{
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

// Pixels next to `control` (outside it, up to 6 px away) whose colour with the ring and
// without it differ by at least 2.5:1: a ring drawn on the control's own fill, in nearly
// its colour, is not seen; one standing off its edge is.
int ringPixels(const QImage& with, const QImage& without, const QRect& control)
{
    int count = 0;
    const QRect r = control.adjusted(-6, -6, 6, 6) & with.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (control.contains(x, y))
                continue;
            const double a = luminance(with.pixel(x, y)), b = luminance(without.pixel(x, y));
            count += (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 2.5;
        }
    return count;
}
} // namespace

class TestFocusRings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ringShowsOnFilledControls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("night");
        for (const bool night : {false, true}) {
            const char* theme = night ? ", night" : ", day";
            QTest::newRow(qPrintable(QStringLiteral("settings switch, on") + theme)) << "switch" << night;
            QTest::newRow(qPrintable(QStringLiteral("filled glass button") + theme)) << "button" << night;
            QTest::newRow(qPrintable(QStringLiteral("search field") + theme)) << "field" << night;
        }
    }
    void ringShowsOnFilledControls()
    {
        QFETCH(QString, control);
        QFETCH(bool, night);
        QuietLooks looks;
        QuibTheme::shared().setPalette(night ? QuibPalette::night() : QuibPalette::day());
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QuibTheme::shared().palette().background);
        window.setPalette(pal);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(24);
        auto* before = new QuibPlainButton(QStringLiteral("Назад"));
        column->addWidget(before);
        QWidget* target = nullptr;
        QWidget* focused = nullptr;
        if (control == u"switch") {
            auto* s = new SettingsSwitch(true);
            target = focused = s;
            column->addWidget(s, 0, Qt::AlignLeft);
        } else if (control == u"button") {
            target = focused = new QuibGlassButton(QStringLiteral("Обновить QUIB"), true);
            column->addWidget(target);
        } else {
            auto* field = new CapsuleField(QStringLiteral("Поиск"));
            target = field;
            focused = field->edit();
            column->addWidget(field);
        }
        window.resize(320, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Focus from the mouse shows no ring.
        focused->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), focused);
        runPostedWork();
        const QImage clicked = window.grab().toImage();
        before->setFocus(Qt::MouseFocusReason);
        runPostedWork();
        const QImage without = window.grab().toImage();

        // Tab from the control before it: the ring.
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), focused);
        runPostedWork();
        const QImage with = window.grab().toImage();
        const QRect at(target->mapTo(&window, QPoint()), target->size());
        const int seen = ringPixels(with, without, at);
        QVERIFY2(seen >= target->width(),
                 qPrintable(QStringLiteral("%1 pixels changed at 2.5:1 around a %2 px control")
                                .arg(seen)
                                .arg(target->width())));
        // The caret may blink in a clicked field; no ring shows.
        QVERIFY(ringPixels(clicked, without, at) < target->width() / 4);
    }
};

QUIB_TEST_MAIN(TestFocusRings)
#include "tst_focusrings.moc"

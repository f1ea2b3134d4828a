/*
 * Builds a card with two areas, one with a spinner and one with the code, and runs the coroutine
 * that fills it. The first showEvent() starts loop(), which gets a code from the model, passes it
 * to setLogin() and then alternates pauses and polls until approval, expiry or an error. The
 * spinner goes away for good with the first code, since later ones replace the text and picture in
 * place.
 */
#include "qrloginpanel.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtheme.h"
#include "login/loginspinner.h"
#include "login/logintext.h"
#include "model/appmodel.h"
#include "platform/accessibility.h"
#include "platform/sharedhelpers.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Sizes used by both the constructor and setLogin(), each through a default instance. The image
// label does not scale its contents, so the picture must be made with the same qrSide.
struct QrLook
{
    int margin = 18, spacing = 14;
    double cardRadius = 26;
    int spinner = 28, spinnerPad = 40;
    int qrSide = 200, qrPad = 14, qrScale = 8;
    double plateRadius = 18;
    double codePixels = 28;
};

// The white plate the QR image sits on.
class QrPlate final : public QWidget
{
public:
    QrPlate(double radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // Filled white whatever the theme; nothing is painted outside the rounded corners, so the
        // card shows through there.
        p.fillPath(shape, Qt::white);
    }

private:
    double m_radius;
};
} // namespace

QrLoginPanel::QrLoginPanel(AppModel& model, LoginTiming timing, QWidget* parent)
    : QWidget(parent), m_model(model), m_timing(std::move(timing))
{
    const QrLook look;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new QuibGlassSurface(look.cardRadius, QuibGlass{std::nullopt, false}, this);
    outer->addWidget(m_card);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(look.margin, look.margin, look.margin, look.margin);
    column->setSpacing(look.spacing);

    m_waiting = new QWidget(m_card);
    auto* waitBox = new QVBoxLayout(m_waiting);
    waitBox->setContentsMargins(look.spinnerPad, look.spinnerPad, look.spinnerPad, look.spinnerPad);
    m_spinner = new LoginSpinner(look.spinner, m_waiting);
    m_spinner->setRunning(true);
    waitBox->addWidget(m_spinner, 0, Qt::AlignCenter);
    column->addWidget(m_waiting, 0, Qt::AlignHCenter);

    m_shown = new QWidget(m_card);
    auto* shownBox = new QVBoxLayout(m_shown);
    shownBox->setContentsMargins(0, 0, 0, 0);
    shownBox->setSpacing(look.spacing);
    m_qrPlate = new QrPlate(look.plateRadius, m_shown);
    auto* plateBox = new QVBoxLayout(m_qrPlate);
    plateBox->setContentsMargins(look.qrPad, look.qrPad, look.qrPad, look.qrPad);
    m_parts.image = new QLabel(m_qrPlate);
    m_parts.image->setFixedSize(look.qrSide, look.qrSide);
    m_parts.image->setScaledContents(false);
    // A reader cannot use the picture; the code and the address under it say the same.
    Accessibility::hide(m_parts.image);
    plateBox->addWidget(m_parts.image);
    shownBox->addWidget(m_qrPlate, 0, Qt::AlignHCenter);

    m_parts.code = new QLabel(m_shown);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(int(look.codePixels));
    mono.setBold(true);
    m_parts.code->setFont(mono);
    m_parts.code->setAlignment(Qt::AlignCenter);
    m_parts.code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    shownBox->addWidget(m_parts.code);

    m_parts.instruction = new QLabel(L(instructionText), m_shown);
    m_parts.instruction->setFont(QuibFont::callout());
    m_parts.instruction->setWordWrap(true);
    m_parts.instruction->setAlignment(Qt::AlignCenter);
    shownBox->addWidget(m_parts.instruction);
    column->addWidget(m_shown);
    m_shown->hide();

    const auto recolor = [this] {
        QPalette p = m_parts.instruction->palette();
        p.setColor(QPalette::WindowText, QuibTheme::shared().palette().hint);
        m_parts.instruction->setPalette(p);
        QPalette c = m_parts.code->palette();
        c.setColor(QPalette::WindowText, QuibTheme::shared().palette().text);
        m_parts.code->setPalette(c);
    };
    // With the panel as context the connection ends with it, so the captured pointer is not used
    // after the panel is gone.
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, recolor);
    recolor();
}

bool QrLoginPanel::spinnerShown() const
{
    // isHidden() looks at the widget's own state; isVisible() would also be false while a parent
    // is hidden.
    return !m_waiting->isHidden();
}

void QrLoginPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events repeat whenever the panel comes back, and a second loop would ask for codes in
    // parallel. The flag is not reset, so a finished loop is not started again either.
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    loop(QPointer<QrLoginPanel>(this));
}

void QrLoginPanel::setLogin(const DeviceLogin& login)
{
    m_login = login;
    const QrLook look;
    const QImage image = qrCode(login.url, look.qrScale);
    // Without a picture the plate would be an empty white square; the code in text can still be
    // typed in.
    if (image.isNull()) {
        m_qrPlate->hide();
    } else {
        // Modules stay sharp: nearest-neighbour scaling to the shown size.
        const qreal dpr = devicePixelRatioF();
        // At a device ratio of 1.5 the picture is made 300 pixels wide, and the ratio set on it
        // below makes it take up 200 again.
        QPixmap pix = QPixmap::fromImage(image.scaled(QSize(look.qrSide, look.qrSide) * dpr,
                                                      Qt::IgnoreAspectRatio, Qt::FastTransformation));
        pix.setDevicePixelRatio(dpr);
        m_parts.image->setPixmap(pix);
        m_qrPlate->show();
    }
    m_parts.code->setText(login.code);
    m_spinner->setRunning(false);
    m_waiting->hide();
    m_shown->show();
    updateGeometry();
}

// Takes a QPointer instead of using this, because the panel can be destroyed during a co_await;
// self is tested after each one before it is used.
QCoro::Task<> QrLoginPanel::loop(QPointer<QrLoginPanel> self)
{
    AppModel& model = self->m_model;
    QPointer<AppModel> alive(&model);
    // loggedIn is read only between codes, so a login made another way ends the loop at the next
    // change of code.
    while (self && alive && !model.status().loggedIn) {
        const std::optional<DeviceLogin> login = co_await model.startDeviceLogin();
        if (!self || !login)
            break;
        self->setLogin(*login);
        const auto period = qrPollPeriod(login->interval);
        const QDateTime deadline = self->m_timing.now().addSecs(qrLifetime(login->expiresIn).count());
        // Every code gets at least one poll, so a lifetime of nothing cannot turn into a
        // stream of start requests: the next one comes a period later at the soonest.
        bool polled = false;
        // The time is checked before the pause: with a period of 5 s and a lifetime of 12 s the
        // polls come at about 5, 10 and 15 s.
        while (self && (!polled || self->m_timing.now() < deadline)) {
            // Pausing before the poll also spaces out the codes that replace failed ones.
            co_await loginPause(self->m_timing, self, period);
            if (!self)
                co_return;
            bool in = false;
            try {
                const QString code = login->code;
                in = co_await model.pollDeviceLogin(code);
            } catch (...) {
                // A failed poll drops the code; a new one is asked for at once.
                break;
            }
            polled = true;
            if (!self)
                co_return;
            if (in) {
                self->m_running = false;
                co_return;
            }
        }
    }
    if (self)
        self->m_running = false;
}

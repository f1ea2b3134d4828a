/*
 * Builds the scanner card and runs it from its first appearance to a result or a cancel. The first
 * show event leads to begin(), which checks camera access and either starts the camera or sets
 * m_error, the text the overlay paints over the preview. Both a found text and a cancel stop the
 * camera before the caller's callback runs. m_begun allows one start, and m_gone keeps a show
 * event or a late access answer from starting the camera after the card has gone.
 */
#include "macqrscanner.h"

#include "camera/camerapreview.h"
#include "camera/macqrcamera.h"
#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// The scan frame over the picture and, on a failure, the error box.
class ScanOverlay final : public QWidget
{
public:
    // Keeps references to the card's own look and error rather than copies, so setError() only has
    // to change m_error and ask for a repaint.
    ScanOverlay(const MacQRScannerLook& look, const std::optional<QString>& error, QWidget* parent)
        : QWidget(parent), m_look(look), m_error(error)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QuibPalette& palette = QuibTheme::shared().palette();
        const double inset = m_look.frameInset;
        QPen pen(palette.brand, m_look.frameWidth);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_look.frameRadius,
                          m_look.frameRadius);
        if (!m_error)
            return;
        // The camera's texts are shown as they are, not looked up.
        const QFont font = QuibFont::callout();
        p.setFont(font);
        const double pad = m_look.errorPad;
        // With a pad of 16 the text wraps within 336 of a 400 wide area. The plate adds 16 on each
        // side of the text, so one that fits still leaves 16 to each edge.
        const QRectF room = QRectF(rect()).adjusted(pad * 2, pad * 2, -pad * 2, -pad * 2);
        const QRectF textBox = p.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, *m_error);
        const QRectF box = textBox.adjusted(-pad, -pad, pad, pad);
        QPainterPath plate;
        plate.addRoundedRect(box, m_look.errorRadius, m_look.errorRadius);
        p.fillPath(plate, QColor::fromRgbF(0, 0, 0, m_look.errorOpacity));
        p.setPen(Qt::white);
        p.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, *m_error);
    }

private:
    const MacQRScannerLook& m_look;
    const std::optional<QString>& m_error;
};
} // namespace

MacQRScanner::MacQRScanner(std::function<void(const QString&)> found, std::function<void()> cancel,
                           QWidget* parent)
    : QuibGlassSurface(28, QuibGlass{}, parent), m_found(std::move(found)), m_cancelled(std::move(cancel)),
      m_camera(new MacQRCamera(this))
{
    setCornerRadius(m_look.cardRadius);
    // The sheet reads this fixed width back as minimumWidth() when it places the card.
    setFixedWidth(m_look.width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m_look.padding, m_look.padding, m_look.padding, m_look.padding);
    column->setSpacing(m_look.spacing);

    auto* title =
        new QuibTextLabel(L(QStringLiteral("Код с экрана")), QuibFont::headline(), QuibTextLabel::textRole);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    m_area = new QWidget;
    m_area->setFixedSize(m_look.areaWidth, m_look.areaHeight);
    m_preview = new CameraPreview(m_camera->session(), m_area);
    m_preview->setCornerRadius(m_look.areaRadius);
    m_preview->setGeometry(m_area->rect());
    // Preview and overlay are siblings without a layout; the overlay is made second and so stacks
    // above the picture.
    m_overlay = new ScanOverlay(m_look, m_error, m_area);
    m_overlay->setGeometry(m_area->rect());
    column->addWidget(m_area, 0, Qt::AlignHCenter);

    auto* hint = new QuibTextLabel(
        L(QStringLiteral("Поднесите экран телефона или телевизора с QR-кодом к камере Mac.")),
        QuibFont::footnote(), QuibTextLabel::hintRole);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);

    m_cancel = new QuibGlassButton(L(QStringLiteral("Отмена")), false);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    QPointer<MacQRScanner> self(this);
    connect(m_cancel, &QAbstractButton::clicked, this, [self] {
        if (!self)
            return;
        self->m_camera->stop();
        if (self->m_cancelled)
            self->m_cancelled();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape acts here only while the focus is on the card or one of its children.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_cancel, &QAbstractButton::click);
}

MacQRScanner::~MacQRScanner()
{
    m_gone = true;
    // The camera is a child of the card, so it still exists here; the base destructor deletes it
    // later.
    m_camera->stop();
}

QString MacQRScanner::deniedText()
{
    return QStringLiteral("Нет доступа к камере. Разрешите QUIB: Системные настройки → Конфиденциальность и "
                          "безопасность → Камера — или введите код руками.");
}

void MacQRScanner::showEvent(QShowEvent* event)
{
    QuibGlassSurface::showEvent(event);
    // Show events repeat, for instance when a window is restored, so only the first may start the
    // camera.
    if (!m_begun && !m_gone)
        begin();
}

void MacQRScanner::disappeared()
{
    m_gone = true;
    m_camera->stop();
}

void MacQRScanner::begin()
{
    if (m_begun)
        return;
    // Set before access is asked for, so a show event that comes while the answer is pending does
    // not ask again.
    m_begun = true;
    switch (CameraAccess::status()) {
    case CameraAccess::Status::authorized:
        startCamera();
        break;
    case CameraAccess::Status::notDetermined: {
        QPointer<MacQRScanner> self(this);
        CameraAccess::request([self](bool granted) {
            // The answer may come when the card is deleted or only taken off the screen: the
            // guarded pointer covers the first case, m_gone the second.
            if (!self || self->m_gone)
                return;
            if (granted)
                self->startCamera();
            else
                self->setError(deniedText());
        });
        break;
    }
    case CameraAccess::Status::denied:
    case CameraAccess::Status::restricted:
        setError(deniedText());
        break;
    }
}

void MacQRScanner::startCamera()
{
    QPointer<MacQRScanner> self(this);
    // On success start() returns none, which leaves the overlay with the scan frame alone;
    // otherwise its text becomes the error box.
    setError(m_camera->start([self](const QString& text) {
        if (!self)
            return;
        self->m_camera->stop();
        if (self->m_found)
            self->m_found(text);
    }));
}

void MacQRScanner::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_overlay->update();
}

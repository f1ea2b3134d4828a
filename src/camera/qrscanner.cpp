#include "qrscanner.h"

#include "camera/macqrcamera.h"
#include "camera/macqrscanner.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtheme.h"
#include "design/motion/quibtransitionlayer.h"

#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {
struct SheetLook
{
    double dimDark = 0.45, dimLight = 0.25;
};
} // namespace

bool QRScanner::supported()
{
    return MacQRCamera::available();
}

QRScannerSheet::QRScannerSheet(QWidget* window, std::function<void(const QString&)> found,
                               std::function<void()> cancel)
    : QWidget(window), m_scanner(new MacQRScanner(std::move(found), std::move(cancel))),
      m_appear(quibAppear(m_scanner, this))
{
    // The sheet holds the keyboard while it shows, so Escape cancels it, not the screen.
    setFocusPolicy(Qt::StrongFocus);
    window->installEventFilter(this);
    place();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, qOverload<>(&QWidget::update));
}

bool QRScannerSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void QRScannerSheet::place()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    const int w = m_scanner->minimumWidth();
    QLayout* box = m_scanner->layout();
    const int h = box->hasHeightForWidth() ? box->totalHeightForWidth(w) : box->totalSizeHint().height();
    m_appear->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
}

void QRScannerSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Gone for whatever reason: the camera stops. (The appearance transition hides the
    // card itself for a moment, so this is the sheet's business, not the card's.)
    if (!event->spontaneous())
        m_scanner->disappeared();
}

void QRScannerSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_scanner->cancelButton()->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QRScannerSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const SheetLook look;
    const bool dark = QuibTheme::shared().palette().text.lightnessF() > 0.5;
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, dark ? look.dimDark : look.dimLight));
}

void QRScannerSheet::mousePressEvent(QMouseEvent* event)
{
    // A sheet stays until it is cancelled: a click beside it does nothing.
    event->accept();
}

QRScannerPresenter::QRScannerPresenter(QWidget* host, std::function<void(const QString&)> found,
                                       std::function<void()> cancel)
    : QObject(host), m_host(host), m_found(std::move(found)), m_cancel(std::move(cancel))
{
}

QRScannerPresenter::~QRScannerPresenter()
{
    close();
}

void QRScannerPresenter::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    if (presented) {
        m_sheet = new QRScannerSheet(m_host->window(), m_found, m_cancel);
        m_sheet->show();
        m_sheet->raise();
        m_sheet->setFocus(Qt::OtherFocusReason);
    } else {
        close();
    }
    Q_EMIT presentedChanged(presented);
}

void QRScannerPresenter::close()
{
    if (!m_sheet)
        return;
    // Hidden at once (which stops its camera) and let go later: the close may come from
    // inside the sheet's own callbacks.
    m_sheet->hide();
    m_sheet->deleteLater();
    m_sheet = nullptr;
}

QRScannerPresenter* qrScanner(QWidget* host, std::function<void(const QString&)> found,
                              std::function<void()> cancel)
{
    return new QRScannerPresenter(host, std::move(found), std::move(cancel));
}

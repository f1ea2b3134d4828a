#pragma once
// The scanner as the approval screen uses it: whether to offer it at all, and the sheet
// that shows it over the window while the caller's flag is set. The sheet never changes
// the flag itself: the caller clears it in both callbacks, and the sheet then closes.

#include <QPointer>
#include <QWidget>

#include <functional>

class MacQRScanner;

namespace QRScanner {
// The computer has a camera; found out once per run.
bool supported();
} // namespace QRScanner

// The dimmed layer over the window that holds the scanner card in its middle.
class QRScannerSheet final : public QWidget
{
    Q_OBJECT
public:
    // Lays itself over `window` and follows its size.
    QRScannerSheet(QWidget* window, std::function<void(const QString&)> found, std::function<void()> cancel);

    MacQRScanner* scanner() const { return m_scanner; }

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();

    MacQRScanner* m_scanner;
    QWidget* m_appear;
};

// The presenter: shows a new sheet (and so a new camera) each time the flag turns on,
// and takes it away when the flag turns off.
class QRScannerPresenter final : public QObject
{
    Q_OBJECT
public:
    QRScannerPresenter(QWidget* host, std::function<void(const QString&)> found,
                       std::function<void()> cancel);
    ~QRScannerPresenter() override;

    bool presented() const { return m_presented; }
    void setPresented(bool presented);
    // The sheet on screen; null while closed.
    QRScannerSheet* sheet() const { return m_sheet; }

Q_SIGNALS:
    void presentedChanged(bool presented);

private:
    void close();

    QWidget* m_host;
    std::function<void(const QString&)> m_found;
    std::function<void()> m_cancel;
    QPointer<QRScannerSheet> m_sheet;
    bool m_presented = false;
};

QRScannerPresenter* qrScanner(QWidget* host, std::function<void(const QString&)> found,
                              std::function<void()> cancel);

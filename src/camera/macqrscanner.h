#pragma once
// The scanner sheet's card: the title, the camera area (mirrored preview, the scan
// frame and, on a failure, the error box), the hint and "Отмена". It owns a new camera
// for each time it is shown, asks for camera access when it first appears, and stops the
// camera when it goes away for whatever reason.

#include "camera/cameraaccess.h"
#include "design/controls/quibglasssurface.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CameraPreview;
class MacQRCamera;
class QuibGlassButton;

struct MacQRScannerLook
{
    int width = 460, padding = 24, spacing = 16;
    int areaWidth = 400, areaHeight = 300;
    double areaRadius = 20, frameRadius = 18, frameWidth = 3, frameInset = 40;
    double errorRadius = 12, errorPad = 16, errorOpacity = 0.6;
    int cardRadius = 28;
};

class MacQRScanner final : public QuibGlassSurface
{
    Q_OBJECT
public:
    MacQRScanner(std::function<void(const QString&)> found, std::function<void()> cancel,
                 QWidget* parent = nullptr);
    ~MacQRScanner() override;

    MacQRCamera* camera() const { return m_camera; }
    const std::optional<QString>& error() const { return m_error; }
    CameraPreview* preview() const { return m_preview; }
    QuibGlassButton* cancelButton() const { return m_cancel; }

    // Asks for access and starts the camera; runs once, when the card first appears.
    void begin();
    // The sheet has gone from the screen: the camera stops, and a late access answer
    // starts nothing.
    void disappeared();

    static QString deniedText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startCamera();
    void setError(std::optional<QString> error);

    MacQRScannerLook m_look;
    std::function<void(const QString&)> m_found;
    std::function<void()> m_cancelled;
    MacQRCamera* m_camera;
    std::optional<QString> m_error;
    QWidget* m_area;
    CameraPreview* m_preview;
    QWidget* m_overlay;
    QuibGlassButton* m_cancel;
    bool m_begun = false;
    bool m_gone = false;
};

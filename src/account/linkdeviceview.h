#pragma once
// The screen on which this computer lets another device into the account by that
// device's login code or QR code: the code typed or scanned, a warning question naming
// the device, and the approval; then the confirmation. What it asks and decides is the
// flow's (linkdeviceflow.h); the screen draws it, keeps its own error line and forwards
// input.

#include "account/linkdeviceflow.h"

#include <QWidget>

#include <functional>

class ApprovedView;
class BusyGlassButton;
class Core;
class GlyphDisc;
class QLineEdit;
class QRScannerPresenter;
class QVBoxLayout;
class QuibGlassButton;
class QuibGlassSurface;
class QuibTextLabel;
class SettingsError;

struct LinkDeviceLook
{
    int maxWidth = 420, pad = 16, bottomExtra = 60, spacing = 16;
    int fieldRadius = 18, fieldPadY = 14, panelRadius = 20, panelPad = 16, panelSpacing = 10;
    int warningIcon = 22;
};

class LinkDeviceView final : public QWidget
{
    Q_OBJECT
public:
    // The screen's widgets; the confirmation exists only after an approval.
    struct Parts
    {
        QuibTextLabel* title = nullptr;
        QWidget* column = nullptr;
        GlyphDisc* disc = nullptr;
        QuibTextLabel* intro = nullptr;
        QWidget* entry = nullptr;
        QuibGlassButton* scan = nullptr; // none without a camera
        QLineEdit* codeField = nullptr;
        BusyGlassButton* confirm = nullptr;
        QWidget* questionBlock = nullptr;
        QWidget* questionPanel = nullptr;
        QuibTextLabel* question = nullptr;
        BusyGlassButton* allow = nullptr;
        QuibGlassButton* cancel = nullptr;
        ApprovedView* approved = nullptr;
        SettingsError* errorLine = nullptr;
        QRScannerPresenter* scanner = nullptr;
    };

    explicit LinkDeviceView(Core& core, QWidget* parent = nullptr);

    // Closes the screen ("Готово"); whoever pushes the screen sets it.
    void setDismiss(std::function<void()> dismiss) { m_dismiss = std::move(dismiss); }

    LinkDeviceFlow& flow() { return m_flow; }
    const LinkDeviceFlow& flow() const { return m_flow; }
    const Parts& parts() const { return m_parts; }

    // The scanner's answer.
    void found(const QString& payload);
    void setScanning(bool scanning);
    bool scanning() const { return m_scanning; }
    bool codeFocused() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVBoxLayout* buildFrame();
    void buildIntro(QVBoxLayout* column, bool camera);
    void buildEntry(QVBoxLayout* column, bool camera);
    QWidget* buildCodeField();
    void buildQuestion(QVBoxLayout* column);
    QWidget* buildWarningPanel();
    void buildScanner();
    void render();
    // The confirmation, made and shown after an approval.
    void showApproved();
    // Where a fresh entry starts: the scanner where there is a camera, else the field.
    void startEntry();
    void again();

    LinkDeviceLook m_look;
    LinkDeviceFlow m_flow;
    Parts m_parts;
    bool m_scanning = false;
    bool m_opened = false;
    std::function<void()> m_dismiss;
};

// The screen as the account card and the settings push it; they add the back bar (and
// its Escape), and "Готово" pops it as they do.
QWidget* linkDeviceScreen(Core& core);

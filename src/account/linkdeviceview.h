#pragma once
// The screen on which this computer lets another device into the account by that
// device's login code or QR code: the code typed or scanned, the service asked which
// device it belongs to, a warning question naming it, and the approval; then the
// confirmation. It calls the service itself and keeps its own error line; the model is
// not touched (the new device's login is the service's business).

#include "core/account.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ApprovedView;
class BusyGlassButton;
class Core;
class GlyphDisc;
class QLineEdit;
class QRScannerPresenter;
class QuibGlassButton;
class QuibGlassSurface;
class QuibTextLabel;
class SettingsError;

struct LinkDeviceLook
{
    double infoTimeout = 15, approveTimeout = 30, hostsTimeout = 10;
    int maxWidth = 420, pad = 16, bottomExtra = 60, spacing = 16;
    int fieldRadius = 18, fieldPadY = 14, panelRadius = 20, panelPad = 16, panelSpacing = 10;
    int warningIcon = 22;
    double springResponse = 0.5, springDamping = 1.0;
};

class LinkDeviceView : public QWidget
{
    Q_OBJECT
public:
    explicit LinkDeviceView(Core& core, QWidget* parent = nullptr);
    explicit LinkDeviceView(QWidget* parent = nullptr);

    // ABCD-2345 from a typed or scanned code: upper-cased first, then only ASCII letters
    // and digits kept; none unless exactly eight remain.
    static std::optional<QString> normalized(const QString& text);
    // The code inside a scanned payload: a bare code (at most one dash), or an https link
    // on one of `hosts` (or a sub-domain) carrying it in the query item "c".
    static std::optional<QString> scanned(const QString& text, const QStringList& hosts);
    // The site's host names a scanned link may come from, lower case; shared by every
    // instance and kept for the whole run.
    static QStringList siteHosts();
    static void setSiteHosts(const QStringList& hosts);
    // Refreshes siteHosts from the service; a failure, null or an empty list changes nothing.
    static QCoro::Task<> loadSiteHosts(Core& core);

    // Closes the screen ("Готово"); whoever pushes the screen sets it.
    void setDismiss(std::function<void()> dismiss) { m_dismiss = std::move(dismiss); }

    void ask(const QString& text);
    void approve(const QString& code);
    void again();
    // The warning question for the normalised code, with the device details if known.
    QString question(const QString& code) const;
    static QString question(const QString& code, const std::optional<DeviceLoginInfo>& info);
    // The scanner's answer.
    void found(const QString& payload);
    void setScanning(bool scanning);

    QString code() const;
    void setCode(const QString& code);
    const std::optional<QString>& asking() const { return m_asking; }
    const std::optional<DeviceLoginInfo>& info() const { return m_info; }
    const std::optional<DeviceLoginInfo>& approved() const { return m_approved; }
    const std::optional<QString>& error() const { return m_error; }
    bool scanning() const { return m_scanning; }
    bool busy() const { return m_busy; }
    bool done() const { return m_done; }
    bool codeFocused() const;

    QuibTextLabel* titleLabel() const { return m_title; }
    QuibTextLabel* intro() const { return m_intro; }
    QWidget* column() const { return m_column; }
    QuibGlassButton* scanButton() const { return m_scan; }
    QLineEdit* codeField() const { return m_field; }
    BusyGlassButton* confirmButton() const { return m_confirm; }
    QuibTextLabel* questionLabel() const { return m_questionText; }
    QWidget* questionPanel() const { return m_panel; }
    BusyGlassButton* allowButton() const { return m_allow; }
    QuibGlassButton* cancelButton() const { return m_cancel; }
    ApprovedView* approvedView() const { return m_approvedView; }
    SettingsError* errorLine() const { return m_errorLine; }
    QRScannerPresenter* scanner() const { return m_scanner; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static QCoro::Task<> askTask(QPointer<LinkDeviceView> self, Core& core, QString code);
    static QCoro::Task<> approveTask(QPointer<LinkDeviceView> self, Core& core, QString code);
    static QCoro::Task<std::optional<QStringList>> fetchSiteHosts(Core& core);
    static QCoro::Task<> hostsTask(QPointer<LinkDeviceView> self, Core& core, int generation);
    void render();
    void focusCode();

    LinkDeviceLook m_look;
    Core& m_core;
    std::optional<QString> m_asking;
    std::optional<DeviceLoginInfo> m_info;
    std::optional<DeviceLoginInfo> m_approved;
    std::optional<QString> m_error;
    bool m_scanning = false;
    bool m_busy = false;
    bool m_done = false;
    bool m_opened = false;
    int m_appearance = 0;
    std::function<void()> m_dismiss;

    QuibTextLabel* m_title;
    QWidget* m_column;
    GlyphDisc* m_disc;
    QuibTextLabel* m_intro;
    QWidget* m_entry;
    QuibGlassButton* m_scan = nullptr;
    QLineEdit* m_field;
    QuibGlassSurface* m_fieldGlass;
    BusyGlassButton* m_confirm;
    QWidget* m_questionBlock;
    QWidget* m_panel;
    QuibTextLabel* m_questionText;
    BusyGlassButton* m_allow;
    QuibGlassButton* m_cancel;
    ApprovedView* m_approvedView = nullptr;
    SettingsError* m_errorLine;
    QRScannerPresenter* m_scanner;
};

// The screen as the account card and the settings push it; they add the back bar (and
// its Escape), and "Готово" pops it as they do.
QWidget* linkDeviceScreen(Core& core);

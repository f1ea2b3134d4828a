#pragma once
// Letting another device into the account by that device's login code: the code rules
// (typed and scanned), the service asked which device it belongs to, the warning question
// naming it, the approval and its outcome. No widget: the screen shows this state and
// forwards what the user does. The model is not touched (the new device's login is the
// service's business).

#include "core/account.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class Core;

class LinkDeviceFlow final : public QObject
{
    Q_OBJECT
public:
    explicit LinkDeviceFlow(Core& core, QObject* parent = nullptr);

    // ABCD-2345 from a typed or scanned code: upper-cased first, then only ASCII letters
    // and digits kept; none unless exactly eight remain.
    static std::optional<QString> normalized(const QString& text);
    // The code inside a scanned payload: a bare code (at most one dash), or an https link
    // on one of `hosts` (or a sub-domain) carrying it in the query item "c".
    static std::optional<QString> scanned(const QString& text, const QStringList& hosts);
    // The site's host names a scanned link may come from, lower case; shared by every
    // flow and kept for the whole run.
    static QStringList siteHosts();
    static void setSiteHosts(const QStringList& hosts);
    // The warning question for a normalised code, with the device details if known.
    static QString question(const QString& code, const std::optional<DeviceLoginInfo>& info);

    // The code as typed (or filled in from a scan).
    const QString& code() const { return m_code; }
    void setCode(const QString& code);
    const std::optional<QString>& asking() const { return m_asking; }
    const std::optional<DeviceLoginInfo>& info() const { return m_info; }
    const std::optional<DeviceLoginInfo>& approved() const { return m_approved; }
    const std::optional<QString>& error() const { return m_error; }
    bool busy() const { return m_busy; }
    bool done() const { return m_done; }
    // The question for the code asked about, empty while none is.
    QString question() const;
    // Whether the typed code may be sent now.
    bool canAsk() const { return !m_busy && normalized(m_code).has_value(); }

    // Asks the service which device the code belongs to; the question follows either way.
    void ask(const QString& text);
    void approve(const QString& code);
    // "Отмена" on the question: back to an empty code; a running approval goes on.
    void cancel();
    // "Ещё одно устройство" after an approval.
    void again();
    // What the scanner read: its code is asked about, anything else is refused.
    void found(const QString& payload);

    // The screen came on screen: the site's hosts are read afresh; a load still out when
    // it goes away no longer counts.
    void appeared();
    void disappeared();

Q_SIGNALS:
    void changed();
    // The code changed by the flow itself (cleared or filled from a scan).
    void codeReplaced(const QString& code);

private:
    static QCoro::Task<> askTask(QPointer<LinkDeviceFlow> self, Core& core, QString code);
    static QCoro::Task<> approveTask(QPointer<LinkDeviceFlow> self, Core& core, QString code);
    static QCoro::Task<> hostsTask(QPointer<LinkDeviceFlow> self, Core& core, int generation);
    void replaceCode(const QString& code);
    bool start(const std::optional<QString>& code);

    Core& m_core;
    QString m_code;
    std::optional<QString> m_asking;
    std::optional<DeviceLoginInfo> m_info;
    std::optional<DeviceLoginInfo> m_approved;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_done = false;
    int m_appearance = 0;
};

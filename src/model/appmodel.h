#pragma once
// The client's one observable model: what every screen reads and the operations they call.
//
// Each observed property has one setter that stores and notifies only when the value
// differs; probe and lastBytes notify on every assignment. Derived values notify through
// tunnelChanged and updateRequiredChanged whenever one of their inputs changed.
//
// Its facets, each with a header of its own for the texts and types a screen may need
// without the model: the tunnel (tunnelfacet.h: phase, state, rates, connect), servers
// and probes (probefacet.h, servergroups.h), settings sync (settingsfacet.h: writes,
// policy, reset) and account flows (accountfacet.h). Operations live in
// appmodel_<concern>.cpp files next to this one.

#include "accountfacet.h"
#include "core/account.h"
#include "core/replydigest.h"
#include "core/status.h"
#include "notices/noticefeed.h"
#include "platform/preferences.h"
#include "probefacet.h"
#include "servergroups.h"
#include "settingsfacet.h"
#include "sleeper.h"
#include "tunnelfacet.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class Core;
struct Endpoint;

class AppModel : public QObject,
                 public TunnelFacet,
                 public ProbeFacet,
                 public SettingsFacet,
                 public AccountFacet
{
    Q_OBJECT
    // The tunnel and the service's report.
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(VpnStatus vpn READ vpn NOTIFY vpnChanged)
    Q_PROPERTY(bool vpnKnown READ vpnKnown NOTIFY vpnKnownChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool updateBlocked READ updateBlocked NOTIFY updateBlockedChanged)
    Q_PROPERTY(bool updateLater READ updateLater WRITE setUpdateLater NOTIFY updateLaterChanged)
    Q_PROPERTY(double upRate READ upRate NOTIFY upRateChanged)
    Q_PROPERTY(double downRate READ downRate NOTIFY downRateChanged)
    Q_PROPERTY(QList<double> downHistory READ downHistory NOTIFY downHistoryChanged)
    // Every user action.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(std::optional<QString> message READ message WRITE setMessage NOTIFY messageChanged)
    // Servers and probes.
    Q_PROPERTY(QList<Profile> profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(std::optional<QString> selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(std::optional<QString> lastProfile READ lastProfile NOTIFY lastProfileChanged)
    Q_PROPERTY(ProbeMap probe READ probe NOTIFY probeChanged)
    Q_PROPERTY(bool probing READ probing NOTIFY probingChanged)
    // Settings sync.
    Q_PROPERTY(Settings settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(bool settingsLoaded READ settingsLoaded NOTIFY settingsLoadedChanged)
    Q_PROPERTY(std::optional<PolicyInfo> policy READ policy NOTIFY policyChanged)
    // Notices.
    Q_PROPERTY(QList<Notice> notices READ notices NOTIFY noticesChanged)

    // Derived from the tunnel's inputs.
    Q_PROPERTY(bool looksUp READ looksUp NOTIFY tunnelChanged)
    Q_PROPERTY(bool recovering READ recovering NOTIFY tunnelChanged)
    Q_PROPERTY(bool improving READ improving NOTIFY tunnelChanged)
    Q_PROPERTY(std::optional<QString> shownProfile READ shownProfile NOTIFY tunnelChanged)
    Q_PROPERTY(TunnelPhase phase READ phase NOTIFY tunnelChanged)
    Q_PROPERTY(QString stateTitle READ stateTitle NOTIFY tunnelChanged)
    Q_PROPERTY(std::optional<QDateTime> since READ since NOTIFY tunnelChanged)
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY updateRequiredChanged)

public:
    // The service client the model talks through; screens that call the service
    // themselves use the same one.
    Core& core() const { return m_core; }

    using Clock = std::function<QDateTime()>;
    using Sleeper = ::Sleeper;
    // Whether a window of the app is on screen: visible, not minimised, and a normal
    // window that can be the main one (menus, tool windows and dialogs do not count).
    using WindowProbe = std::function<bool()>;
    // Runs or stops the game overlay; called once per poll step.
    using OverlayControl = std::function<void(bool playing)>;

    // Preference keys.
    static inline const QString& selectedKey = Prefs::selected.key;
    static inline const QString& lastProfileKey = Prefs::lastProfile.key;

    // Restores the selection and the last server from the preference store. An empty
    // clock means the system clock.
    explicit AppModel(Core& core, Clock clock = {}, QObject* parent = nullptr);
    // On the process-wide service client.
    AppModel();

    // Seams for tests; the defaults are real timers, the application's window list and
    // GameOverlay::shared(). Set them before start(). The sleeper also paces askNotices().
    void setSleeper(Sleeper sleeper);
    void setWindowProbe(WindowProbe probe) { m_windowProbe = std::move(probe); }
    void setOverlayControl(OverlayControl control) { m_overlay = std::move(control); }

    // Whether the home screen is on screen: set by it, read only for the poll period.
    bool homeVisible() const { return m_homeVisible; }
    void setHomeVisible(bool shown) { m_homeVisible = shown; }

    // The tunnel and the service's report.
    const Status& status() const { return m_status; }
    VpnStatus vpn() const { return m_vpn; }
    bool vpnKnown() const { return m_vpnKnown; }
    bool ready() const { return m_ready; }
    bool updateBlocked() const { return m_updateBlocked; }
    bool updateLater() const { return m_updateLater; }
    double upRate() const { return m_upRate; }
    double downRate() const { return m_downRate; }
    const QList<double>& downHistory() const { return m_downHistory; }
    // Every user action.
    bool busy() const { return m_busy; }
    const std::optional<QString>& message() const { return m_message; }
    // Servers and probes.
    const QList<Profile>& profiles() const { return m_profiles; }
    // The servers grouped, made once per change of the profiles (see serverGroups).
    const QList<ServerGroup>& groups() const { return m_grouping.groups(); }
    qsizetype groupedServers() const { return m_grouping.servers(); }
    const std::optional<QString>& selected() const { return m_selected; }
    const std::optional<QString>& lastProfile() const { return m_lastProfile; }
    const ProbeMap& probe() const { return m_probe; }
    bool probing() const { return m_probing; }
    // Settings sync.
    const Settings& settings() const { return m_settings; }
    bool settingsLoaded() const { return m_settingsLoaded; }
    const std::optional<PolicyInfo>& policy() const { return m_policy; }
    // Notices.
    const QList<Notice>& notices() const { return m_feed.notices(); }

    // Written by screens as well as by the model. A changed selection clears the
    // message and, while the tunnel is up and nothing runs, reconnects at once.
    void setSelected(std::optional<QString> value);
    void setMessage(std::optional<QString> value);
    void setUpdateLater(bool value);

    // Connected or reasserting.
    bool looksUp() const;
    bool recovering() const;
    bool improving() const;
    // The server to show as current.
    std::optional<QString> shownProfile() const;
    Phase phase() const;
    // A display key (Russian text); " " until the first status is known.
    QString stateTitle() const;
    // The update-required screen's condition.
    bool updateRequired() const;
    // When the tunnel came up, while it is connected.
    std::optional<QDateTime> since() const;

    // Runs once per model (later calls return at once): the first status, the poll task
    // for the rest of the model's life, and for a logged-in user the notification
    // set-up, the server list, the settings and the notices. `ready` is set at the end.
    QCoro::Task<> start();
    // The seconds the poll sleeps before its next step: 2 with a window on screen
    // showing home, 5 with a window on another screen, 15 with no window on screen.
    double pollEvery() const;

    // None of these fail: the status and settings loads are silent, a failed list load
    // puts its error on the message line.
    QCoro::Task<> refreshStatus();
    QCoro::Task<> loadProfiles(bool refresh);
    QCoro::Task<> loadSettings();

    // Lets a task run on to its end without anyone awaiting it: how a view starts an
    // operation from a click (AppModel::detach(model.toggle())). The model outlives its
    // views, and every operation guards itself against the model going away.
    static void detach(QCoro::Task<> task);

    // Brings the tunnel up with the current selection; never fails.
    virtual QCoro::Task<> connect();
    using QObject::connect;
    // Disconnects while the tunnel is up or coming up, else connects.
    QCoro::Task<> toggle();
    // Turns post-quantum set-up off in the service's settings, then connects. Needs
    // loaded settings: before that it only says so and starts loading them.
    QCoro::Task<> connectWithoutPQ();

    // Hands the choice back to the service after a failed connect: automatic selection,
    // a refreshed server list, then a connect. Nothing while busy.
    QCoro::Task<> findWorking();
    // The message line is one a failed connect leaves and nothing runs. Changes with
    // busyChanged and messageChanged.
    bool canFindWorking() const;
    // One ping test of the servers; refused while connected. Results land in `probe`.
    QCoro::Task<> measure();
    // The group's fastest usable result; a "no link" result when none of its servers
    // answered a finished test; none before any test or while one runs.
    std::optional<ProbeResult> groupProbe(const ServerGroup& group) const;
    // The result for a selection value: a country's best, else the server's own.
    std::optional<ProbeResult> probeFor(const QString& key) const;
    // The server list by ping, then by name; unmeasured servers last. Unchanged before
    // any test. Changes with profilesChanged and probeChanged.
    QList<Profile> sortedProfiles() const;
    // The groups of sortedProfiles(), in order of their first server there, worked out
    // once per change of the profiles or the test from the groups already made.
    const QList<ServerGroup>& sortedGroups() const;
    // How many replies of the server list were decoded since the program started: a
    // reply the same as the one before is not.
    static quint64 serverListsDecoded();

    // The notice feed (its failures are swallowed, `message` is never touched).
    QCoro::Task<> loadNotices() { return m_feed.loadNotices(); }
    // While logged in: load, pause 4 s, load again. `cancelScope` going away ends the pause.
    QCoro::Task<> askNotices(const QObject* cancelScope = nullptr) { return m_feed.askNotices(cancelScope); }
    QCoro::Task<> dismissNotices(QStringList ids, bool undo)
    {
        return m_feed.dismissNotices(std::move(ids), undo);
    }
    QCoro::Task<> clearDismissedNotices() { return m_feed.clearDismissedNotices(); }
    QCoro::Task<> markNoticesSeen() { return m_feed.markNoticesSeen(); }
    QCoro::Task<> markImportantShown(QString id) { return m_feed.markImportantShown(std::move(id)); }
    int unreadNotices() const { return m_feed.unreadNotices(); }
    std::optional<Notice> importantNotice(const QStringList& shown) const
    {
        return m_feed.importantNotice(shown);
    }

    // ---- Settings writes, policy and reset ---------------------------------------
    // Applies the change to `settings` at once and sends the whole record in a task of
    // its own; returns at once. Only the latest write's outcome counts: its reply becomes
    // the settings (then the policy reloads), its failure restores the settings from just
    // before it and shows the message. An unchanged record sends nothing. Refused with
    // settingsLoadingText until the settings have loaded, and the load then starts.
    void update(const SettingsChange& change);
    // The recommended-settings record; a null reply or a failure keeps the old one, silently.
    QCoro::Task<> loadPolicy();
    // A user action (busy, message): the reply, possibly none, becomes `policy`.
    QCoro::Task<> resetPolicy();
    // Resets the service's settings (`own` as the screen's button says) and reloads them.
    // True when the service accepted; a failure goes to the message line, busy untouched.
    QCoro::Task<bool> resetSettings(bool own);
    // Clears a pending crash report without sending it, then refreshes the status.
    QCoro::Task<> dismissCrash();

    // ---- Account flows -----------------------------------------------------------
    // Every one but pollDeviceLogin is a user action (busy, message line) and never
    // throws; a failure leaves its text in `message` and, with a result, gives none.
    // A login that succeeds reloads the status, the server list and the settings, sets
    // up notifications and loads the notices; its warning stays on the message line.

    QCoro::Task<> loginWithPassword(QString email, QString password);
    QCoro::Task<> loginWithKey(QString key);
    QCoro::Task<> loginWithCode(QString email, QString code);
    // Asks the service to mail a login code. Seconds to wait before the next request (0
    // when the service names none); -1 when a code was sent a short while ago and should
    // be used; none on failure.
    QCoro::Task<std::optional<qint64>> requestCode(QString email);
    // The code and address of a login that another device approves; none on failure or
    // a null reply.
    QCoro::Task<std::optional<DeviceLogin>> startDeviceLogin();
    // True once the other device approved: the status and the server list are reloaded
    // (the settings load later, with the settings screen). Not a user action: a failed
    // request is thrown to the caller, and busy and message are left alone.
    QCoro::Task<bool> pollDeviceLogin(QString code);
    // A new anonymous account's 12-word key; it does not log in.
    QCoro::Task<std::optional<QString>> signupAnon();
    // Both clear the server list and the ping results, then refresh the status.
    QCoro::Task<> signOut();
    QCoro::Task<> deleteAccount();

Q_SIGNALS:
    // The tunnel and the service's report.
    void statusChanged();
    void vpnChanged();
    void vpnKnownChanged();
    void readyChanged();
    void updateBlockedChanged();
    void updateLaterChanged();
    void upRateChanged();
    void downRateChanged();
    void downHistoryChanged();
    void lastBytesChanged();
    // Every user action.
    void busyChanged();
    void messageChanged();
    // Servers and probes.
    void profilesChanged();
    void selectedChanged();
    void lastProfileChanged();
    void probeChanged();
    // A long list's order by the test's results, worked out aside, has come.
    void sortedGroupsChanged();
    void probingChanged();
    // Settings sync.
    void settingsChanged();
    void settingsLoadedChanged();
    void policyChanged();
    // Notices.
    void noticesChanged();
    // An input of the tunnel's derived values changed (vpn, vpnKnown, status, lastProfile).
    void tunnelChanged();
    // An input of updateRequired changed (status, updateLater, updateBlocked).
    void updateRequiredChanged();

protected:
    // One poll step: fetch and apply the status, derive the tunnel state, reload the
    // notices now and then, drive the overlay and the rates, clear a stale message.
    QCoro::Task<> tick();
    // Applies a report: fallback to automatic, following the service's pick, a list
    // reload on a subscription change, the last connected server; then stores it.
    void setStatus(Status s);
    // Clears the message once the tunnel has come up or moved to another server.
    void clearStale(bool wasConnected, const std::optional<QString>& previousServer);

    // Writers for the model's own operations. setStatus, the report rules, builds on storeStatus.
    void storeStatus(Status value);
    void setProfiles(QList<Profile> value);
    // A list already grouped (on a worker, for a long one); compares nothing.
    void setServers(ServerGrouping grouped);
    void setVpn(VpnStatus value);
    void setVpnKnown(bool value);
    void setReady(bool value);
    void setBusy(bool value);
    void setUpdateBlocked(bool value);
    void setProbe(ProbeMap value);
    void setProbing(bool value);
    void setUpRate(double value);
    void setDownRate(double value);
    void setDownHistory(QList<double> value);
    void setSettings(Settings value);
    void setSettingsLoaded(bool value);
    // Also writes the preference when the value changes.
    void setLastProfile(std::optional<QString> value);
    void setPolicy(std::optional<PolicyInfo> value);
    void setLastBytes(std::optional<ByteSample> value);
    const std::optional<ByteSample>& lastBytes() const { return m_lastBytes; }

    // A selection change made by the model itself: the usual rules, but no reconnect.
    void selectQuietly(std::optional<QString> value);

    // One rate sample per connected poll step; resetRates whenever the tunnel is not connected.
    void updateRates(const Status& s);
    void resetRates();

    QDateTime now() const;

    // Every user action of the model runs inside run(): busy while it runs, the message
    // line cleared at its start and one user text in it when the body fails. The body is
    // called only after that first step; pass a plain lambda that returns a member
    // coroutine's task (never a capturing lambda coroutine).
    using Body = std::function<QCoro::Task<>()>;
    QCoro::Task<> run(Body body);
    // The user text of the exception being handled; call it only inside a catch block.
    static QString failureText();

private:
    // A GET whose failure becomes the message line and gives none; none too when the
    // model died meanwhile, so callers check their own guard.
    template <class T> QCoro::Task<std::optional<T>> fetchOrSay(Endpoint from, QString query = {});

    static QCoro::Task<> poll(QPointer<AppModel> self);
    // A logged-in account gets the notice taps and is asked for notification permission.
    static void takeNotifications();
    // What a logged-in account needs, shared by start-up and login: the server list, the
    // settings, then the notification set-up. False when the model went away meanwhile.
    QCoro::Task<bool> loadAccount();
    QCoro::Task<> connectBody();
    QCoro::Task<> disconnectBody();
    QCoro::Task<> writeSettingsWithoutPQ();
    void applyProbe(const QList<ProbeResult>& results);

    template <class T> bool assign(T& field, T value, void (AppModel::*changed)());
    void restoreSelection();
    // The group's fastest usable result, the first of equal pings in its order.
    std::optional<ProbeResult> fastestOf(const ServerGroup& group) const;

    Core& m_core;
    Clock m_clock;

    Status m_status;
    QList<Profile> m_profiles;
    std::optional<QString> m_selected;
    VpnStatus m_vpn = VpnStatus::invalid;
    bool m_vpnKnown = false;
    bool m_ready = false;
    bool m_busy = false;
    std::optional<QString> m_message;
    bool m_updateBlocked = false;
    bool m_updateLater = false;
    ProbeMap m_probe;
    bool m_probing = false;
    ServerGrouping m_grouping;
    // The reply the profiles were last read from; none when they were set otherwise.
    std::optional<ReplyDigest> m_profilesDigest;
    // Read back from the grouping above; emptied when the profiles, the test or its
    // running change.
    mutable std::optional<QList<ServerGroup>> m_sortedGroups;
    // A long list is sorted on a worker: meanwhile m_sortedGroups is the order shown before
    // (stale), and the sort awaited is known by its generation.
    static constexpr qsizetype asideSortServers = 1000;
    mutable bool m_sortStale = false;
    mutable bool m_sortPending = false;
    quint64 m_sortGeneration = 0;
    QCoro::Task<> sortAside(quint64 generation);
    void dropSorted();
    mutable QHash<QString, std::optional<ProbeResult>> m_groupProbes;
    double m_upRate = 0;
    double m_downRate = 0;
    QList<double> m_downHistory;
    Settings m_settings;
    bool m_settingsLoaded = false;
    std::optional<ByteSample> m_lastBytes;
    std::optional<QString> m_lastProfile;
    std::optional<PolicyInfo> m_policy;

    bool m_started = false;
    bool m_quietSelect = false;
    QDateTime m_noticesAt;
    std::optional<QDateTime> m_codeFailAt;
    qint64 m_settingsSeq = 0;

    Sleeper m_sleeper = ScopedWait::realSleeper();
    WindowProbe m_windowProbe;
    bool m_homeVisible = true;
    OverlayControl m_overlay;
    NoticeFeed m_feed;

    // ---- Settings writes, policy and reset ---------------------------------------
    QCoro::Task<> writeSettings(Settings next, Settings previous, qint64 seq);
    QCoro::Task<> resetPolicyBody();

    // ---- Account flows -----------------------------------------------------------
    // Kinds of login that share the completion steps; each has its own refusal text.
    enum class LoginKind { password, key, code };
    QCoro::Task<> loginBody(LoginRequest request, LoginKind kind);
    QCoro::Task<> codeLoginBody(QString email, QString code);
    QCoro::Task<> completeLogin(LoginResult result, LoginKind kind);
    QCoro::Task<> requestCodeBody(QString email, std::optional<qint64>* result);
    QCoro::Task<> startDeviceLoginBody(std::optional<DeviceLogin>* result);
    QCoro::Task<> signupAnonBody(std::optional<QString>* result);
    QCoro::Task<> signOutBody();
    QCoro::Task<> deleteAccountBody();
    void forgetServers();
};

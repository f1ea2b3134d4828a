#pragma once
// Apps past the tunnel: the apps the service knows, grouped by kind, each with a
// switch; the service keeps the choice and says whether it is in force now. A flip
// posts the whole chosen set and the reply becomes the list.

#include "core/appsrecords.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <optional>

class Core;
class IconCache;
class QLineEdit;
class QVBoxLayout;
class QuibTextLabel;
class SettingsError;
class SettingsSection;
class SettingsSwitch;
class TitledFrame;
class CapsuleField;
class RemoteIcon;

struct AppsLook
{
    int blockSpacing = 20, spinner = 22, spinnerTop = 40, spinnerGap = 10;
    int rowPadX = 14, rowPadY = 8, rowSpacing = 12, lineSpacing = 2;
    int searchFrom = 9; // apps in the list from which the search field shows
};

class AppsView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Приложения мимо туннеля");
    static inline const QString searchText = QStringLiteral("Поиск по названию");
    static inline const QString loadingText = QStringLiteral("Ищу приложения…");
    static inline const QString nothingText = QStringLiteral("Ничего не найдено");
    static inline const QString tradingNote = QStringLiteral(
        "Заранее подготовленные пути QUIB: терминалы брокеров идут напрямую — бирже и брокеру нужен ваш обычный "
        "российский адрес и связь без лишней задержки. Работает само, выключить можно переключателем.");
    static constexpr double readTimeout = 20, refreshTimeout = 30, writeTimeout = 20; // seconds

    AppsView(Core& core, IconCache& icons, QWidget* parent = nullptr);

    static QString kindTitle(const QString& kind) { return AppsRules::kindTitle(kind); }
    static QString kindIcon(const QString& kind) { return AppsRules::kindIcon(kind); }

    QCoro::Task<> load();
    // Posts the chosen set with `id` added or removed. A flip made while an earlier write
    // is still out starts from that write's set, so no flip is lost.
    QCoro::Task<> set(QString id, bool on);

    const QList<DesktopApp>& apps() const { return m_apps; }
    bool active() const { return m_active; }
    const std::optional<QString>& error() const { return m_error; }
    bool loaded() const { return m_loaded; }
    QString query() const;

    // What is on screen.
    QString headlineShown() const;
    QString errorShown() const;
    QLineEdit* search() const { return m_searchEdit; }
    bool searchShown() const;
    bool spinnerShown() const;
    QString nothingShown() const;
    // One entry per section: "title|symbol|note or -|name:detail:on,..." in screen order.
    QStringList sectionsShown() const;
    SettingsSwitch* switchOf(const QString& id) const;
    RemoteIcon* iconOf(const QString& id) const;
    TitledFrame* frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<> write(DirectApps body);
    void apply(const DesktopAppsBody& body);
    void render();
    void renderGroups();
    QWidget* row(const DesktopApp& app);

    Core& m_core;
    IconCache& m_icons;
    AppsLook m_look;
    QList<DesktopApp> m_apps;
    bool m_active = false;
    std::optional<QString> m_error;
    bool m_loaded = false;
    // The set the writes still out will leave the service with.
    std::optional<QSet<QString>> m_pending;
    int m_writesOut = 0;
    QObject* m_loading = nullptr; // one per appearance; hiding the screen drops its answers

    TitledFrame* m_frame;
    QuibTextLabel* m_headline;
    SettingsError* m_errorLine;
    CapsuleField* m_search;
    QLineEdit* m_searchEdit;
    QVBoxLayout* m_groupsHolder;
    QList<SettingsSection*> m_sections;
    QStringList m_sectionsShown;
    QWidget* m_spinnerRow;
    QuibTextLabel* m_nothing;
};

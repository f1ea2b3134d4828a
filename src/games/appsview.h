#pragma once
// Apps past the tunnel: the apps the service knows, grouped by kind, each with a
// switch; the service keeps the choice and says whether it is in force now. A flip
// posts the whole chosen set and the reply becomes the list. Each group's rows are
// painted in a list of their own, so thousands of apps cost only the rows in view.

#include "core/appsrecords.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class AppsModel;
class AppsRowPainter;
class Core;
class IconCache;
class QLineEdit;
class QVBoxLayout;
class QuibList;
class QuibTextLabel;
class SettingsError;
class TitledFrame;
class CapsuleField;

struct AppsLook
{
    int blockSpacing = 20, spinner = 22, spinnerTop = 40, spinnerGap = 10;
    int rowPadX = 14, rowPadY = 8, rowSpacing = 12, lineSpacing = 2;
    int icon = 30, switchHit = 44;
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
    ~AppsView() override;

    static QString kindTitle(const QString& kind) { return AppsRules::kindTitle(kind); }
    static QString kindIcon(const QString& kind) { return AppsRules::kindIcon(kind); }
    // The icon's service path of an app, none when it has no icon; and its placeholder.
    static std::optional<QString> iconPath(const DesktopApp& app);
    static QString iconFallback(const DesktopApp& app);

    QCoro::Task<> load();
    // Posts the chosen set with `id` added or removed. A flip made while an earlier write
    // is still out starts from that write's set, so no flip is lost.
    QCoro::Task<> set(QString id, bool on);

    const QList<DesktopApp>& apps() const;
    bool active() const;
    const std::optional<QString>& error() const { return m_error; }
    bool loaded() const;
    QString query() const;
    const AppsModel& model() const { return *m_model; }
    // Writes whose reply or failure has been taken.
    int writesEnded() const { return m_writesEnded; }

    // What is on screen.
    QString headlineShown() const;
    QString errorShown() const;
    QLineEdit* search() const { return m_searchEdit; }
    bool searchShown() const;
    bool spinnerShown() const;
    QString nothingShown() const;
    // One entry per section: "title|symbol|note or -|name:detail:on,..." in screen order.
    QStringList sectionsShown() const;
    // Where an app's row is: its group's list and the row in it.
    struct Place
    {
        QuibList* list = nullptr;
        int row = -1;
    };
    Place placeOf(const QString& id) const;
    // In the list's coordinates: the row's switch (where a click flips it) and icon.
    QRect switchRect(const Place& place) const;
    QRect iconRect(const Place& place) const;
    // The image the row's icon shows now, if any.
    std::optional<QImage> iconShown(const QString& id) const;
    QuibList* listOf(const QString& kind) const;
    TitledFrame* frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Section
    {
        QWidget* box = nullptr;
        QuibList* list = nullptr;
    };
    QCoro::Task<> write(DirectApps body);
    QCoro::Task<> fetchIcon(QString path);
    void render();
    void placeSections();
    Section& sectionOf(const QString& kind);
    void flip(QuibList* list, int row);
    // The image for a painted row; asks the cache once for a path it does not know yet.
    std::optional<QImage> icon(const DesktopApp& app) const;

    Core& m_core;
    IconCache& m_icons;
    AppsLook m_look;
    AppsModel* m_model;
    std::unique_ptr<AppsRowPainter> m_painter;
    std::optional<QString> m_error;
    // The set the writes still out will leave the service with.
    std::optional<QSet<QString>> m_pending;
    int m_writesOut = 0;
    int m_writesEnded = 0;
    QObject* m_loading = nullptr; // one per appearance; hiding the screen drops its answers
    mutable QSet<QString> m_asked; // icon paths being fetched

    TitledFrame* m_frame;
    QuibTextLabel* m_headline;
    SettingsError* m_errorLine;
    CapsuleField* m_search;
    QLineEdit* m_searchEdit;
    QVBoxLayout* m_groupsHolder;
    QHash<QString, Section> m_sections;
    QStringList m_placed;
    QWidget* m_spinnerRow;
    QuibTextLabel* m_nothing;
};

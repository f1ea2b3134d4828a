#pragma once
// Apps past the tunnel: the apps the service knows, grouped by kind, each with a
// switch; the service keeps the choice and says whether it is in force now. A flip
// posts the whole chosen set and the reply becomes the list (`AppsModel`). Each group's
// rows are painted in a list of their own, so thousands of apps cost only the rows in view.

#include "core/appsrecords.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <memory>

class AppsModel;
class AppsRowPainter;
class CapsuleField;
class Core;
class IconCache;
class QLineEdit;
class QVBoxLayout;
class QuibList;
class QuibTextLabel;
class SettingsError;
class TitledFrame;

struct AppsLook
{
    int blockSpacing = 20, spinner = 22, spinnerTop = 40, spinnerGap = 10;
    int rowPadX = 14, rowPadY = 8, rowSpacing = 12, lineSpacing = 2;
    int icon = 30, switchHit = 44;
    int searchFrom = 9; // apps in the list from which the search field shows
};

class AppsView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Приложения мимо туннеля");
    static inline const QString searchText = QStringLiteral("Поиск по названию");
    static inline const QString loadingText = QStringLiteral("Ищу приложения…");
    static inline const QString nothingText = QStringLiteral("Ничего не найдено");
    static inline const QString tradingNote = QStringLiteral(
        "Заранее подготовленные пути QUIB: терминалы брокеров идут напрямую — бирже и брокеру нужен ваш "
        "обычный "
        "российский адрес и связь без лишней задержки. Работает само, выключить можно переключателем.");

    AppsView(Core& core, IconCache& icons, QWidget* parent = nullptr);
    ~AppsView() override;

    static QString kindTitle(const QString& kind) { return AppsRules::kindTitle(kind); }
    static QString kindIcon(const QString& kind) { return AppsRules::kindIcon(kind); }
    // The placeholder of an app's icon.
    static QString iconFallback(const DesktopApp& app);
    // The row's two texts as drawn: the service's name and detail, displayable.
    static QString shownName(const DesktopApp& app);
    static QString shownDetail(const DesktopApp& app);

    AppsModel& model() const { return *m_model; }

    // One group's block: its heading, its list and, for trading, the note.
    struct Section
    {
        QWidget* box = nullptr;
        QuibList* list = nullptr;
    };
    // The blocks of the screen, for tests.
    struct Parts
    {
        TitledFrame* frame = nullptr;
        QuibTextLabel* headline = nullptr;
        SettingsError* error = nullptr;
        CapsuleField* search = nullptr;
        QLineEdit* searchEdit = nullptr;
        QWidget* spinner = nullptr;
        QuibTextLabel* nothing = nullptr;
        QHash<QString, Section> sections; // by group, each made when it first has rows
        QStringList placed;               // the groups on screen, in order
    };
    const Parts& parts() const { return m_parts; }

    // A row of a group's list, and in the list's coordinates its switch (where a click
    // flips it) and its icon.
    struct Place
    {
        QuibList* list = nullptr;
        int row = -1;
    };
    QRect switchRect(const Place& place) const;
    QRect iconRect(const Place& place) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void placeSections();
    Section& sectionOf(const QString& kind);
    void flip(QuibList* list, int row);

    AppsLook m_look;
    AppsModel* m_model;
    std::unique_ptr<AppsRowPainter> m_painter;
    QVBoxLayout* m_groupsHolder;
    Parts m_parts;
};

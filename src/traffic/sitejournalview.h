#pragma once
// The journal of visited endpoints grouped by site, polled every 2 s while shown: a
// search over names and addresses, groups that open on a tap, a tap on a visit copies
// its line, the toolbar copies the whole journal as tab-separated lines or clears it.

#include "notices/noticewait.h"
#include "sitegrouping.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <optional>

class Core;
class JournalGroup;
class JournalToast;
class PollLoop;
class QLineEdit;
class QVBoxLayout;
class QuibBarButton;
class QuibTextLabel;
class SettingsError;
class TitledFrame;
class SpinnerWheel;

class SiteJournalView : public QWidget
{
    Q_OBJECT
public:
    using SiteGroup = SiteGrouping::SiteGroup;

    static inline const QString titleText = QStringLiteral("Журнал");
    static inline const QString failedText = QStringLiteral("Журнал сейчас недоступен");
    static inline const QString promptText = QStringLiteral("Найти сайт или адрес");
    static inline const QString emptyText =
        QStringLiteral("Пока пусто: здесь появятся сайты, которые открываются через туннель");
    static inline const QString notFoundText = QStringLiteral("Ничего не нашлось");
    static inline const QString copyAllText = QStringLiteral("Копировать всё");
    static inline const QString clearText = QStringLiteral("Очистить журнал");
    static inline const QString copiedText = QStringLiteral("Скопировано");
    static inline const QString copiedPrefix = QStringLiteral("Скопировано: ");
    static constexpr double pollTimeout = 10;  // seconds
    static constexpr double clearTimeout = 90; // seconds
    static constexpr std::chrono::milliseconds period{2000};

    explicit SiteJournalView(Core& core, QWidget* parent = nullptr);

    static QString routeLabel(const QString& route);
    static QColor routeColor(const std::optional<QString>& route);
    static QString site(const SiteVisit& visit) { return SiteGrouping::site(visit); }
    // The copied journal: one tab-separated line per visit, in the service's order.
    static QString text(const std::optional<QList<SiteVisit>>& visits);
    // The copied line of one visit.
    static QString line(const SiteVisit& visit);

    // Set before the screen is first shown; the toast's stay uses the same sleeper.
    void setSleeper(NoticeWait::Sleeper sleeper);

    QCoro::Task<> load();
    QCoro::Task<> clear();
    void copy(const QString& text, const std::optional<QString>& toast);

    QList<SiteGroup> groups() const;
    const std::optional<QList<SiteVisit>>& visits() const { return m_visits; }
    bool failed() const { return m_failed; }
    const QSet<QString>& open() const { return m_open; }
    std::optional<QString> toast() const;
    JournalToast* toastView() const { return m_toast; }
    bool polling() const;

    // What is on screen, for tests and renders.
    QLineEdit* searchField() const;
    QuibBarButton* copyAllButton() const { return m_copyAll; }
    QuibBarButton* clearButton() const { return m_clear; }
    bool failureShown() const;
    bool spinnerShown() const;
    QString emptyShown() const;
    QList<JournalGroup*> groupViews() const;
    JournalGroup* groupView(const QString& site) const { return m_groupViews.value(site); }
    int groupViewsKept() const { return int(m_groupViews.size()); }
    // How many group views took new content since the screen was built.
    int groupUpdates() const { return m_groupUpdates; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setVisits(std::optional<QList<SiteVisit>> visits, bool failed);
    void toggle(const QString& site);
    void rebuild();
    void refreshChrome();

    Core& m_core;
    std::optional<QList<SiteVisit>> m_visits;
    bool m_failed = false;
    QString m_query;
    QSet<QString> m_open;
    bool m_english;
    TitledFrame* m_frame;
    SettingsError* m_failure;
    QLineEdit* m_search;
    SpinnerWheel* m_spinner;
    QWidget* m_spinnerRow;
    QuibTextLabel* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_listColumn;
    QList<JournalGroup*> m_order;
    QHash<QString, JournalGroup*> m_groupViews;
    int m_groupUpdates = 0;
    bool m_dropHidden = false;
    QuibBarButton* m_copyAll;
    QuibBarButton* m_clear;
    JournalToast* m_toast;
    PollLoop* m_poll;
};

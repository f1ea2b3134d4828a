#pragma once
// The journal of visited endpoints grouped by site, polled every 2 s while shown: a
// search over names and addresses, groups that open on a tap, a tap on a visit copies
// its line, the toolbar copies the whole journal as tab-separated lines or clears it.

#include "notices/noticewait.h"
#include "sitegrouping.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class Core;
class JournalModel;
class JournalRows;
class JournalToast;
class PollLoop;
class QLineEdit;
class QuibList;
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
    ~SiteJournalView() override;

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
    const std::optional<QList<SiteVisit>>& visits() const;
    bool failed() const;
    const QSet<QString>& open() const;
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
    QuibList* rows() const { return m_rows; }
    const JournalModel& model() const { return *m_model; }
    // The row of a site, or -1.
    int siteRow(const QString& site) const;
    // How many rows took new content since the screen was built.
    int rowUpdates() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void activate(int row);
    void copyRow(int row);
    void refreshChrome();

    Core& m_core;
    JournalModel* m_model;
    std::unique_ptr<JournalRows> m_painter;
    TitledFrame* m_frame;
    SettingsError* m_failure;
    QLineEdit* m_search;
    SpinnerWheel* m_spinner;
    QWidget* m_spinnerRow;
    QuibTextLabel* m_empty;
    QuibList* m_rows;
    QuibBarButton* m_copyAll;
    QuibBarButton* m_clear;
    JournalToast* m_toast;
    PollLoop* m_poll;
};

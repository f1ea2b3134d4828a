#pragma once
// The journal of visited endpoints grouped by site, as a painted list: SiteJournal polls
// it every 2 s while shown. A search over names and addresses, groups that open on a tap,
// a tap on a visit copies its line, the toolbar copies the whole journal as tab-separated
// lines or clears it.

#include "platform/scopedwait.h"
#include "sitegrouping.h"

#include <QWidget>

#include <memory>
#include <optional>

class Core;
class JournalRows;
class JournalToast;
class QLineEdit;
class QuibList;
class QuibBarButton;
class QuibTextLabel;
class SettingsError;
class SiteJournal;
class TitledFrame;

class SiteJournalView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Журнал");
    static inline const QString failedText = QStringLiteral("Журнал сейчас недоступен");
    static inline const QString promptText = QStringLiteral("Найти сайт или адрес");
    static inline const QString copyAllText = QStringLiteral("Копировать всё");
    static inline const QString clearText = QStringLiteral("Очистить журнал");
    static inline const QString copiedText = QStringLiteral("Скопировано");
    static inline const QString copiedPrefix = QStringLiteral("Скопировано: ");

    // The screen's controller is built on `core`.
    explicit SiteJournalView(Core& core, QWidget* parent = nullptr);
    ~SiteJournalView() override;

    static QString routeLabel(const QString& route);
    static QColor routeColor(const std::optional<QString>& route);
    static QString site(const SiteVisit& visit) { return SiteGrouping::site(visit); }

    SiteJournal& journal() const { return *m_journal; }
    // Set before the screen is first shown; the toast's stay uses the same sleeper.
    void setSleeper(ScopedWait::Sleeper sleeper);
    // Puts `text` on the clipboard and says so in the toast: `toast`, or the copied text.
    void copy(const QString& text, const std::optional<QString>& toast);

    // What the screen is built of, for tests and renders.
    struct Parts
    {
        TitledFrame* frame = nullptr;
        SettingsError* failure = nullptr;
        QLineEdit* search = nullptr;
        QWidget* spinner = nullptr;
        QuibTextLabel* empty = nullptr;
        QuibList* rows = nullptr;
        QuibBarButton* copyAll = nullptr;
        QuibBarButton* clear = nullptr;
        JournalToast* toast = nullptr;
    };
    const Parts& parts() const { return m_parts; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void activate(int row);
    void copyRow(int row);
    void refresh();

    SiteJournal* m_journal;
    std::unique_ptr<JournalRows> m_painter;
    Parts m_parts;
};

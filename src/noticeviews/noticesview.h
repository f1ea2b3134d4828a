#pragma once
// The notices screen: the feed in two tabs, active and read, one painted card per notice
// in a list that lays out only the cards in view, with "Прочитать все" or "Очистить" at
// the top. Each time it shows it reloads the feed, remembers which notices were unseen
// (their cards keep a dot while the screen lives) and marks everything seen. F5 and
// Ctrl+R reload without touching the dots. On a card, Return or Space runs its button
// ("Прочитано" or "Вернуть") and Ctrl+Return opens "Подробнее".

#include "notices/notice.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class AppModel;
class GlyphView;
class NoticeRows;
class NoticesModel;
class QuibBarButton;
class QuibList;
class QuibTextLabel;
class QScrollArea;
class SegmentedPicker;
class SettingsError;
class SwapFade;

struct NoticesViewLook
{
    int pad = 16, spacing = 12, bottomExtra = 60, pickerBelow = 4, emptyTop = 40;
    int maxWidth = 620;
    int emptyIcon = 44, emptySpacing = 8;
    double tabResponse = 0.5, tabDamping = 1.0;
};

class NoticesView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Уведомления");
    static inline const QString emptyFeedDescription =
        QStringLiteral("Здесь будут объявления QUIB и события аккаунта: вход, новое устройство, вход по QR.");

    explicit NoticesView(AppModel& model, QWidget* parent = nullptr);
    ~NoticesView() override;

    // 0: active, 1: read.
    int tab() const { return m_tab; }
    void setTab(int tab);
    const QSet<QString>& newAtOpen() const { return m_newAtOpen; }

    // The start-up step: load, note the unseen ones, mark all seen.
    QCoro::Task<> start();
    // Time the cards' dates are measured from; the clock by default.
    void setNow(std::function<QDateTime()> now);

    // The card's button and link, as a click or the keyboard runs them.
    void move(int row);
    void openLink(int row);

    // What is on screen, for tests and renders.
    SegmentedPicker* picker() const { return m_picker; }
    QuibList* list() const { return m_list; }
    const NoticesModel& rows() const { return *m_rows; }
    const NoticeRows& painter() const { return *m_painter; }
    // The ids of the cards shown, in order.
    QStringList shownIds() const;
    QWidget* bar() const { return m_bar; }
    // The cover that fades one tab's cards into the other's.
    const SwapFade& tabFade() const { return *m_fade; }
    // The toolbar button when there is one ("Прочитать все" or "Очистить").
    QuibBarButton* toolbarButton() const;
    // Title and description of the empty view; empty while cards show.
    QString emptyTitle() const;
    QString emptyDescription() const;
    QString emptySymbol() const;
    // The line that says a link could not be opened; hidden while there is nothing to say.
    SettingsError* failureLine() const { return m_failure; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // The tab labels, the toolbar button and the empty view, after the rows.
    void refresh();
    void runAction(int row, const QString& action);
    QRect fadeArea() const;
    void playFade();

    AppModel& m_model;
    NoticesViewLook m_look;
    int m_tab = 0;
    QSet<QString> m_newAtOpen;
    // The row whose card was moved away with the keyboard on it, until its rows are shown.
    int m_moved = -1;
    // "Прочитать все" was pressed: the empty tab it leads to is told to a reader.
    bool m_sayEmpty = false;
    NoticesModel* m_rows;
    std::unique_ptr<NoticeRows> m_painter;
    QWidget* m_bar;
    SegmentedPicker* m_picker;
    QuibBarButton* m_readAll;
    QuibBarButton* m_clear;
    QWidget* m_empty;
    GlyphView* m_emptyIcon;
    QuibTextLabel* m_emptyTitle;
    QuibTextLabel* m_emptyText;
    QuibList* m_list;
    QScrollArea* m_scroll;
    SwapFade* m_fade;
    SettingsError* m_failure;
    bool m_swapping = false; // the rows change for the tab, under the fade
};

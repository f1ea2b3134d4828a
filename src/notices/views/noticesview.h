#pragma once
// The notices screen: the feed in two tabs, active and read, one card per notice, with
// "Прочитать все" or "Очистить" at the top. Each time it shows it reloads the feed,
// remembers which notices were unseen (their cards keep a dot while the screen lives)
// and marks everything seen. F5 and Ctrl+R reload without touching the dots.

#include "notices/notice.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class AppModel;
class GlyphView;
class NoticeCard;
class QuibBarButton;
class QuibTextLabel;
class QVBoxLayout;
class SegmentedPicker;

struct NoticesViewLook
{
    int pad = 16, spacing = 12, bottomExtra = 60, pickerBelow = 4, emptyTop = 40;
    int maxWidth = 620;
    int emptyIcon = 44, emptySpacing = 8;
    double tabResponse = 0.5, tabDamping = 1.0;
};

class NoticesView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Уведомления");
    static inline const QString emptyFeedDescription =
        QStringLiteral("Здесь будут объявления QUIB и события аккаунта: вход, новое устройство, вход по QR.");

    explicit NoticesView(AppModel& model, QWidget* parent = nullptr);

    // 0: active, 1: read.
    int tab() const { return m_tab; }
    void setTab(int tab);
    const QSet<QString>& newAtOpen() const { return m_newAtOpen; }

    QList<Notice> active() const;
    QList<Notice> read() const;
    QList<Notice> shown() const;

    // One card for a notice; `dismissed`: drawn in the read tab.
    NoticeCard* row(const Notice& notice, bool dismissed);

    // The start-up step: load, note the unseen ones, mark all seen.
    QCoro::Task<> start();
    // Time the cards' dates are measured from; the clock by default.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

    // What is on screen, for tests and renders.
    SegmentedPicker* picker() const { return m_picker; }
    QList<NoticeCard*> cards() const { return m_cards; }
    // The toolbar button when there is one ("Прочитать все" or "Очистить").
    QuibBarButton* toolbarButton() const;
    // Title and description of the empty view; empty while cards show.
    QString emptyTitle() const;
    QString emptyDescription() const;
    QString emptySymbol() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    AppModel& m_model;
    NoticesViewLook m_look;
    int m_tab = 0;
    QSet<QString> m_newAtOpen;
    std::function<QDateTime()> m_now;
    SegmentedPicker* m_picker;
    QuibBarButton* m_readAll;
    QuibBarButton* m_clear;
    QWidget* m_empty;
    GlyphView* m_emptyIcon;
    QuibTextLabel* m_emptyTitle;
    QuibTextLabel* m_emptyText;
    QVBoxLayout* m_list;
    QList<NoticeCard*> m_cards;
};

#pragma once
// The servers tab: a scrolling list in which the user picks where the tunnel goes,
// the automatic choice or one country (or own server). Above the rows: the ping test
// (or why it is unavailable) and notes on the service's own choices. A toolbar button,
// F5 and Ctrl+R refresh the list, and a line at the top tells how that went. Every
// pick writes the model's selection and then calls onPick (the shell shows home).

#include "model/servergroups.h"
#include "platform/scopedwait.h"
#include "servers/serverrow.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class ControlRows;
class RowsSpace;
class ElidedNote;
class GlyphLine;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QuibTextLabel;
class QuibTransitionLayer;
class RefreshButton;
class RefreshToast;
class SpeedButton;

struct ServersLook
{
    int sidePad = 16, topPad = 16, bottomPad = 16 + 60;
    int spacing = 10, noteBelow = 4, automaticBelow = 8;
    int toolbarPad = 12, toolbarSide = 16;
    int toastTop = 8;
    double toastIn = 0.4, toastInDamping = 0.85, toastOut = 0.5, toastOutDamping = 1.0;
    std::chrono::milliseconds toastFor{2500}, replayPause{120};
    // Rows are built this far beyond the visible part, at least `nearRows` pixels; a list of
    // up to `keptRows` groups keeps every row once built.
    int nearRows = 600;
    qsizetype keptRows = 200;
};

class ServersView final : public QWidget
{
    Q_OBJECT
public:
    ServersView(AppModel& model, std::function<void()> onPick, QWidget* parent = nullptr);
    ~ServersView() override;

    // The manual refresh: reloads the service's list and says how it went.
    QCoro::Task<> refresh();

    // The waits of the screen (the pause before the rows enter again, the result
    // line's time on screen); tests make them instant or wake them by hand.
    void setSleeper(ScopedWait::Sleeper sleeper) { m_sleeper = std::move(sleeper); }

    static QString failedText(); // looked up

    bool refreshing() const { return m_refreshing; }
    // The country rows are in (their entrance played or playing).
    bool shown() const { return m_shown; }
    const std::optional<QString>& toast() const { return m_toast; }

    // Country rows in list order. The screen builds only the rows near what is on screen;
    // these build the others for inspection, a row per group that has none yet (so they
    // change the screen, and are not const).
    QList<ServerRow*> countryRows();
    ServerRow* countryRow(const QString& id);
    // The country rows built now, whatever they show.
    qsizetype builtRows() const;

    struct Parts
    {
        ServerRow* automatic = nullptr;
        RefreshButton* refreshButton = nullptr;
        QuibTransitionLayer* toastLayer = nullptr;
        RefreshToast* toast = nullptr;
        QScrollArea* scroll = nullptr;
        // Hidden while the block is out.
        QWidget* speedSlot = nullptr;
        QWidget* infoSlot = nullptr;
        QuibTextLabel* autoNote = nullptr;
        // Its text() is the note as drawn, cut to the width it has.
        ElidedNote* aiNote = nullptr;
    };
    const Parts& parts() const { return m_parts; }

Q_SIGNALS:
    void shownChanged(bool shown);
    void toastChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildSpeedBlock(QWidget* parent);
    void refreshBlocks();
    void syncRows();
    ServerRowData rowData(const ServerGroup& group) const;
    ServerRow* buildRow(qsizetype index);
    void syncSelection();
    void pick(std::optional<QString> value);
    void setShown(bool shown);
    void setRefreshing(bool refreshing);
    void setToast(std::optional<QString> toast);
    void placeToast();
    bool reduceMotion() const;
    QCoro::Task<> appear();
    void startRefresh();

    AppModel& m_model;
    std::function<void()> m_onPick;
    ServersLook m_look;
    ScopedWait::Sleeper m_sleeper = ScopedWait::realSleeper();

    bool m_refreshing = false;
    bool m_shown = false;
    std::optional<QString> m_toast;

    Parts m_parts;
    QWidget* m_toolbar = nullptr;
    QVBoxLayout* m_column = nullptr;
    SpeedButton* m_speedButton = nullptr;
    // The groups on screen in order; rows exist for some of them, each at its group's place.
    QList<ServerGroup> m_groups;
    // The automatic row and the room for the country rows: one list to a reader.
    QWidget* m_choices = nullptr;
    RowsSpace* m_rowsSpace = nullptr;
    // The country rows, keyed by group id, in the room m_rowsSpace keeps for them.
    ControlRows* m_list = nullptr;
    // Deleted to end a wait: the appearance load, the result line's stay.
    QPointer<QObject> m_appearScope;
    QPointer<QObject> m_toastScope;
};

#pragma once
// The connections open through the tunnel right now, polled every 2 s while the
// screen is shown. The header and the failure line follow the tunnel state at once.

#include "notices/noticewait.h"
#include "core/trafficrecords.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppModel;
class Core;
class ConnRow;
class PollLoop;
class QVBoxLayout;
class QuibGlassSurface;
class QuibTextLabel;
class SettingsError;
class TitledFrame;

class ConnectionsView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Активные подключения");
    static inline const QString failedText = QStringLiteral("Список сейчас недоступен");
    static inline const QString tunnelOffText =
        QStringLiteral("Туннель выключен — подключений через него нет");
    static inline const QString countText = QStringLiteral("Соединений: %lld");
    static inline const QString noneText = QStringLiteral("Сейчас соединений нет");
    static constexpr double timeout = 10; // seconds
    static constexpr std::chrono::milliseconds period{2000};

    // The model gives the tunnel state; the service is asked directly.
    ConnectionsView(AppModel& model, Core& core, QWidget* parent = nullptr);

    static QString routeLabel(const QString& route);
    // The two lines of a row.
    static QString title(const ActiveConn& conn);
    static QString detail(const ActiveConn& conn);

    // Set before the screen is first shown.
    void setSleeper(NoticeWait::Sleeper sleeper);

    QCoro::Task<> load();

    const std::optional<QList<ActiveConn>>& list() const { return m_list; }
    bool failed() const { return m_failed; }
    bool polling() const;
    // What is on screen now: empty texts for hidden lines.
    QString headerShown() const;
    bool failureShown() const;
    bool cardShown() const;
    QList<ConnRow*> rows() const { return m_rows; }
    // How many rows were repainted with new data since the screen was built.
    int rowUpdates() const { return m_rowUpdates; }
    TitledFrame* frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setList(std::optional<QList<ActiveConn>> list, bool failed);
    void refresh();
    void fillRows();

    AppModel& m_model;
    Core& m_core;
    std::optional<QList<ActiveConn>> m_list;
    bool m_failed = false;
    TitledFrame* m_frame;
    SettingsError* m_failure;
    QuibTextLabel* m_header;
    QuibGlassSurface* m_card;
    QVBoxLayout* m_cardRows;
    QList<ConnRow*> m_rows;
    int m_rowUpdates = 0;
    PollLoop* m_poll;
};

// One connection: title and detail line at the leading side, the route at the trailing.
class ConnRow : public QWidget
{
    Q_OBJECT
public:
    explicit ConnRow(QWidget* parent = nullptr);
    // False when the row already showed exactly this.
    bool setConn(const ActiveConn& conn, bool dividerAbove);
    const ActiveConn& conn() const { return m_conn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ActiveConn m_conn;
    bool m_divider = false;
    bool m_set = false;
};

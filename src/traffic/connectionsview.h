#pragma once
// The connections open through the tunnel right now, polled every 2 s while the
// screen is shown. The header and the failure line follow the tunnel state at once.

#include "notices/noticewait.h"
#include "core/trafficrecords.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class ConnectionsModel;
class Core;
class ConnRows;
class PollLoop;
class QuibList;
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
    ~ConnectionsView() override;

    static QString routeLabel(const QString& route);
    // The two lines of a row.
    static QString title(const ActiveConn& conn);
    static QString detail(const ActiveConn& conn);

    // Set before the screen is first shown.
    void setSleeper(NoticeWait::Sleeper sleeper);

    QCoro::Task<> load();

    const std::optional<QList<ActiveConn>>& list() const;
    bool failed() const;
    bool polling() const;
    // What is on screen now: empty texts for hidden lines.
    QString headerShown() const;
    bool failureShown() const;
    bool cardShown() const;
    QuibList* rows() const { return m_rows; }
    const ConnectionsModel& model() const { return *m_list; }
    // How many rows took new data since the screen was built.
    int rowUpdates() const;
    TitledFrame* frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    Core& m_core;
    ConnectionsModel* m_list;
    std::unique_ptr<ConnRows> m_painter;
    TitledFrame* m_frame;
    SettingsError* m_failure;
    QuibTextLabel* m_header;
    QuibList* m_rows;
    PollLoop* m_poll;
};

#pragma once
// The connections open through the tunnel right now, as a painted list: ActiveConnections
// polls them while the screen is shown; the header and the failure line follow the
// tunnel state at once.

#include "platform/scopedwait.h"

#include <QWidget>

#include <memory>

class ActiveConnections;
class AppModel;
class ConnRows;
class Core;
class QuibList;
class QuibTextLabel;
class SettingsError;
class TitledFrame;

class ConnectionsView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Активные подключения");
    static inline const QString failedText = QStringLiteral("Список сейчас недоступен");

    // The model gives the tunnel state; the screen's controller is built on `core`.
    ConnectionsView(AppModel& model, Core& core, QWidget* parent = nullptr);
    ~ConnectionsView() override;

    ActiveConnections& connections() const { return *m_connections; }
    // Set before the screen is first shown.
    void setSleeper(ScopedWait::Sleeper sleeper);

    // What the screen is built of, for tests and renders.
    struct Parts
    {
        TitledFrame* frame = nullptr;
        SettingsError* failure = nullptr;
        QuibTextLabel* header = nullptr;
        QuibList* rows = nullptr;
    };
    const Parts& parts() const { return m_parts; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    ActiveConnections* m_connections;
    std::unique_ptr<ConnRows> m_painter;
    Parts m_parts;
};

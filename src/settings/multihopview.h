#pragma once
// The screen "Многократный переход": the multi-hop mode and the entry server. It keeps
// nothing of its own: every row reads the model's settings and server list, and a tap
// changes one field through AppModel::update. The exit server is the one chosen on the
// home screen; a change applies at the next connection.

#include "core/profiles.h"

#include <QWidget>

#include <optional>

class AppModel;
class LiveRow;
class QuibTextLabel;
class RevealSlot;
class SettingsChoice;
class SettingsFrame;
class SettingsSection;

class MultihopView final : public QWidget
{
    Q_OBJECT
public:
    explicit MultihopView(AppModel& model, QWidget* parent = nullptr);

    struct Mode
    {
        QString id;
        QString title; // display keys
        QString text;
    };
    static const QList<Mode>& modes();
    // The stored mode, "never" when empty.
    static QString currentMode(const QString& stored);
    // The text of the mode with this id; none for an id outside the list.
    static std::optional<QString> modeText(const QString& mode);
    static QString routeLine(const QString& mode);
    // The servers that can be the entry: all but own and private ones, in the service's order.
    static QList<Profile> entryServers(const QList<Profile>& profiles);
    // A server's entry row title: its leading flag (or a globe), two spaces, the rest of its name.
    static QString entryTitle(const QString& name);

    struct Parts
    {
        SettingsFrame* frame = nullptr;
        QuibTextLabel* route = nullptr;
        SettingsSection* modeSection = nullptr;
        QuibTextLabel* modeNote = nullptr;
        QList<SettingsChoice*> modeRows;
        SettingsSection* entrySection = nullptr;
        // Moves the entry section in and out.
        RevealSlot* entryReveal = nullptr;
        // The entry card's rows, rebuilt when the servers change.
        LiveRow* entry = nullptr;
    };
    const Parts& parts() const { return m_parts; }
    // The entry card's rows as now built: "Автоматически" first, then one per server.
    QList<SettingsChoice*> entryRows() const;
    // How far the route line's cross-fade has gone: 1 when only the current line shows.
    double routeFade() const;

private:
    void follow();

    AppModel& m_model;
    Parts m_parts;
    // The mode shown last, so only a change of mode moves the column.
    QString m_mode;
};

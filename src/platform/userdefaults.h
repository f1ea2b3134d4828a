#pragma once
// The client's small typed preference store. Values keep their JSON type, so "absent",
// "present but of another type" and the stored value stay apart (QSettings' INI files
// alone would turn a Bool into text).

#include <QJsonValue>
#include <QObject>
#include <QSettings>
#include <QStringList>

#include <memory>
#include <optional>

class UserDefaults : public QObject
{
    Q_OBJECT
public:
    // The process-wide store (~/.config/QUIB/defaults.conf unless replaced for tests).
    static UserDefaults& standard();
    // Tests install an isolated store; pass nullptr to go back to the real one.
    static void setStandard(UserDefaults* store);

    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    bool contains(const QString& key) const;
    // The stored value as JSON; undefined when absent.
    QJsonValue value(const QString& key) const;

    // Each gives none when the key is absent or holds another type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;

    void set(const QString& key, bool value) { setValue(key, QJsonValue(value)); }
    void set(const QString& key, qint64 value) { setValue(key, QJsonValue(value)); }
    void set(const QString& key, int value) { setValue(key, QJsonValue(value)); }
    void set(const QString& key, double value) { setValue(key, QJsonValue(value)); }
    void set(const QString& key, const QString& value) { setValue(key, QJsonValue(value)); }
    void set(const QString& key, const char* value) { setValue(key, QJsonValue(QString::fromUtf8(value))); }
    void set(const QString& key, const QStringList& value);
    void setValue(const QString& key, const QJsonValue& value);
    void remove(const QString& key);
    // Writes pending changes to the file now; otherwise they go out on the next turn of
    // the event loop.
    void flush();

Q_SIGNALS:
    // Emitted after a write that changed what the key holds.
    void changed(const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
};

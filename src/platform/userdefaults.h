#pragma once
// The client's small typed preference store. Values keep their JSON type, so "absent",
// "present but of another type" and the stored value stay apart. The file is INI-shaped
// ("key=value" under "[General]") and read one line at a time: a line ending in a
// backslash stays one line and never takes the next key with it.

#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <optional>

class UserDefaults final : public QObject
{
    Q_OBJECT
public:
    // The process-wide store (~/.config/QUIB/defaults.conf unless replaced for tests).
    static UserDefaults& standard();
    // Tests install an isolated store; pass nullptr to go back to the real one.
    static void setStandard(UserDefaults* store);

    // A file at `filePath` that cannot be read (too big, not a plain file) is moved aside
    // to "<filePath>.unreadable" and logged; the store then starts empty. From a file with
    // lines it cannot read, the rest is read; a copy of the file as it was goes to
    // "<filePath>.unreadable" (logged) before the first save writes over it.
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
    // the event loop. False when the file could not be written (the first such failure
    // is logged; the changes stay pending and the next write tries again).
    bool flush();

    // The file's text for the values, and the values read back from such a text.
    static QByteArray format(const QMap<QString, QJsonValue>& values);
    static QMap<QString, QJsonValue> parse(const QByteArray& text);
    // The same, counting the lines that held something but gave no value.
    static QMap<QString, QJsonValue> parse(const QByteArray& text, qsizetype* unreadLines);

Q_SIGNALS:
    // Emitted after a write that changed what the key holds.
    void changed(const QString& key);

private:
    void changedNow(const QString& key);
    // Keeps a copy of a partly read file before it is first written over; false when
    // the copy could not be made (the file is then never written over).
    bool keepPartlyRead();

    QString m_path;
    QMap<QString, QJsonValue> m_values;
    bool m_dirty = false;
    bool m_flushQueued = false;
    bool m_failureLogged = false;
    // A file the reader refused that could not be moved aside: never written over.
    bool m_kept = false;
    // The file as read, while it holds lines that gave no value and no copy was made yet.
    QByteArray m_partlyRead;
    qsizetype m_unreadLines = 0;
};

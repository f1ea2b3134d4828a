#include "userdefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {
UserDefaults* installed = nullptr;
UserDefaults* real = nullptr;

void flushReal()
{
    if (real)
        real->flush();
}

// Values are kept as one-element JSON arrays so scalars survive the INI file.
QString pack(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

QJsonValue unpack(const QVariant& stored)
{
    if (!stored.isValid())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8());
    if (!doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}
} // namespace

UserDefaults& UserDefaults::standard()
{
    if (installed)
        return *installed;
    if (!real) {
        real = new UserDefaults(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                    .filePath(QStringLiteral("QUIB/defaults.conf")));
        // The store lives for the whole run: what is still unwritten goes out at the end.
        qAddPostRoutine(flushReal);
    }
    return *real;
}

void UserDefaults::setStandard(UserDefaults* store)
{
    installed = store;
}

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults()
{
    if (installed == this)
        installed = nullptr;
}

bool UserDefaults::contains(const QString& key) const
{
    return !value(key).isUndefined();
}

QJsonValue UserDefaults::value(const QString& key) const
{
    return unpack(m_settings->value(key));
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QJsonValue v = value(key);
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

std::optional<qint64> UserDefaults::integer(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInteger()))
        return std::nullopt;
    return v.toInteger();
}

std::optional<double> UserDefaults::number(const QString& key) const
{
    const QJsonValue v = value(key);
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QJsonValue v = value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<QStringList> UserDefaults::stringList(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString())
            return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

void UserDefaults::set(const QString& key, const QStringList& list)
{
    setValue(key, QJsonArray::fromStringList(list));
}

void UserDefaults::setValue(const QString& key, const QJsonValue& v)
{
    if (v.isUndefined()) {
        remove(key);
        return;
    }
    if (value(key) == v)
        return;
    // Written out when control returns to the event loop, once for all the changes made
    // until then, not on every call.
    m_settings->setValue(key, pack(v));
    Q_EMIT changed(key);
}

void UserDefaults::remove(const QString& key)
{
    if (!contains(key))
        return;
    m_settings->remove(key);
    Q_EMIT changed(key);
}

void UserDefaults::flush()
{
    m_settings->sync();
}

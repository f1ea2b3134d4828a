#pragma once
// One strict JSON codec for every wire record of the service.
//
// A record is a plain struct with a JsonFields<T> specialisation listing its
// keys and members. The member's type decides the rule:
//   T                   required: missing, null or another JSON type fails
//   std::optional<T>    optional: missing or null gives no value, another type fails
//   defaulted(...)      read only if present; missing or null keeps the member's default
// Unknown keys are ignored. Encoding writes every field; absent optionals are left out.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>

// A reply that cannot be read as the record the caller asked for.
class DecodeError : public std::runtime_error
{
public:
    explicit DecodeError(const QString& where)
        : std::runtime_error(where.toStdString()), m_where(where)
    {
    }
    // Where decoding stopped (a key path and what was expected). Never holds reply data.
    QString where() const { return m_where; }
    // What a screen shows for this failure.
    static QString description() { return QStringLiteral("Не удалось прочитать ответ службы: данные в неверном формате."); }

private:
    QString m_where;
};

template <class T>
struct JsonFields; // specialised per record

namespace json {

enum class Rule { Natural, Defaulted };

template <class C, class M>
struct Field
{
    const char* key;
    M C::*member;
    Rule rule;
};

template <class C, class M>
constexpr Field<C, M> field(const char* key, M C::*member)
{
    return {key, member, Rule::Natural};
}

// Missing or null keeps the value the member holds in a default-constructed record.
template <class C, class M>
constexpr Field<C, M> defaulted(const char* key, M C::*member)
{
    return {key, member, Rule::Defaulted};
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(JsonFields<T>::fields)>> : std::true_type {};

// Where the decoder is, kept on the stack and only turned into text when decoding fails.
struct Path
{
    const Path* parent = nullptr;
    const char* key = nullptr;   // an object member
    QStringView mapKey;          // a map entry
    qsizetype index = -1;        // an array element

    QString text() const
    {
        QString head = parent ? parent->text() : QString();
        if (key)
            return head.isEmpty() ? QString::fromLatin1(key) : head + u'.' + QLatin1String(key);
        if (!mapKey.isNull())
            return head.isEmpty() ? mapKey.toString() : head + u'.' + mapKey.toString();
        if (index >= 0)
            return head + QStringLiteral("[%1]").arg(index);
        return head;
    }
};

[[noreturn]] inline void fail(const Path& path, const char* expected)
{
    const QString where = path.text();
    throw DecodeError(QStringLiteral("%1: expected %2").arg(where.isEmpty() ? QStringLiteral("$") : where,
                                                             QLatin1String(expected)));
}

// ---- decoding -------------------------------------------------------------

template <class T>
void decodeValue(const QJsonValue& v, T& out, const Path& path);

inline void decodeValue(const QJsonValue& v, bool& out, const Path& path)
{
    if (!v.isBool())
        fail(path, "a boolean");
    out = v.toBool();
}

inline void decodeValue(const QJsonValue& v, QString& out, const Path& path)
{
    if (!v.isString())
        fail(path, "a string");
    out = v.toString();
}

inline void decodeValue(const QJsonValue& v, qint64& out, const Path& path)
{
    if (!v.isDouble())
        fail(path, "an integer");
    const double d = v.toDouble();
    if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        fail(path, "an integer");
    out = v.toInteger(static_cast<qint64>(d));
}

inline void decodeValue(const QJsonValue& v, quint64& out, const Path& path)
{
    if (!v.isDouble())
        fail(path, "an unsigned integer");
    const double d = v.toDouble();
    // Doubles round 2^64 - 1 up to 2^64; that one value still means the largest counter.
    if (std::trunc(d) != d || d < 0 || d > 18446744073709551616.0)
        fail(path, "an unsigned integer");
    const qint64 i = v.toInteger(-1);
    if (i >= 0)
        out = static_cast<quint64>(i);
    else
        out = d >= 18446744073709551616.0 ? std::numeric_limits<quint64>::max() : static_cast<quint64>(d);
}

template <class T>
void decodeValue(const QJsonValue& v, QList<T>& out, const Path& path)
{
    if (!v.isArray())
        fail(path, "an array");
    const QJsonArray a = v.toArray();
    out.clear();
    out.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        T item{};
        decodeValue(a.at(i), item, Path{&path, nullptr, {}, i});
        out.append(std::move(item));
    }
}

template <class T>
void decodeValue(const QJsonValue& v, QMap<QString, T>& out, const Path& path)
{
    if (!v.isObject())
        fail(path, "an object");
    const QJsonObject o = v.toObject();
    out.clear();
    for (auto it = o.begin(); it != o.end(); ++it) {
        T item{};
        const QString key = it.key();
        decodeValue(it.value(), item, Path{&path, nullptr, key, -1});
        out.insert(it.key(), std::move(item));
    }
}

template <class T>
void decodeValue(const QJsonValue& v, std::optional<T>& out, const Path& path)
{
    if (v.isNull() || v.isUndefined()) {
        out.reset();
        return;
    }
    T item{};
    decodeValue(v, item, path);
    out = std::move(item);
}

template <class C, class M>
void decodeField(const QJsonObject& o, C& record, const Field<C, M>& f, const Path& path)
{
    const QJsonValue v = o.value(QLatin1StringView(f.key));
    const Path at{&path, f.key, {}, -1};
    if constexpr (IsOptional<M>::value) {
        decodeValue(v, record.*(f.member), at);
    } else {
        if (v.isUndefined() || v.isNull()) {
            if (f.rule == Rule::Defaulted)
                return;
            fail(at, "a value");
        }
        decodeValue(v, record.*(f.member), at);
    }
}

template <class T>
void decodeValue(const QJsonValue& v, T& out, const Path& path)
{
    static_assert(IsRecord<T>::value, "no JSON decoding for this type");
    if (!v.isObject())
        fail(path, "an object");
    const QJsonObject o = v.toObject();
    std::apply([&](const auto&... f) { (decodeField(o, out, f, path), ...); }, JsonFields<T>::fields);
}

// Parses any JSON text, scalars and a top-level null included. Empty or broken text fails.
inline QJsonValue parse(const QByteArray& text)
{
    // QJsonDocument only takes objects and arrays at the top: wrap the text in one.
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson('[' + text + ']', &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        fail(Path{}, "a JSON value");
    return doc.array().at(0);
}

// ---- encoding -------------------------------------------------------------

inline QJsonValue encodeValue(bool v) { return v; }
inline QJsonValue encodeValue(const QString& v) { return v; }
inline QJsonValue encodeValue(qint64 v) { return v; }
inline QJsonValue encodeValue(quint64 v) { return static_cast<qint64>(v); }
inline QJsonValue encodeValue(const QJsonObject& v) { return v; }

template <class T>
QJsonValue encodeValue(const T& v);

template <class T>
QJsonValue encodeValue(const QList<T>& v)
{
    QJsonArray a;
    for (const T& item : v)
        a.append(encodeValue(item));
    return a;
}

template <class T>
QJsonValue encodeValue(const QMap<QString, T>& v)
{
    QJsonObject o;
    for (auto it = v.begin(); it != v.end(); ++it)
        o.insert(it.key(), encodeValue(it.value()));
    return o;
}

template <class C, class M>
void encodeField(QJsonObject& o, const C& record, const Field<C, M>& f)
{
    const M& value = record.*(f.member);
    if constexpr (IsOptional<M>::value) {
        if (value)
            o.insert(QString::fromLatin1(f.key), encodeValue(*value));
    } else {
        o.insert(QString::fromLatin1(f.key), encodeValue(value));
    }
}

template <class T>
QJsonValue encodeValue(const T& v)
{
    static_assert(IsRecord<T>::value, "no JSON encoding for this type");
    QJsonObject o;
    std::apply([&](const auto&... f) { (encodeField(o, v, f), ...); }, JsonFields<T>::fields);
    return o;
}

} // namespace json

// Reads a whole reply body as T. For std::optional<T>, a top-level null gives no value.
template <class T>
T decodeJson(const QByteArray& text)
{
    const QJsonValue v = json::parse(text);
    T out{};
    json::decodeValue(v, out, json::Path{});
    return out;
}

// Compact JSON text of a value.
template <class T>
QByteArray encodeJson(const T& value)
{
    const QJsonValue v = json::encodeValue(value);
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

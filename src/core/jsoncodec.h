#pragma once
// One strict JSON codec for every wire record of the service.
//
// A record is a plain struct with a JsonFields<T> specialisation listing its
// keys and members. The member's type decides the rule:
//   T                   required: missing, null or another JSON type fails
//   std::optional<T>    optional: missing or null gives no value, another type fails
//   defaulted(...)      read only if present; missing or null keeps the member's default
// Unknown keys are ignored. Encoding writes every field; absent optionals are left out.
// A member added to a record is optional or defaulted: a required one breaks every reply of
// an older service. Each member needs a row (checked when the codec compiles).
//
// A record whose header declares it with JSON_RECORD (jsonrecord.h) keeps its table in
// its own .cpp file, where JSON_RECORD_CODEC defines its codec; everywhere else it is
// read and written through those two functions.

#include "jsonrecord.h"
#include "jsonvalue.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>

// A reply that cannot be read as the record the caller asked for.
class DecodeError final : public std::runtime_error
{
public:
    explicit DecodeError(const QString& where) : std::runtime_error(where.toStdString()), m_where(where) {}
    // Where decoding stopped (a key path and what was expected). Never holds reply data.
    QString where() const { return m_where; }
    // What a screen shows for this failure.
    static QString description()
    {
        return QStringLiteral("Не удалось прочитать ответ службы: данные в неверном формате.");
    }

private:
    QString m_where;
};

template <class T> struct JsonFields; // specialised per record

namespace json {

enum class Rule { Natural, Defaulted };

template <class C, class M> struct Field
{
    const char* key;
    M C::*member;
    Rule rule;
};

template <class C, class M> constexpr Field<C, M> field(const char* key, M C::*member)
{
    return {key, member, Rule::Natural};
}

// Missing or null keeps the value the member holds in a default-constructed record.
template <class C, class M> constexpr Field<C, M> defaulted(const char* key, M C::*member)
{
    return {key, member, Rule::Defaulted};
}

template <class T> struct IsOptional : std::false_type
{
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type
{
};

template <class T, class = void> struct IsRecord : std::false_type
{
};
template <class T> struct IsRecord<T, std::void_t<decltype(JsonFields<T>::fields)>> : std::true_type
{
};

// How many members a plain record has: the most initialisers `T{...}` takes. Each place
// is tried first with a value that turns into anything but a QString only when asked
// outright (so a QStringList's constructor from one string stays out of the way), then
// with one that turns into anything.
struct AnyMember
{
    template <class T> operator T&() const;
};
struct AnyButString
{
    template <class T> explicit(std::is_same_v<T, QString>) operator T&() const;
};
template <class T, class... Taken> constexpr std::size_t memberCount()
{
    if constexpr (requires { T{Taken{}..., AnyButString{}}; })
        return memberCount<T, Taken..., AnyButString>();
    else if constexpr (requires { T{Taken{}..., AnyMember{}}; })
        return memberCount<T, Taken..., AnyMember>();
    else
        return sizeof...(Taken);
}

// A member without a row in its record's table would silently never be read nor sent.
template <class T> constexpr void checkEveryMemberHasARow()
{
    static_assert(memberCount<T>() == std::tuple_size_v<std::remove_cvref_t<decltype(JsonFields<T>::fields)>>,
                  "every member of a record needs a row in its JsonFields table");
}

// A record with a decodeRecord or encodeRecord of its own, found by argument-dependent
// lookup: the two JSON_RECORD declares (jsonrecord.h), or a hand-written one.
template <class T>
concept DecodedOutOfLine = requires(const Value& v, T& record, const Path& path)
{
    decodeRecord(v, record, path);
};
template <class T>
concept EncodedOutOfLine = requires(QByteArray& out, const T& record)
{
    encodeRecord(out, record);
};

// Where the decoder is, kept on the stack and only turned into text when decoding fails.
struct Path
{
    const Path* parent = nullptr;
    const char* key = nullptr; // an object member
    QStringView mapKey;        // a map entry
    qsizetype index = -1;      // an array element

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
    throw DecodeError(QStringLiteral("%1: expected %2")
                          .arg(where.isEmpty() ? QStringLiteral("$") : where, QLatin1String(expected)));
}

// ---- decoding -------------------------------------------------------------

template <class T> void decodeValue(const Value& v, T& out, const Path& path);

inline void decodeValue(const Value& v, bool& out, const Path& path)
{
    if (!v.isBool())
        fail(path, "a boolean");
    out = v.toBool();
}

inline void decodeValue(const Value& v, QString& out, const Path& path)
{
    if (!v.isString())
        fail(path, "a string");
    out = v.text();
}

// Integers are read from the number's text, so every 64-bit value arrives exactly.
inline void decodeValue(const Value& v, qint64& out, const Path& path)
{
    const std::optional<qint64> i = v.isNumber() ? toInt64(v.text()) : std::nullopt;
    if (!i)
        fail(path, "an integer");
    out = *i;
}

inline void decodeValue(const Value& v, quint64& out, const Path& path)
{
    const std::optional<quint64> i = v.isNumber() ? toUInt64(v.text()) : std::nullopt;
    if (!i)
        fail(path, "an unsigned integer");
    out = *i;
}

template <class T> void decodeValue(const Value& v, QList<T>& out, const Path& path)
{
    if (!v.isArray())
        fail(path, "an array");
    const std::vector<Value>& a = v.items();
    out.clear();
    out.reserve(qsizetype(a.size()));
    for (size_t i = 0; i < a.size(); ++i) {
        T item{};
        decodeValue(a[i], item, Path{&path, nullptr, {}, qsizetype(i)});
        out.append(std::move(item));
    }
}

template <class T> void decodeValue(const Value& v, QMap<QString, T>& out, const Path& path)
{
    if (!v.isObject())
        fail(path, "an object");
    out.clear();
    for (const Value::Member& m : v.members()) {
        T item{};
        decodeValue(m.second, item, Path{&path, nullptr, m.first, -1});
        out.insert(m.first, std::move(item));
    }
}

template <class T> void decodeValue(const Value& v, std::optional<T>& out, const Path& path)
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
void decodeField(const Value& o, C& record, const Field<C, M>& f, const Path& path)
{
    const Value& v = o.member(QLatin1StringView(f.key));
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

// A record read through its JsonFields table.
template <class T> void decodeFields(const Value& v, T& out, const Path& path)
{
    static_assert(IsRecord<T>::value, "no JSON decoding for this type");
    checkEveryMemberHasARow<T>();
    if (!v.isObject())
        fail(path, "an object");
    std::apply([&](const auto&... f) { (decodeField(v, out, f, path), ...); }, JsonFields<T>::fields);
}

template <class T> void decodeValue(const Value& v, T& out, const Path& path)
{
    if constexpr (DecodedOutOfLine<T>)
        decodeRecord(v, out, path);
    else
        decodeFields(v, out, path);
}

// Parses any JSON text, scalars and a top-level null included. Empty or broken text fails.
inline Value parse(const QByteArray& text)
{
    std::optional<Value> v = parseText(text);
    if (!v)
        fail(Path{}, "a JSON value");
    return std::move(*v);
}

// ---- encoding -------------------------------------------------------------
// Straight to text, so unsigned values above 2^63 - 1 keep their digits. Members are
// written in key order.

inline void encodeValue(QByteArray& out, bool v)
{
    out += v ? "true" : "false";
}
inline void encodeValue(QByteArray& out, const QString& v)
{
    appendQuoted(out, v);
}
inline void encodeValue(QByteArray& out, qint64 v)
{
    out += QByteArray::number(v);
}
inline void encodeValue(QByteArray& out, quint64 v)
{
    out += QByteArray::number(v);
}
inline void encodeValue(QByteArray& out, const QJsonObject& v)
{
    out += QJsonDocument(v).toJson(QJsonDocument::Compact);
}

template <class T> void encodeValue(QByteArray& out, const T& v);

template <class T> void encodeValue(QByteArray& out, const QList<T>& v)
{
    out += '[';
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (i > 0)
            out += ',';
        encodeValue(out, v.at(i));
    }
    out += ']';
}

template <class T> void encodeValue(QByteArray& out, const QMap<QString, T>& v)
{
    out += '{';
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it != v.begin())
            out += ',';
        appendQuoted(out, it.key());
        out += ':';
        encodeValue(out, it.value());
    }
    out += '}';
}

template <class C, class M>
void encodeField(QList<std::pair<QLatin1StringView, QByteArray>>& members, const C& record,
                 const Field<C, M>& f)
{
    const M& value = record.*(f.member);
    QByteArray text;
    if constexpr (IsOptional<M>::value) {
        if (!value)
            return;
        encodeValue(text, *value);
    } else {
        encodeValue(text, value);
    }
    members.append({QLatin1StringView(f.key), std::move(text)});
}

// A record written through its JsonFields table.
template <class T> void encodeFields(QByteArray& out, const T& v)
{
    static_assert(IsRecord<T>::value, "no JSON encoding for this type");
    checkEveryMemberHasARow<T>();
    QList<std::pair<QLatin1StringView, QByteArray>> members;
    std::apply([&](const auto&... f) { (encodeField(members, v, f), ...); }, JsonFields<T>::fields);
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out += '{';
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        appendQuoted(out, QString(members.at(i).first));
        out += ':';
        out += members.at(i).second;
    }
    out += '}';
}

template <class T> void encodeValue(QByteArray& out, const T& v)
{
    if constexpr (EncodedOutOfLine<T>)
        encodeRecord(out, v);
    else
        encodeFields(out, v);
}

} // namespace json

// Defines the codec JSON_RECORD declared, from the record's JsonFields table; goes in the
// .cpp file that holds the table.
#define JSON_RECORD_CODEC(Record)                                                                            \
    void decodeRecord(const json::Value& value, Record& out, const json::Path& path)                         \
    {                                                                                                        \
        json::decodeFields(value, out, path);                                                                \
    }                                                                                                        \
    void encodeRecord(QByteArray& out, const Record& record)                                                 \
    {                                                                                                        \
        json::encodeFields(out, record);                                                                     \
    }

// Reads a whole reply body as T. For std::optional<T>, a top-level null gives no value.
template <class T> T decodeJson(const QByteArray& text)
{
    const json::Value v = json::parse(text);
    T out{};
    json::decodeValue(v, out, json::Path{});
    return out;
}

// Compact JSON text of a value.
template <class T> QByteArray encodeJson(const T& value)
{
    QByteArray out;
    json::encodeValue(out, value);
    return out;
}

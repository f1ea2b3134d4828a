#pragma once
// A read-only JSON tree that keeps every number as the text it was written in, so
// 64-bit integers are read exactly (a double holds only 53 bits), and the strict
// parser that builds it.

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace json {

class Value final
{
public:
    enum class Type : quint8 { Undefined, Null, Bool, Number, String, Array, Object };
    using Member = std::pair<QString, Value>;

    Value() = default;
    static Value null() { return Value(Type::Null); }
    static Value boolean(bool b);
    static Value number(QString text);
    static Value string(QString text);
    static Value array(std::vector<Value> items);
    // Members in any order; a key given twice keeps its last value.
    static Value object(std::vector<Member> members);

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Type::Undefined; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool toBool() const { return m_bool; }
    // A string's text, or a number's text as written.
    const QString& text() const { return m_text; }
    const std::vector<Value>& items() const { return m_items; }
    // An object's members, sorted by key, each key once.
    const std::vector<Member>& members() const { return m_members; }
    // The member under `key`; an undefined value when there is none or this is no object.
    const Value& member(QLatin1StringView key) const;

private:
    explicit Value(Type type) : m_type(type) {}

    Type m_type = Type::Undefined;
    bool m_bool = false;
    QString m_text;
    std::vector<Value> m_items;
    std::vector<Member> m_members;
};

// Nesting deeper than this is refused: no record of the service comes near it.
inline constexpr int maxDepth = 256;

// Parses a whole text: one JSON value (scalars and null included) with only white space
// around it, valid UTF-8. None for anything else.
std::optional<Value> parseText(const QByteArray& text);

// A number's text as an integer of the type, when it is a whole number in its range.
// Plain integers are read digit by digit; other forms ("1e3", "2.0") through a double.
std::optional<qint64> toInt64(const QString& numberText);
std::optional<quint64> toUInt64(const QString& numberText);

// `text` as a JSON string literal, quotes included.
void appendQuoted(QByteArray& out, const QString& text);

} // namespace json

#pragma once
// What a record header needs to name a record's wire codec without the codec itself.
//
// JSON_RECORD(T) in the header declares the two functions that read and write T;
// JSON_RECORD_CODEC(T) defines them in the record's .cpp file, next to its JsonFields
// table (see jsoncodec.h). Code that only reads the record's members then never sees the
// decoding machinery, and the tables are compiled once.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace json {
class Value;
struct Path;
} // namespace json

#define JSON_RECORD(Record)                                                                                  \
    void decodeRecord(const json::Value& value, Record& out, const json::Path& path);                        \
    void encodeRecord(QByteArray& out, const Record& record)

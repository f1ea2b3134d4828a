#pragma once
// Server lists for the server-list tests and benchmark, and PNG output of a screen on
// its backdrop.

#include "common/testsupport.h"
#include "core/profiles.h"
#include "model/countries.h"
#include "model/regionnames.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

inline Profile server(const QString& name, bool own = false)
{
    Profile p;
    p.name = name;
    p.protocol = QStringLiteral("awg");
    p.address = QStringLiteral("203.0.113.1");
    p.port = 443;
    if (own)
        p.own = true;
    return p;
}

// Two-letter codes that have a region name, Russia left out (its exits are not listed).
inline QStringList realCountryCodes()
{
    QStringList codes;
    for (char first = 'A'; first <= 'Z'; ++first)
        for (char second = 'A'; second <= 'Z'; ++second) {
            const QString code = QString(QChar(first)) + QChar(second);
            if (code != u"RU" && regionnames::name(code, "ru_RU"))
                codes.append(code);
        }
    return codes;
}

// `count` servers spread over `countries` countries in turn, named "<flag> Город N".
inline QList<Profile> manyServers(int count, int countries)
{
    const QStringList codes = realCountryCodes().mid(0, countries);
    QList<Profile> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(server(flagOf(codes[i % codes.size()]) + QStringLiteral(" Город ") + QString::number(i)));
    return list;
}

inline QByteArray profilesJson(const QList<Profile>& list)
{
    QJsonArray array;
    for (const Profile& p : list) {
        QJsonObject o{{"name", p.name},       {"protocol", p.protocol}, {"transport", p.transport},
                      {"address", p.address}, {"port", p.port},         {"masked", p.masked}};
        if (p.own)
            o.insert("own", *p.own);
        array.append(o);
    }
    return QJsonDocument(QJsonObject{{"profiles", array}}).toJson(QJsonDocument::Compact);
}

inline QString saveScreenPng(QWidget& widget, const QString& name)
{
    QDir().mkpath(testOutputDir());
    const QString path = QDir(testOutputDir()).filePath(name + QStringLiteral(".png"));
    widget.grab().save(path);
    return path;
}

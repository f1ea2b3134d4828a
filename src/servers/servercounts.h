#pragma once
// Counts of servers and countries as people read them: Russian plural forms, or
// English ones for an English interface.

#include <QString>

QString serversCount(qint64 n);
QString serversCount(qint64 n, bool english);
QString countriesCount(qint64 n);
QString countriesCount(qint64 n, bool english);

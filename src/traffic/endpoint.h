#pragma once
// How a connection's far end reads under its title: the address when the title is the host
// name, then the port, and UDP where it is not TCP.

#include <QString>

QString endpointText(const QString& host, const QString& addr, qint64 port, const QString& network);

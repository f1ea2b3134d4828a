#pragma once
// The LAN proxy block of the service's settings and the rules of its editor: the port
// text read as a number, the generated user name and password, the address line and the
// text the copy button puts on the clipboard.

#include "core/jsonrecord.h"

#include <QString>

#include <optional>

struct LanProxyState
{
    bool enabled = false;
    qint64 port = 10809;
    QString user;
    QString pass;
    bool operator==(const LanProxyState&) const = default;
};

// The settings reply as the proxy screen reads it: only its proxy block.
struct SettingsLan
{
    std::optional<LanProxyState> lanProxy;
};

// The save request: the proxy block and nothing else.
struct UpdateLan
{
    LanProxyState lanProxy;
};

// Read and written by the codec in lanproxy.cpp.
JSON_RECORD(LanProxyState);
JSON_RECORD(SettingsLan);
JSON_RECORD(UpdateLan);

namespace LanProxy {

inline constexpr qint64 defaultPort = 10809;
inline const QString passAlphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
inline const QString userPrefix = QStringLiteral("quib");
// The generated password's length; a password the user types is held to it.
inline constexpr qsizetype passLength = 10;
inline constexpr qint64 firstPort = 1, lastPort = 65535;

// Spaces and tabs removed at both ends; line breaks stay.
QString trimSpacesAndTabs(const QString& text);
// The port text as a signed decimal number ("+" or "-" allowed); 10809 when empty or
// unreadable. No range check.
qint64 parsePort(const QString& text);
// A port a proxy can listen on: 1 to 65535.
bool portUsable(qint64 port);
// No password at all: empty, or only spaces, tabs and line breaks.
bool passBlank(const QString& pass);
// Easy to guess from the network: shorter than a generated password, not counting
// spaces at the ends.
bool passWeak(const QString& pass);
// A uniform, unbiased draw from 0 to bound - 1 on the system's random source.
quint32 uniform(quint32 bound);
// 10 characters drawn from the alphabet.
QString randomPass();
// "quib" and four digits (1000 to 9999).
QString randomUser();
// The service's LAN address when it gives one, else "адрес этого компьютера:" and the port text.
QString addressLine(const std::optional<QString>& lanAddr, const QString& portText);
// Address line, user name and password on three lines.
QString copyText(const QString& address, const QString& user, const QString& pass);

} // namespace LanProxy

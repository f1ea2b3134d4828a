#pragma once
// Small helpers shared across screens: interface language, link guard, legal pages, QR images.

#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// True when the first preferred UI language starts with "en" (case-sensitive).
bool isEnglishUI();
bool isEnglishUI(const QStringList& preferredLanguages);
// The locale the interface speaks ("en_US" for an English UI, else "ru_RU"): times, dates
// and numbers the user reads follow it, whatever the system's formats are.
QLocale interfaceLocale();

// Only https links from the service may reach the browser. The scheme is judged on the
// raw text, since QUrl lower-cases it.
std::optional<QUrl> safeLink(const std::optional<QString>& text);

// A legal page ("privacy", "terms") on the maker's site, in English for an English UI.
QUrl legalURL(const QString& path);

// The QR code (error correction M, byte mode, UTF-8) of a text, scale pixels per module,
// black on white with one module of quiet zone. Null when the text cannot be encoded.
QImage qrCode(const QString& text, int scale);

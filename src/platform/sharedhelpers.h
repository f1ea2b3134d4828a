#pragma once
// Small helpers shared across screens: interface language, link guard, legal pages, QR images.

#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The languages the application ships its texts in, its own language first: Russian only.
// A test gives another list to reach the English variants.
QStringList applicationLocalizations();
void setApplicationLocalizations(const QStringList& languages);
// The application's preferred localizations: of the shipped languages, those the user
// prefers, in the user's order; the application's own language when none of them is.
QStringList preferredLocalizations(const QStringList& shipped, const QStringList& userLanguages);

// True when the first of the application's preferred localizations (the shipped languages
// matched against the default locale's UI languages) starts with "en" (case-sensitive):
// the user's language alone never makes the interface English.
bool isEnglishUI();
bool isEnglishUI(const QStringList& preferredLocalizations);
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

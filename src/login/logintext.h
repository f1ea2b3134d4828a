#pragma once
// The pure rules of the login screens: which addresses count as e-mail, how typed text
// is trimmed, what the code field keeps, and how the QR login paces itself.

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Trims the Unicode space separators and tabs from both ends; line breaks stay.
QString trimSpaces(const QString& text);

// An address is e-mail when, trimmed of spaces and tabs, it reads name@host.tld with a
// Latin top-level part of two letters or more. The trimmed text serves only this test.
bool isEmail(const QString& text);

// The characters of text (by code point) that carry a Unicode numeric value, in order,
// at most `limit` of them: digits of any script pass, and so do fractions and numerals.
QString numericCode(const QString& text, int limit = 6);
// The code points of text, one string each (a digit outside the BMP is two UTF-16 units).
QStringList codePoints(const QString& text);

// The QR login's pace: the wait between polls of a code from the service's interval (5 s
// when it names none, never below 3 s), and the code's lifetime (600 s when none).
std::chrono::seconds qrPollPeriod(std::optional<qint64> interval);
std::chrono::seconds qrLifetime(std::optional<qint64> expiresIn);

#include "sharedhelpers.h"

#include <QLocale>

#include <qrencode.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {
// The maker's site; ends with a slash.
const QString legalBase = QStringLiteral("https://quib.example/legal/");

// The language part of an identifier: "en" of "en-US" or "en_US".
QStringView languageOf(QStringView identifier)
{
    const auto cut =
        std::find_if(identifier.begin(), identifier.end(), [](QChar c) { return c == u'-' || c == u'_'; });
    return identifier.left(cut - identifier.begin());
}

bool sameIdentifier(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar x = a[i] == u'_' ? QChar(u'-') : a[i];
        const QChar y = b[i] == u'_' ? QChar(u'-') : b[i];
        if (x.toLower() != y.toLower())
            return false;
    }
    return true;
}

// The interface is written in Russian; no other language ships.
const QStringList ownLocalizations{QStringLiteral("ru")};

struct Shipped
{
    QStringList languages = ownLocalizations;
    // Bumped on each change, so a kept answer knows it is stale.
    int generation = 0;
};

Shipped& shipped()
{
    static Shipped value;
    return value;
}
} // namespace

QStringList applicationLocalizations()
{
    return shipped().languages;
}

void setApplicationLocalizations(const QStringList& languages)
{
    shipped().languages = languages;
    ++shipped().generation;
}

QStringList preferredLocalizations(const QStringList& shippedLanguages, const QStringList& userLanguages)
{
    QStringList preferred;
    for (const QString& user : userLanguages) {
        // The exact identifier first, else the first shipped one of the same language.
        auto match = std::find_if(shippedLanguages.cbegin(), shippedLanguages.cend(),
                                  [&](const QString& one) { return sameIdentifier(one, user); });
        if (match == shippedLanguages.cend())
            match = std::find_if(shippedLanguages.cbegin(), shippedLanguages.cend(), [&](const QString& one) {
                return languageOf(one).compare(languageOf(user), Qt::CaseInsensitive) == 0;
            });
        if (match != shippedLanguages.cend() && !preferred.contains(*match))
            preferred.append(*match);
    }
    if (preferred.isEmpty() && !shippedLanguages.isEmpty())
        preferred.append(shippedLanguages.first());
    return preferred;
}

bool isEnglishUI(const QStringList& preferredLanguages)
{
    return !preferredLanguages.isEmpty() && preferredLanguages.first().startsWith(QLatin1String("en"));
}

bool isEnglishUI()
{
    // Reading the languages builds a list each time, and texts ask on every paint: the
    // answer is kept for the default locale and the shipped list it was read from.
    struct Kept
    {
        QLocale locale;
        int generation;
        bool english;
    };
    thread_local std::optional<Kept> kept;
    const QLocale locale;
    const int generation = shipped().generation;
    if (!kept || !(kept->locale == locale) || kept->generation != generation)
        kept.emplace(Kept{locale, generation,
                          isEnglishUI(preferredLocalizations(shipped().languages, locale.uiLanguages()))});
    return kept->english;
}

QLocale interfaceLocale()
{
    return QLocale(isEnglishUI() ? QLocale::English : QLocale::Russian,
                   isEnglishUI() ? QLocale::UnitedStates : QLocale::Russia);
}

std::optional<QUrl> safeLink(const std::optional<QString>& text)
{
    if (!text || !text->startsWith(QLatin1String("https:")))
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QUrl legalURL(const QString& path)
{
    return QUrl(legalBase + path + (isEnglishUI() ? QStringLiteral("/en") : QString()));
}

QImage qrCode(const QString& text, int scale)
{
    if (scale < 1)
        return {};
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, QR_ECLEVEL_M),
                                                                  QRinput_free);
    if (!input)
        return {};
    // An empty message is a valid code with no data segment; libqrencode refuses a
    // zero-length segment, so none is appended.
    if (!bytes.isEmpty() && QRinput_append(input.get(), QR_MODE_8, int(bytes.size()),
                                           reinterpret_cast<const unsigned char*>(bytes.constData())) != 0)
        return {};
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()), QRcode_free);
    if (!code)
        return {};

    constexpr int quietZone = 1;
    const int modules = code->width + 2 * quietZone;
    QImage image(modules * scale, modules * scale, QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if ((code->data[y * code->width + x] & 1) == 0)
                continue;
            const int left = (x + quietZone) * scale;
            const int top = (y + quietZone) * scale;
            for (int row = top; row < top + scale; ++row)
                std::fill_n(image.scanLine(row) + left, scale, uchar(0));
        }
    }
    return image;
}

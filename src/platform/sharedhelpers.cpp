#include "sharedhelpers.h"

#include <QLocale>

#include <qrencode.h>

#include <memory>
#include <optional>
#include <utility>

namespace {
// The maker's site; ends with a slash.
const QString legalBase = QStringLiteral("https://quib.example/legal/");
} // namespace

bool isEnglishUI(const QStringList& preferredLanguages)
{
    return !preferredLanguages.isEmpty() && preferredLanguages.first().startsWith(QLatin1String("en"));
}

bool isEnglishUI()
{
    // Reading the languages builds a list each time, and texts ask on every paint: the
    // answer is kept for the default locale it was read from.
    thread_local std::optional<std::pair<QLocale, bool>> kept;
    const QLocale locale;
    if (!kept || !(kept->first == locale))
        kept.emplace(locale, isEnglishUI(locale.uiLanguages()));
    return kept->second;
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

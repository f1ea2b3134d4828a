/*
 * Turns device records into display text and keeps the account's device list in step with the
 * service. load() replaces the list when the request succeeds. remove() asks the service first,
 * then takes the device out of the local list and ends with a load. Both run as static coroutines
 * holding a QPointer, so they check that the owner is alive after each request before touching its
 * members.
 */
#include "linkeddevices.h"

#include "core/core.h"
#include "core/currenterror.h"
#include "core/internetdate.h"
#include "core/l10n.h"
#include "platform/sharedhelpers.h"

#include <QJsonObject>
#include <QLocale>

namespace DeviceTexts {
QString symbol(const QString& type)
{
    const QString t = type.toLower();
    // The order of the tests decides: "Android TV" contains both words and must get the TV icon,
    // and "Android phone" has to match android before the phone test gives it another one.
    if (t.contains(u"tv"))
        return QStringLiteral("tv");
    if (t.contains(u"android"))
        return QStringLiteral("smartphone");
    if (t.contains(u"ios") || t.contains(u"phone"))
        return QStringLiteral("iphone");
    if (t.contains(u"mac") || t.contains(u"windows") || t.contains(u"linux"))
        return QStringLiteral("laptopcomputer");
    return QStringLiteral("desktopcomputer");
}

QString name(const AccountDevice& device)
{
    return device.name.isEmpty() ? L(QStringLiteral("Без названия")) : device.name;
}

// Works on calendar days in local time, not on elapsed hours: seen at 23:50 and asked at 00:10,
// the device was there yesterday. Earlier days, and dates after today, show the date without a
// time. Text that does not parse gives an empty string, which subtitle() leaves out.
QString seen(const std::optional<QString>& lastSeen, const QDateTime& now)
{
    if (!lastSeen)
        return QString();
    const std::optional<QDateTime> when =
        parseInternetDateTime(*lastSeen, {.offsetWithoutColon = true, .endOfDay = false});
    if (!when)
        return QString();
    const QDateTime local = when->toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QString time = interfaceLocale().toString(local.time(), QStringLiteral("HH:mm"));
    // The trailing space belongs to the lookup key and separates the words from the time.
    if (local.date() == today)
        return L(QStringLiteral("был сегодня в ")) + time;
    if (local.date() == today.addDays(-1))
        return L(QStringLiteral("был вчера в ")) + time;
    const bool english = isEnglishUI();
    const QLocale locale(english ? QStringLiteral("en_US") : QStringLiteral("ru_RU"));
    // 3 February comes out as 02/03 in English and 03.02 in Russian, each followed by the year.
    return L(QStringLiteral("был ")) + locale.toString(local.date(), english ? QStringLiteral("MM/dd/yyyy")
                                                                             : QStringLiteral("dd.MM.yyyy"));
}

QString subtitle(const AccountDevice& device, const QDateTime& now)
{
    // A record that does not say whether it is the current device is treated as another one.
    if (device.current.value_or(false))
        return L(QStringLiteral("это устройство"));
    QStringList parts;
    if (const std::optional<QString> label = deviceTypeLabel(device.type); label && !label->isEmpty())
        parts << L(*label);
    if (const QString when = seen(device.lastSeen, now); !when.isEmpty())
        parts << when;
    // Joining a list puts the dot only between two parts, so a missing label or time leaves no
    // stray separator.
    return parts.join(QStringLiteral(" · "));
}

QString header(const DevicesBody& body)
{
    // A limit below 1 gives no meaningful count, so only the advice is shown. Otherwise two
    // devices with a limit of five read as 2 of 5.
    if (body.limit < 1)
        return L(
            QStringLiteral("Отвяжите устройство, которым больше не пользуетесь, — место освободится сразу."));
    return L(
        QStringLiteral("Занято %lld из %lld. Отвяжите устройство, которым больше не пользуетесь, — место "
                       "освободится сразу."),
        {QString::number(body.devices.size()), QString::number(body.limit)});
}
} // namespace DeviceTexts

LinkedDevices::LinkedDevices(Core& core, QObject* parent) : QObject(parent), m_core(core) {}

void LinkedDevices::setRemoving(std::optional<AccountDevice> device)
{
    m_removing = std::move(device);
}

void LinkedDevices::load()
{
    auto task = loadTask(QPointer<LinkedDevices>(this), m_core);
    Q_UNUSED(task);
}

void LinkedDevices::remove(const AccountDevice& device)
{
    // The task takes its own copy of the device, because the caller's reference may point into the
    // list that the task later shortens and replaces.
    auto task = removeTask(QPointer<LinkedDevices>(this), m_core, device);
    Q_UNUSED(task);
}

QCoro::Task<> LinkedDevices::loadTask(QPointer<LinkedDevices> self, Core& core)
{
    std::optional<DevicesBody> body;
    std::optional<QString> failure;
    try {
        body = co_await core.send<DevicesBody>(Endpoints::devices);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!self)
        co_return;
    if (body) {
        self->m_body = std::move(body);
        self->m_error.reset();
    } else {
        self->m_error = std::move(failure);
        // Counted before the signal, so a listener comparing failures() can tell a repeated error
        // from an old one.
        ++self->m_failures;
    }
    Q_EMIT self->changed();
}

QCoro::Task<> LinkedDevices::removeTask(QPointer<LinkedDevices> self, Core& core, AccountDevice device)
{
    const QJsonObject body{{QStringLiteral("hwid"), device.hwid}};
    std::optional<QString> failure;
    try {
        // The reply's body is not used; the call matters only for whether it throws. The fresh
        // list comes from the load at the end.
        co_await core.send<DevicesBody>(Endpoints::deviceRemove, body);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!self)
        co_return;
    if (failure) {
        self->m_error = std::move(failure);
        ++self->m_failures;
        Q_EMIT self->changed();
        co_return;
    }
    if (self->m_body) {
        // Matches by hwid, the same value that was sent, so entries sharing it leave together. If
        // the final load fails, this shortened list stays.
        self->m_body->devices.removeIf([&device](const AccountDevice& d) { return d.hwid == device.hwid; });
        Q_EMIT self->changed();
    }
    // A slot connected to changed() may have deleted the owner by now. core is passed separately
    // and loadTask() checks self again, so nothing is read through a null pointer.
    co_await loadTask(self, core);
}

// Every record decoder on arbitrary bytes. The first byte picks the record, the rest is
// the reply body. A body that decodes must encode to text that decodes to the same record.

#include "core/account.h"
#include "core/appsrecords.h"
#include "core/gamesrecords.h"
#include "core/jsoncodec.h"
#include "core/profiles.h"
#include "core/settings.h"
#include "core/splitrecords.h"
#include "core/status.h"
#include "core/trafficrecords.h"
#include "notices/notice.h"
#include "support/doctorrecords.h"
#include "support/supportrecords.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <class T> void roundTrip(const QByteArray& body)
{
    T decoded;
    try {
        decoded = decodeJson<T>(body);
    } catch (const DecodeError&) {
        return;
    }
    const QByteArray again = encodeJson(decoded);
    try {
        if (!(decodeJson<T>(again) == decoded))
            std::abort(); // what was read is not what is written back
    } catch (const DecodeError&) {
        std::abort(); // what the codec writes, it must read
    }
}

template <class T> void decodeOnly(const QByteArray& body)
{
    try {
        (void)decodeJson<T>(body);
    } catch (const DecodeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    // Records added later take the higher numbers, so a seed keeps its record.
    switch (data[0] % 24) {
    case 0:
        roundTrip<Status>(body);
        break;
    case 1:
        roundTrip<Settings>(body);
        break;
    case 2:
        roundTrip<ProfilesBody>(body);
        break;
    case 3:
        decodeOnly<ProbeBody>(body);
        break;
    case 4:
        decodeOnly<PolicyInfo>(body);
        break;
    case 5:
        decodeOnly<LoginResult>(body);
        break;
    case 6:
        decodeOnly<std::optional<DeviceLogin>>(body);
        break;
    case 7:
        decodeOnly<DeviceLoginInfo>(body);
        break;
    case 8:
        decodeOnly<Referral>(body);
        break;
    case 9:
        decodeOnly<DevicesBody>(body);
        break;
    case 10:
        decodeOnly<OverridesBody>(body);
        break;
    case 11:
        decodeOnly<BugResult>(body);
        break;
    case 12:
        decodeOnly<std::optional<NoticesBody>>(body);
        break;
    case 13:
        try {
            (void)decodeConnections(body);
        } catch (const DecodeError&) {
        }
        break;
    case 14:
        try {
            (void)decodeHistory(body);
        } catch (const DecodeError&) {
        }
        break;
    case 15:
        decodeOnly<OkBody>(body);
        break;
    case 16:
        decodeOnly<ChatState>(body);
        break;
    case 17:
        decodeOnly<ChatSent>(body);
        break;
    case 18:
        decodeOnly<SupportCode>(body);
        break;
    case 19:
        decodeOnly<std::optional<DoctorReport>>(body);
        break;
    case 20:
        decodeOnly<DoctorFixResult>(body);
        break;
    case 21:
        decodeOnly<std::optional<GamesState>>(body);
        break;
    case 22:
        decodeOnly<DesktopAppsBody>(body);
        break;
    default:
        decodeOnly<std::optional<SplitState>>(body);
        break;
    }
    return 0;
}

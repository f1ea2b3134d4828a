#pragma once
// The text the games and apps screens show in their error line for the failure being
// handled: a service error's user text, the decoding-error text for a reply that does
// not read, the platform's description for anything else. Call inside a catch block.

#include "core/apierror.h"
#include "core/jsoncodec.h"
#include "core/l10n.h"

#include <exception>

inline QString describeFailure()
{
    try {
        throw;
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const DecodeError&) {
        return L(APIError::human(DecodeError::description()));
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

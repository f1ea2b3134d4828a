#pragma once
// The text a screen that calls the service itself shows in its error line for the
// error being handled: the service's message as the user text, the decoding-error text
// for a reply that does not read, the platform's description for anything else. Call
// it only inside a catch block.

#include "core/apierror.h"
#include "core/jsoncodec.h"
#include "core/l10n.h"

#include <exception>

inline QString describeCurrentError()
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

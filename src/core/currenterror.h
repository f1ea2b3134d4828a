#pragma once
// The text shown for the failure being handled: a service error's user text, the
// decoding-error text for a reply that does not read, and for anything else the
// platform's description as a display text. Call it only inside a catch block.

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
        return L(APIError::human(QString::fromLocal8Bit(e.what())));
    }
}

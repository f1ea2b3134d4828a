#pragma once
// Starts a wait and calls wake() once when it is over; the wait dies with `context`.
// Tests replace it so poll periods and pauses pass in no time.

#include "platform/scopedwait.h"

using Sleeper = ScopedWait::Sleeper;

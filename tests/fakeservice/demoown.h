#pragma once
// The demo service's own servers at GET /api/own: two servers, one of them with a
// SOCKS5 proxy; the one the tunnel runs through reads "connected". When `down`, neither
// answers.

#include "fakeservice.h"

#include <functional>

// `profile` gives the profile the tunnel is connected through now (empty when none).
void serveDemoOwnServers(FakeService& service, std::function<QString()> profile, bool down = false);

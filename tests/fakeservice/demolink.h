#pragma once
// The demo service's side of letting another device in: the site's host names, the
// devices behind a few login codes, and the approval (any known code, once).
//   ABCD-2345  «Гостиная», a TV in Germany
//   PHON-E777  «Pixel Ани», an Android phone, no country
//   NONA-ME00  a device that sends no name
//   OLDC-0DE5  expired: the approval is refused

#include "fakeservice.h"

void serveDemoLink(FakeService& service);

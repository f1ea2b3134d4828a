#pragma once
// The app's mark image as a file for the overlay to load.

#include <QString>

// The mark shipped beside the executable when there is one; else the mark compiled into
// the client, written once to the cache folder; else the path beside the executable
// (the overlay copes with a missing image).
QString overlayMarkPath();

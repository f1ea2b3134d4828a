#pragma once
// Whether a widget lies under an opaque cover right now (the launch splash). Motion
// nobody can see there ends at once instead of running: no frames, no snapshots.

#include <functional>

class QWidget;

namespace QuibCover {
// Everything inside `host` is covered while `covers` says so, until cleared or until the
// host goes.
void set(QWidget* host, std::function<bool()> covers);
void clear(QWidget* host);
bool covered(const QWidget* widget);
} // namespace QuibCover

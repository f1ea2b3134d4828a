#pragma once
// A layer covered by another (a dialog, a popup, a full-window screen) leaves the reader's
// tree while it is covered and comes back as it was when uncovered.

class QWidget;

namespace ReaderCover {

// Hides `layer` and everything in it from assistive technology while it is covered (its
// parent then lists it no more), and gives it back as it was when uncovered.
void setCovered(QWidget* layer, bool covered);
bool covered(const QWidget* layer);

} // namespace ReaderCover

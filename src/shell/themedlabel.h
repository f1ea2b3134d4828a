#pragma once
// A label whose text colour comes from the current palette and follows its changes.
#include "design/quibpalette.h"

#include <QLabel>
#include <functional>

class ThemedLabel : public QLabel
{
    Q_OBJECT
public:
    using Ink = std::function<QColor(const QuibPalette&)>;
    ThemedLabel(const QString& text, const QFont& font, Ink ink, QWidget* parent = nullptr);
    void setInk(Ink ink);

private:
    void repaint();
    Ink m_ink;
};

#pragma once
// Pieces the support screens share: the screen frame (title bar over a scrolling
// column) and a hint line; the spinner is the kit's SpinnerWheel.

#include "design/controls/spinnerwheel.h"
#include "screen/screenparts.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;
class QuibTextLabel;

struct SupportLook
{
    int pad = 16, bottomExtra = 40, blockSpacing = 20, groupSpacing = 16;
    int titleTop = 10, titleBottom = 6;
    int linePad = 6;
    int rowPadX = 14, rowPadY = 10;
    int spinner = 22, spinnerTop = 40, smallSpinner = 16;
};

// The screen frame of the support screens: no trailing buttons, wider spacing.
class SupportFrame final : public TitledFrame
{
public:
    explicit SupportFrame(const QString& title, QWidget* parent = nullptr);

    // A frame titled `title` that fills `view`, whose window title it also becomes; the
    // view's layout, which holds the frame, comes back with it.
    struct Filled
    {
        SupportFrame* frame;
        QVBoxLayout* layout;
    };
    static Filled fill(QWidget* view, const QString& title);
    // Adds a glass group to the column and gives back the column of blocks inside it.
    QVBoxLayout* addGlassColumn();
};

// A wrapping line in the hint colour, inset at both sides.
QuibTextLabel* hintLine(const QString& text, const QFont& font, QWidget* parent = nullptr);

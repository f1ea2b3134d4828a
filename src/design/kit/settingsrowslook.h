#pragma once
// The shared geometry and washes of the settings rows.

#include <QColor>

struct SettingsRowsLook
{
    // Sections.
    int sectionSpacing = 10, cardPadY = 4;
    double cardRadius = 26, headingInset = 6;
    // Rows: icon plate, gap to the texts, side padding.
    int plate = 32, glyph = 18, gap = 12, side = 14, textSpacing = 2;
    double plateRadius = 10, litWash = 0.16, unlitWash = 0.07;
    int rowPadY = 11, togglePadY = 10, choicePadY = 12, pickerPadY = 9;
    // Divider: starts under the row texts.
    int dividerInset = 58;
    double dividerWash = 0.06;
    // Switch.
    int switchWidth = 38, switchHeight = 22;
    double knobInset = 2, offWash = 0.16;
    // Check mark of a selected option: smallest scale, and its motion.
    double checkHiddenScale = 0.00001;
    double checkResponse = 0.3, checkDamping = 0.85;
    double knobResponse = 0.25, knobDamping = 0.9;
    int errorInset = 6;
    QColor systemOrange = QColor(255, 149, 0);
};

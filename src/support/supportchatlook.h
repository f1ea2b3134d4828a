#pragma once
// The support chat's measures: the view, its bubbles and its rows share them.

#include <QtGlobal>

struct SupportChatLook
{
    int columnSpacing = 10, columnPadY = 12;
    int headerSpacing = 6, headerPad = 16, codeGap = 6;
    double headerGlyph = 30;
    int freeSide = 48;
    int bubblePadX = 14, bubblePadY = 10, bubbleSpacing = 4, bubbleText = 270;
    // A wrapping label lays out all of its text on every width change, and a thousand
    // characters already take a frame or more: a bubble shows about a screenful of a longer
    // message (some 25 lines at its width) and offers the whole for copying.
    qsizetype bubbleChars = 1000, bubbleLines = 25;
    double bubbleRadius = 18, userFill = 0.55, otherFill = 0.08;
    int typingSpacing = 8, typingPad = 4, endMark = 4;
    int composerSpacing = 8, composerTop = 8, composerBottom = 12;
    int fieldPadX = 14, fieldPadY = 10, maxLines = 6;
    // A paste is laid out whole the moment it lands, and a megabyte held the window for
    // most of a minute: the field takes a message of at most this many characters.
    qsizetype fieldChars = 10000;
    double fieldRadius = 20;
    int sendSide = 44;
    int focusScrollMs = 300;
    int emptySpacing = 10, emptyGlyph = 44;
};

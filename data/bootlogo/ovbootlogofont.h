#pragma once

#include "data/ovdata_export.h"

#include <QtGlobal>

/// One glyph of the font in which the texts of an analyser's start screen are drawn.
struct FontLetter
{
    static constexpr int Height = 5;
    static constexpr int MaximumWidth = 5;

    char character;                      ///< ASCII; there are no lower-case glyphs
    quint8 width;                        ///< the columns in use, counted from the left
    quint8 pixels[Height][MaximumWidth]; ///< top row first; 1 is lit
};

constexpr int FontLetterCount = 43;

/// A to Z, 0 to 9, and then '.', ':', '-', '!', '+', ' ' and '_'.
extern OVDATA_EXPORT const FontLetter font_alphabet[FontLetterCount];

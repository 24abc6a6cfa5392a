#pragma once

#include <QString>

class QFont;
class QPaintDevice;

// A text laid out for a printed page within a width and a number of lines.
class FittedText {
public:
    // The text broken into the lines it takes at the width, at most maxLines of them, joined by line
    // feeds; the last is cut short with "…" when more would follow. A word longer than the width
    // breaks anywhere, so nothing reaches past the width. Line breaks and runs of blanks in the text
    // count as one blank. Empty for a blank text or maxLines below 1.
    static QString lines(const QFont& font, QPaintDevice* device, double width, const QString& text,
                         int maxLines);
};

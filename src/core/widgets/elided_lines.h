#pragma once

#include <QFont>
#include <QString>

// Text wrapped at word boundaries into at most a number of lines of a width, the last line cut with
// an ellipsis when the text goes on. The lines are joined with "\n".
class ElidedLines {
public:
    static QString of(const QString& text, const QFont& font, int width, int maxLines);
};

/*
 * Lets a text layout find the line breaks, then copies each line out of the text and joins them.
 */
#include "core/widgets/elided_lines.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

QString ElidedLines::of(const QString& text, const QFont& font, int width, int maxLines) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just its wrapped part;
        // otherwise it would fit the width and show no ellipsis.
        const bool last = lines.size() == maxLines - 1;
        lines.append(
            last ? QFontMetrics(font).elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width)
                 : text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

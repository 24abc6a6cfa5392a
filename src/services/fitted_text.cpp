/*
 * Breaks a text with QTextLayout at the width, measured for the device it will be drawn on, and
 * returns the lines as one string joined by line feeds. The layout only finds where each line
 * begins and ends; nothing is drawn here.
 */
#include "services/fitted_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

QString FittedText::lines(const QFont& font, QPaintDevice* device, double width, const QString& text,
                          int maxLines) {
    const QString flat = text.simplified();
    if (flat.isEmpty() || maxLines < 1) {
        return QString();
    }
    // One point to spare, so that drawing the lines again at the full width wraps none of them.
    const double fitWidth = std::max(1.0, width - 1);
    QTextLayout layout(flat, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(fitWidth);
        // The last line allowed takes all the remaining text, so that elidedText adds the "…" only
        // if that text does not fit.
        if (lines.size() == maxLines - 1) {
            const QString rest = flat.mid(line.textStart());
            lines << QFontMetricsF(font, device).elidedText(rest, Qt::ElideRight, fitWidth);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

#include "core/decimal_text.h"

#include <QLocale>
#include <cmath>

QString DecimalText::of(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21) {
        // "-0.0" reads back as 0 like "0.0"; keep the plain form.
        return QString::number(value == 0.0 ? 0.0 : value, 'f', 0) + QStringLiteral(".0");
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

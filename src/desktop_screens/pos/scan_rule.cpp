#include "desktop_screens/pos/scan_rule.h"

bool ScanRule::isRun(const Run& run) {
    return run.code.size() >= shortestCode && run.slowestGap <= slowestGap;
}

bool ScanRule::holdsNoFigure(const QString& code) {
    int points = 0;
    for (const QChar character : code) {
        if (character == QLatin1Char('.')) {
            ++points;
        } else if (!character.isDigit() && character != QLatin1Char(',') && character != QLatin1Char('-') &&
                   character != QLatin1Char('+')) {
            return true;
        }
    }
    return points > 1;
}

bool ScanRule::isLabelLongNumber(const QString& code) {
    if (holdsNoFigure(code)) {
        return false;
    }
    int digits = 0;
    for (const QChar character : code) {
        if (character == QLatin1Char('.')) {
            break;
        }
        if (character.isDigit()) {
            ++digits;
        }
    }
    return digits >= labelDigits;
}

bool ScanRule::scannedIntoSearch(const Run& run, const NamesProduct& namesProduct) {
    return isRun(run) && (run.slowestGap <= machineGap || isLabelLongNumber(run.code) || namesProduct());
}

bool ScanRule::scannedIntoSearch(const Run& run, bool namesProduct) {
    return scannedIntoSearch(run, [namesProduct] { return namesProduct; });
}

bool ScanRule::scannedIntoAmount(const Run& run, const NamesProduct& namesProduct) {
    if (!isRun(run)) {
        return false;
    }
    if (holdsNoFigure(run.code) || isLabelLongNumber(run.code)) {
        return true;
    }
    return run.slowestGap <= machineGap && (run.code.size() >= machineRun || namesProduct());
}

bool ScanRule::scannedIntoAmount(const Run& run, bool namesProduct) {
    return scannedIntoAmount(run, [namesProduct] { return namesProduct; });
}

#include "desktop_screens/pos/scan_rule.h"

#include "providers/till_amount.h"

// The smallest figure of a label's length is the first amount the till does not take.
static_assert(TillAmount::ceiling == Money::fromWhole(10'000'000) && ScanRule::labelDigits == 8);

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

bool ScanRule::runIntoSearch(const Run& run, bool namesProduct) {
    return isRun(run) && (run.slowestGap <= machineGap || isLabelLongNumber(run.code) || namesProduct);
}

bool ScanRule::runIntoAmount(const Run& run, bool namesProduct) {
    if (!isRun(run)) {
        return false;
    }
    if (holdsNoFigure(run.code) || isLabelLongNumber(run.code)) {
        return true;
    }
    if (namesProduct && run.code.size() >= productCodeChars) {
        return true;
    }
    return run.slowestGap <= machineGap && (run.code.size() >= machineRun || namesProduct);
}

QList<qsizetype> ScanRule::runStarts(const Typing& typing) {
    const qsizetype runStart = typing.whole.size() - typing.run.code.size();
    QList<qsizetype> starts{0};
    for (const qsizetype late : typing.lateKeys) {
        if (late > 0 && late < runStart) {
            starts.append(late);
        }
    }
    return starts;
}

qsizetype ScanRule::scanStart(const Typing& typing) {
    if (typing.headGap <= slowestGap) {
        return 0;
    }
    // A person's keys come one by one, each late after the one before; a scanner's come in runs,
    // which late keys split anywhere, also into runs of one key. The person's keys are those that
    // begin the typing one by one, two or more of them (a lone first key is kept apart from
    // nothing); the scanner's begin at the first run of two keys or more.
    const QList<qsizetype> starts = runStarts(typing);
    const qsizetype runStart = typing.whole.size() - typing.run.code.size();
    qsizetype start = 0;
    for (qsizetype index = 0; index < starts.size(); ++index) {
        const qsizetype next = index + 1 < starts.size() ? starts.at(index + 1) : runStart;
        if (next - starts.at(index) >= 2) {
            break;
        }
        start = next;
    }
    return start >= 2 ? start : 0;
}

QStringList ScanRule::tailsBeforeRun(const Typing& typing) {
    const qsizetype start = scanStart(typing);
    QStringList tails;
    for (const qsizetype runStart : runStarts(typing)) {
        const QString tail = typing.whole.mid(runStart);
        if (runStart >= start || isLabelLongNumber(tail)) {
            tails.append(tail);
        }
    }
    return tails;
}

std::optional<QString> ScanRule::labelLongAfterTyping(const Typing& typing) {
    const QList<qsizetype>& late = typing.lateKeys;
    for (qsizetype index = 0; index < late.size(); ++index) {
        const QString tail = typing.whole.mid(late.at(index));
        if (!isLabelLongNumber(tail)) {
            continue;
        }
        // Not a person's digits typed one by one, each late after the one before.
        qsizetype runStart = late.at(index);
        for (qsizetype next = index + 1; next <= late.size(); ++next) {
            const qsizetype runEnd = next < late.size() ? late.at(next) : typing.whole.size();
            if (runEnd - runStart >= 2) {
                return tail;
            }
            runStart = runEnd;
        }
    }
    return std::nullopt;
}

// The order of choice, at the Enter: the longest tail, from the typing's first key or a late one, of
// what the scanner typed (scanStart) or as long as a label, that names a product (the late keys were
// the scanner's); else the run when it names one (what was typed before it was a person's); else
// what the scanner typed when it is label-long, which no figure is; else a label-long number the
// scanner typed just after a person's keys that are not part of it (a name typed into the search
// moments before); else the run when it is a scan by itself, its Enter in time. Into the search a
// shorter run that went on with a person's typing and names nothing is that typing: Enter searches
// it.
std::optional<QString> ScanRule::scannedIntoSearch(const Typing& typing, const NamesProduct& namesProduct) {
    const Run& run = typing.run;
    if (run.code.isEmpty()) {
        return std::nullopt;
    }
    for (const QString& tail : tailsBeforeRun(typing)) {
        if (tail.size() >= shortestCode && namesProduct(tail)) {
            return tail;
        }
    }
    if (isRun(run) && namesProduct(run.code)) {
        return run.code;
    }
    const QString scanned = typing.whole.mid(scanStart(typing));
    if (isLabelLongNumber(scanned)) {
        return scanned;
    }
    if (const std::optional<QString> number = labelLongAfterTyping(typing)) {
        return number;
    }
    if (!typing.lateEnd && typing.whole == run.code && runIntoSearch(run, false)) {
        return run.code;
    }
    return std::nullopt;
}

// The same order into a field that takes an amount, where a code names a product only when it is as
// long as a product code no figure is taken for (or, its Enter in time, as runIntoAmount tells), what
// the scanner typed is also a code when it holds a character no figure holds, and a run is a code by
// itself as runIntoAmount tells.
std::optional<QString> ScanRule::scannedIntoAmount(const Typing& typing, const NamesProduct& namesProduct) {
    const Run& run = typing.run;
    if (run.code.isEmpty()) {
        return std::nullopt;
    }
    const bool inTime = !typing.lateEnd;
    for (const QString& tail : tailsBeforeRun(typing)) {
        const bool codeLike =
            tail.size() >= productCodeChars || (inTime && tail.size() >= shortestCode && holdsNoFigure(tail));
        if (codeLike && namesProduct(tail)) {
            return tail;
        }
    }
    const bool runCodeLike =
        inTime ? runIntoAmount(run, true) : isRun(run) && run.code.size() >= productCodeChars;
    if (runCodeLike && namesProduct(run.code)) {
        return run.code;
    }
    const QString scanned = typing.whole.mid(scanStart(typing));
    if (isLabelLongNumber(scanned) || (inTime && isRun(run) && holdsNoFigure(scanned))) {
        return scanned;
    }
    if (inTime && runIntoAmount(run, false)) {
        return run.code;
    }
    return std::nullopt;
}

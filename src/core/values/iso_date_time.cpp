/*
 * Writes moments as one fixed text of 23 characters and reads that text, or looser ISO-8601 forms,
 * back into local time. A text to be read first meets a hand-written reader for the exact written
 * shape, which serves both parse and isCanonical; what it refuses goes on to the slower regular
 * expression. The two directions must agree on the shape, so a change to the layout in format
 * needs the same change in canonicalParts.
 */
#include "core/values/iso_date_time.h"

#include "core/shell/app_error.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

QString IsoDateTime::format(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // An invalid moment, or a year that does not fit in four digits, goes to Qt's own formatter,
    // because the buffer below has exactly four places for the year.
    if (!date.isValid() || date.year() < 0 || date.year() > 9999) {
        return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
    // Written digit by digit: stores write it for every row.
    char16_t text[23];
    // Fills from the last digit back, so a short value gets leading zeros: put(20, 42, 3) writes
    // 2, 4 and 0 at places 22, 21 and 20.
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[at + i] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        }
    };
    put(0, date.year(), 4);
    text[4] = u'-';
    put(5, date.month(), 2);
    text[7] = u'-';
    put(8, date.day(), 2);
    text[10] = u'T';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    text[19] = u'.';
    put(20, time.msec(), 3);
    return QString(reinterpret_cast<const QChar*>(text), 23);
}

QString IsoDateTime::now() {
    return format(QDateTime::currentDateTime());
}

namespace {
// The day and time of a text in the canonical form, "yyyy-MM-ddTHH:mm:ss.zzz", read by hand without
// the general pattern and without a zone lookup: stores read it for every row of a list. Nothing
// when the text has another shape or names no real day or time of day.
std::optional<std::pair<QDate, QTime>> canonicalParts(const QString& text) {
    static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd.ddd";
    constexpr qsizetype length = sizeof(shape) - 1;
    if (text.size() != length) {
        return std::nullopt;
    }
    int digits[17];
    int count = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (shape[i] == 'd') {
            if (c < u'0' || c > u'9') {
                return std::nullopt;
            }
            digits[count++] = c - u'0';
        } else if (c != static_cast<char16_t>(shape[i])) {
            return std::nullopt;
        }
    }
    // Counts in digits, not in text positions, since the separators were not stored: for
    // "2026-12-14T13:05:09.042" number(8, 2) is 13 and number(14, 3) is 42.
    auto number = [&digits](int from, int size) {
        int value = 0;
        for (int i = from; i < from + size; ++i) {
            value = value * 10 + digits[i];
        }
        return value;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2), number(14, 3));
    // The shape alone admits 2025-02-30 and 24:00:00.000; both stop here, and parse then gives
    // them to the pattern, which accepts the second.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return std::pair(date, time);
}

std::optional<QDateTime> parseCanonical(const QString& text) {
    const auto parts = canonicalParts(text);
    if (!parts) {
        return std::nullopt;
    }
    QDateTime local(parts->first, parts->second, Qt::LocalTime);
    if (!local.isValid()) {
        return std::nullopt;
    }
    return local;
}
} // namespace

bool IsoDateTime::isCanonical(const QString& text) {
    return canonicalParts(text).has_value();
}

std::optional<QDateTime> IsoDateTime::parse(const QString& text) {
    if (auto canonical = parseCanonical(text)) {
        return canonical;
    }
    // Groups 1 to 3 are the date, 4 to 7 the time with its fraction, 8 the zone. A missing time
    // group reads as 0, so a bare date means midnight.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)?)"
        R"(\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid()) {
        return std::nullopt;
    }
    int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    // Padding before the cut turns the digits into milliseconds: "5" becomes "500", "0429" becomes
    // "042", and no fraction becomes "000".
    const QString fraction = (match.captured(7) + QStringLiteral("000")).left(3);
    const int millisecond = fraction.toInt();
    bool nextDay = false;
    // QTime has no hour 24, so an exact 24:00 becomes 00:00 of the following day: 2026-12-31T24:00
    // is read as 2027-01-01T00:00.
    if (hour == 24 && minute == 0 && second == 0 && millisecond == 0) {
        hour = 0;
        nextDay = true;
    }
    const QTime time(hour, minute, second, millisecond);
    if (!time.isValid()) {
        return std::nullopt;
    }
    const QDate day = nextDay ? date.addDays(1) : date;
    const QString zone = match.captured(8);
    if (zone.isEmpty()) {
        QDateTime local(day, time, Qt::LocalTime);
        if (!local.isValid()) {
            return std::nullopt;
        }
        return local;
    }
    int offsetSeconds = 0;
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        // "+05:30" leaves "0530", which gives 5 * 3600 + 30 * 60 = 19800 seconds; "-03" has no
        // minutes and gives -10800.
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        offsetSeconds = sign * (digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60);
    }
    const QDateTime zoned(day, time, QTimeZone(offsetSeconds));
    if (!zoned.isValid()) {
        return std::nullopt;
    }
    return zoned.toLocalTime();
}

QDateTime IsoDateTime::parseOrThrow(const QString& text) {
    if (auto moment = parse(text)) {
        return *moment;
    }
    throw AppError(QStringLiteral("Invalid date format: ") + text);
}

QString IsoDateTime::normalize(const QString& text) {
    if (auto moment = parse(text)) {
        return format(*moment);
    }
    return text;
}

void IsoDateTime::keepLocalZoneLoaded() {
#if defined(Q_OS_LINUX)
    static const char* const zoneFile = "/etc/localtime";
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QString::fromLatin1(zoneFile))) {
        // The leading colon tells the C library that the rest names a zone file and is not a zone
        // rule.
        qputenv("TZ", QByteArray(":") + zoneFile);
    }
#endif
}

/*
 * Reads stored local date-times on a short path and falls back to IsoDateTime::parse. Each of the
 * three readers first has canonicalDayAndTime() check the shape and build the day and time, then
 * asks offsetOf() for that day's offset; when either gives nothing, the whole text goes to the
 * parser. The offsets are kept in the reader, so rows sharing a day cost one zone lookup as long
 * as the same reader is used.
 */
#include "core/local_time_reader.h"

#include "core/iso_date_time.h"

namespace {
// The canonical shape, 'd' standing for a digit.
constexpr char canonicalShape[] = "dddd-dd-ddTdd:dd:dd.ddd";
constexpr qsizetype canonicalLength = sizeof(canonicalShape) - 1;

char16_t codeUnitOf(QChar c) {
    return c.unicode();
}

char16_t codeUnitOf(char c) {
    return static_cast<unsigned char>(c);
}

// The local day and time of a canonical text; nothing for another shape or an impossible value.
template <typename Char> std::optional<std::pair<QDate, QTime>> canonicalDayAndTime(const Char* text, qsizetype size) {
    if (size != canonicalLength) {
        return std::nullopt;
    }
    // One slot for each d of the shape: 4+2+2+2+2+2+3 = 17.
    int digits[17];
    int count = 0;
    for (qsizetype i = 0; i < canonicalLength; ++i) {
        const char16_t c = codeUnitOf(text[i]);
        if (canonicalShape[i] == 'd') {
            if (c < u'0' || c > u'9') {
                return std::nullopt;
            }
            digits[count++] = c - u'0';
        } else if (c != static_cast<char16_t>(canonicalShape[i])) {
            return std::nullopt;
        }
    }
    const auto number = [&digits](int from, int width) {
        int value = 0;
        for (int i = from; i < from + width; ++i) {
            value = value * 10 + digits[i];
        }
        return value;
    };
    // Positions count digits only, without the separators: 2024-03-05T14:07:09.250 is held as
    // 20240305140709250, so number(4, 2) is 3 and number(14, 3) is 250.
    const QDate day(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2), number(14, 3));
    // Digits in the right places may still name no date, such as 2023-02-30.
    if (!day.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return std::pair(day, time);
}
} // namespace

std::optional<int> LocalTimeReader::offsetOf(QDate day) {
    const auto known = _offsets.constFind(day.toJulianDay());
    if (known != _offsets.cend()) {
        return known.value();
    }
    // The offset at the start of the day and at the start of the next one: equal on every day
    // without a change of the clocks.
    const int start = QDateTime(day, QTime(0, 0), Qt::LocalTime).offsetFromUtc();
    const int end = QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime).offsetFromUtc();
    const std::optional<int> offset = start == end ? std::optional<int>(start) : std::nullopt;
    // An empty result is stored too, so a day with a clock change is worked out once and its later
    // texts go straight to the parser.
    _offsets.insert(day.toJulianDay(), offset);
    return offset;
}

std::optional<QDateTime> LocalTimeReader::read(const QString& text) {
    if (const auto parts = canonicalDayAndTime(text.constData(), text.size())) {
        if (const std::optional<int> offset = offsetOf(parts->first)) {
            return QDateTime(parts->first, parts->second, Qt::OffsetFromUTC, *offset);
        }
    }
    return IsoDateTime::parse(text);
}

std::optional<QDateTime> LocalTimeReader::readUtf8(const char* text, qsizetype size) {
    // The canonical characters are single bytes in UTF-8, so the bytes are compared without making
    // a QString.
    if (const auto parts = canonicalDayAndTime(text, size)) {
        if (const std::optional<int> offset = offsetOf(parts->first)) {
            return QDateTime(parts->first, parts->second, Qt::OffsetFromUTC, *offset);
        }
    }
    return IsoDateTime::parse(QString::fromUtf8(text, size));
}

std::optional<qint64> LocalTimeReader::msecsOfUtf8(const char* text, qsizetype size) {
    if (const auto parts = canonicalDayAndTime(text, size)) {
        if (const std::optional<int> offset = offsetOf(parts->first)) {
            // Julian day 2440588 is 1970-01-01.
            constexpr qint64 msecsPerDay = 86400000;
            // For 1970-01-02T00:00:01.500 at an offset of 3600 seconds: 1 * 86400000 + 1500 -
            // 3600000 = 82801500.
            return (parts->first.toJulianDay() - 2440588) * msecsPerDay + parts->second.msecsSinceStartOfDay() -
                   qint64(*offset) * 1000;
        }
    }
    const std::optional<QDateTime> moment = IsoDateTime::parse(QString::fromUtf8(text, size));
    if (!moment) {
        return std::nullopt;
    }
    return moment->toMSecsSinceEpoch();
}

#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <optional>

// Reads the stored moments of a long list of rows. IsoDateTime::parse looks the time zone up for
// every moment, which costs more than reading all the rest of a row; this reader reads the canonical
// text ("yyyy-MM-ddTHH:mm:ss.zzz", local time) by hand and looks the zone's offset up once per day.
// The moment it answers is the instant that the local time names, carrying that day's offset from
// UTC: its date, its time of day and IsoDateTime::format give back the local values. A day on which
// the offset changes, and a text of any other form, are read by IsoDateTime::parse.
class LocalTimeReader {
public:
    // The moment of the text; nothing when it is not a date (as IsoDateTime::parse).
    std::optional<QDateTime> read(const QString& text);
    // The same from UTF-8 bytes, as the database hands them out.
    std::optional<QDateTime> readUtf8(const char* text, qsizetype size);
    // The instant of the text in milliseconds since 1970-01-01 UTC, without making a QDateTime for a
    // canonical text (reports read it for every order of a year); nothing when it is not a date.
    std::optional<qint64> msecsOfUtf8(const char* text, qsizetype size);

private:
    // The day's offset from UTC in seconds; nothing for a day on which it changes.
    std::optional<int> offsetOf(QDate day);

    QHash<qint64, std::optional<int>> _offsets;
};

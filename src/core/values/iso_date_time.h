#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The one text form of a moment that the program writes: local time, no zone, milliseconds always
// present ("2026-12-14T13:05:09.042"). Such texts sort in time order, so stores compare them as text.
class IsoDateTime {
public:
    // The canonical text of a moment, written in local time.
    static QString format(const QDateTime& moment);
    // The canonical text of the current local time.
    static QString now();

    // Reads an ISO-8601 date or date-time. A zone ("Z" or an offset) is honoured and the result is
    // converted to local time; without a zone the text is local time. Fractions beyond
    // milliseconds are cut. Nothing when the text is not such a date.
    static std::optional<QDateTime> parse(const QString& text);
    // As parse, but raises AppError("Invalid date format: <text>") on a bad text.
    static QDateTime parseOrThrow(const QString& text);
    // Whether the text is in the canonical form and names a real day and time of day. Checked
    // without a zone lookup, so that stores can keep stored times as text row by row; a local time
    // skipped by a daylight-saving change still counts as canonical.
    static bool isCanonical(const QString& text);

    // Reads any stored or received moment and writes it back in the canonical form; a text that is
    // not a date is answered unchanged.
    static QString normalize(const QString& text);

    // Lets the C library keep the local time zone it loaded instead of checking the zone file again
    // on every local time it computes (which it does while TZ is unset, one file-system call per
    // moment read from a row). Names the file it reads anyway, so local times stay the same; a TZ
    // already set is kept. Called once at start, before any moment is read.
    static void keepLocalZoneLoaded();
};

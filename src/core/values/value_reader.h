#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class ValueSource;

// Reads the values of a database row or of a server's JSON object (as a QVariantMap) into record
// fields. Two families of readers exist because records differ in what they accept:
//  - lenient: a missing value is 0, a number given as text is parsed, what cannot be parsed is 0;
//  - strict: a missing value is nothing, a number given as text fails the read.
// Every failure raises AppError naming the field.
class ValueReader {
public:
    static bool isAbsent(const QVariant& value);

    // Lenient numbers.
    static double lenientDouble(const QVariant& value);
    static qint64 lenientInt(const QVariant& value);
    static std::optional<double> lenientOptionalDouble(const QVariant& value);
    static std::optional<qint64> lenientOptionalInt(const QVariant& value);

    // Strict numbers: nothing when absent; integers and reals accepted (a real is cut to an
    // integer where an integer is read); text and other kinds raise.
    static std::optional<qint64> strictInt(const QVariant& value, const QString& field);
    static std::optional<double> strictDouble(const QVariant& value, const QString& field);
    // strictDouble under the key of a map, 0 when absent.
    static double strictDoubleOrZero(const QVariantMap& map, const QString& field) {
        return strictDouble(map.value(field), field).value_or(0.0);
    }
    // As strictInt, but an absent value raises too.
    static qint64 requiredInt(const QVariant& value, const QString& field);
    // A number, or a text that holds a decimal number; nothing when absent. A text that is not a
    // number, or a value of another kind, raises.
    static std::optional<double> parsedOptionalDouble(const QVariant& value, const QString& field);

    // A stored flag: true for the integer 1 and for JSON true (the server may send either);
    // false for anything else, absent included.
    static bool flag(const QVariant& value);
    static std::optional<bool> optionalFlag(const QVariant& value);
    // A truth value as a server may write it: true or false, 1 or 0 (also as text), "true" or
    // "false" (any letter case, blanks around ignored). Nothing for any other value, absent included.
    static std::optional<bool> truthValue(const QVariant& value);
    // The whole number a value holds exactly: an integer; a real without a fraction inside the 64-bit
    // range; a text of such a number (" 12 ", "4.0"). Nothing for a fraction (2.5, "2.5"), a number
    // out of that range (1e300), a text that is no number, a truth value, or nothing.
    static std::optional<qint64> wholeNumber(const QVariant& value);

    // Texts: nothing when absent; a value that is not text raises.
    static std::optional<QString> optionalText(const QVariant& value, const QString& field);
    // As optionalText, but absent gives the fallback.
    static QString text(const QVariant& value, const QString& field, const QString& fallback = {});
    // A text that must be present.
    static QString requiredText(const QVariant& value, const QString& field);

    // ISO-8601 moments: nothing when absent; a text that is not a date, or a value that is not text,
    // raises.
    static std::optional<QDateTime> optionalDateTime(const QVariant& value, const QString& field);
    static QDateTime requiredDateTime(const QVariant& value, const QString& field);
    // Absent gives the current local time.
    static QDateTime dateTimeOrNow(const QVariant& value, const QString& field);
    // The same as canonical text (IsoDateTime): a canonical text is kept as it is, without a zone
    // lookup; another date is rewritten in that form.
    static QString dateTimeTextOrNow(const QVariant& value, const QString& field);
    // Whether a stored or received value equals the number 1 (an integer, or a real 1.0); the text
    // "1" counts only when textCounts is set. A truth value never counts.
    static bool equalsOne(const QVariant& value, bool textCounts = false);

    // Lenient moments: absent, or a text that is not a date, gives the current local time; a
    // date-time value is taken unchanged; any other value's text form is parsed.
    static QDateTime lenientDateTime(const QVariant& value);
    // The lenient moment as canonical text (IsoDateTime), for a record that keeps its time as text
    // until it is shown: a canonical text is taken as it is, without a zone lookup; any other value
    // is read as lenientDateTime reads it and written in the canonical form.
    static QString lenientDateTimeText(const QVariant& value);

    // The text form of any value (a number's digits included); nothing when absent.
    static std::optional<QString> anyText(const QVariant& value);

    static QString typeName(const QVariant& value);

    // The same readers for the value under the key of a source (the field's name is the key). Rows of
    // a long list are read this way: values of the plain kinds without a QVariant.
    static std::optional<qint64> strictInt(const ValueSource& source, const QString& key);
    static std::optional<qint64> lenientOptionalInt(const ValueSource& source, const QString& key);
    static qint64 lenientInt(const ValueSource& source, const QString& key);
    static std::optional<double> lenientOptionalDouble(const ValueSource& source, const QString& key);
    static double lenientDouble(const ValueSource& source, const QString& key);
    static std::optional<QString> optionalText(const ValueSource& source, const QString& key);
    static QString text(const ValueSource& source, const QString& key, const QString& fallback = {});
    static QString lenientDateTimeText(const ValueSource& source, const QString& key);
    static std::optional<double> strictDouble(const ValueSource& source, const QString& key);
    static std::optional<QString> anyText(const ValueSource& source, const QString& key);
    static QString dateTimeTextOrNow(const ValueSource& source, const QString& key);
};

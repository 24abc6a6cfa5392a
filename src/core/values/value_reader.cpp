/*
 * Turns loosely typed values, held in a QVariant or in a cell of a ValueSource, into numbers,
 * flags, texts and dates with differing tolerance. The strict, required and parsed readers raise
 * AppError naming the field when the type is wrong, the lenient ones put 0 or the current time in
 * place of what they cannot read, and truthValue and wholeNumber answer nothing. The overloads for
 * a source, at the end, settle the plain cell kinds themselves and hand the rest to their QVariant
 * namesakes, so a rule changed in one form must be changed in the other.
 */
#include "core/values/value_reader.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "core/values/value_source.h"

#include <cmath>
#include <limits>

namespace {
// Bool is left out on purpose of the readers below: a truth value is not a number to them, so
// lenientInt reads `true` as 0 and strictInt raises an error.
bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// Being [[noreturn]], it can stand as the last statement of a reader that has to return a value.
// The message reads like: Field "stock" holds text "abc" where an integer was expected.
[[noreturn]] void wrongType(const QVariant& value, const QString& field, const char* expected) {
    throw AppError(QStringLiteral("Field \"%1\" holds %2 where %3 was expected")
                       .arg(field, ValueReader::typeName(value), QString::fromLatin1(expected)));
}

std::optional<double> parsedNumber(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // Qt reads "nan" and "inf" as numbers, so a successful conversion is not enough to keep them
    // out.
    if (!ok || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// Cuts towards zero: 12.9 gives 12 and -12.9 gives -12. Converting a real outside the range of
// qint64 is undefined in C++, so anything from 9.2e18 up, a little below 2^63, gives 0, and so
// does its negative counterpart.
qint64 truncated(double number) {
    if (!std::isfinite(number)) {
        return 0;
    }
    constexpr double limit = 9.2e18;
    if (number >= limit || number <= -limit) {
        return 0;
    }
    return static_cast<qint64>(number);
}
} // namespace

// Covers an empty QVariant as well as a typed null, which is valid but holds no value. Zero and
// `false` are present values.
bool ValueReader::isAbsent(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

QString ValueReader::typeName(const QVariant& value) {
    if (isAbsent(value)) {
        return QStringLiteral("nothing");
    }
    if (value.typeId() == QMetaType::QString) {
        // Cut to 40 characters so that a long text does not swamp the error message it is quoted
        // in.
        return QStringLiteral("text \"%1\"").arg(value.toString().left(40));
    }
    if (isInteger(value) || isReal(value)) {
        return QStringLiteral("a number");
    }
    if (value.typeId() == QMetaType::Bool) {
        return QStringLiteral("a truth value");
    }
    return QStringLiteral("a value of type ") + QString::fromLatin1(value.typeName());
}

// Only an absent value gives nothing. A present one that cannot be read, such as "abc" or a truth
// value, gives 0.0, so callers can tell a missing field from a bad one.
std::optional<double> ValueReader::lenientOptionalDouble(const QVariant& value) {
    if (isAbsent(value)) {
        return std::nullopt;
    }
    if (isInteger(value)) {
        return static_cast<double>(value.toLongLong());
    }
    if (isReal(value)) {
        const double number = value.toDouble();
        return std::isfinite(number) ? number : 0.0;
    }
    if (value.typeId() == QMetaType::QString) {
        return parsedNumber(value.toString()).value_or(0.0);
    }
    return 0.0;
}

double ValueReader::lenientDouble(const QVariant& value) {
    return lenientOptionalDouble(value).value_or(0.0);
}

std::optional<qint64> ValueReader::lenientOptionalInt(const QVariant& value) {
    if (isAbsent(value)) {
        return std::nullopt;
    }
    if (isInteger(value)) {
        return value.toLongLong();
    }
    if (isReal(value)) {
        return truncated(value.toDouble());
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // Tried as a whole number first, because a double holds whole numbers exactly only up to
        // 2^53: "9007199254740993" would come back ending in 2. A text such as "12.7" fails here
        // and is cut to 12 below.
        const qint64 whole = value.toString().trimmed().toLongLong(&ok);
        if (ok) {
            return whole;
        }
        return truncated(parsedNumber(value.toString()).value_or(0.0));
    }
    return 0;
}

qint64 ValueReader::lenientInt(const QVariant& value) {
    return lenientOptionalInt(value).value_or(0);
}

// Absence is allowed and gives nothing; a text raises an error even when it spells a number. A
// real is accepted and loses its fraction, so 7.9 gives 7.
std::optional<qint64> ValueReader::strictInt(const QVariant& value, const QString& field) {
    if (isAbsent(value)) {
        return std::nullopt;
    }
    if (isInteger(value)) {
        return value.toLongLong();
    }
    if (isReal(value)) {
        return truncated(value.toDouble());
    }
    wrongType(value, field, "an integer");
}

std::optional<double> ValueReader::strictDouble(const QVariant& value, const QString& field) {
    if (isAbsent(value)) {
        return std::nullopt;
    }
    if (isInteger(value)) {
        return static_cast<double>(value.toLongLong());
    }
    if (isReal(value)) {
        // Passed on as it is, so unlike in lenientOptionalDouble an infinity or a not-a-number
        // reaches the caller.
        return value.toDouble();
    }
    wrongType(value, field, "a number");
}

qint64 ValueReader::requiredInt(const QVariant& value, const QString& field) {
    if (const auto number = strictInt(value, field)) {
        return *number;
    }
    // strictInt has already raised an error for a wrong type, so this is reached only for an
    // absent value and the message says the field holds nothing.
    wrongType(value, field, "an integer");
}

// strictDouble widened to texts: " 12.5 " gives 12.5, while a text that is no finite number raises
// an error instead of turning into 0.
std::optional<double> ValueReader::parsedOptionalDouble(const QVariant& value, const QString& field) {
    if (isAbsent(value) || isInteger(value) || isReal(value)) {
        return strictDouble(value, field);
    }
    if (value.typeId() == QMetaType::QString) {
        if (const auto number = parsedNumber(value.toString())) {
            return number;
        }
    }
    wrongType(value, field, "a number");
}

bool ValueReader::flag(const QVariant& value) {
    return optionalFlag(value).value_or(false);
}

// A present value always gets an answer, and among numbers only 1 means true: 2 is false, and so
// is every text, even "1" or "true". truthValue is the reader that understands words.
std::optional<bool> ValueReader::optionalFlag(const QVariant& value) {
    if (isAbsent(value)) {
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    if (isInteger(value)) {
        return value.toLongLong() == 1;
    }
    if (isReal(value)) {
        return value.toDouble() == 1.0;
    }
    return false;
}

// Answers only when the value clearly says yes or no: " TRUE ", 1 and "1.0" are true, "false" and
// 0 are false, while 2 or "yes" give nothing where optionalFlag would say false.
std::optional<bool> ValueReader::truthValue(const QVariant& value) {
    if (isAbsent(value)) {
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString word = value.toString().trimmed();
        if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    const std::optional<qint64> number = wholeNumber(value);
    // An empty optional equals neither 1 nor 0, so a value that is no whole number falls through
    // to the final return.
    if (number == 1 || number == 0) {
        return number == 1;
    }
    return std::nullopt;
}

// Takes a number only when nothing is lost: 12.0 and "12.0" give 12, but 12.5 gives nothing where
// lenientInt would give 12. Numbers out of range give nothing too, not 0.
std::optional<qint64> ValueReader::wholeNumber(const QVariant& value) {
    if (isAbsent(value)) {
        return std::nullopt;
    }
    // Must come before the general integer case, where toLongLong would turn an unsigned value
    // above the signed maximum into a negative number.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const qulonglong number = value.toULongLong();
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    if (isInteger(value)) {
        return value.toLongLong();
    }
    double number = 0;
    if (isReal(value)) {
        number = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString text = value.toString().trimmed();
        // Read directly while it fits: as a double, "9223372036854775807" would round up to 2^63
        // and be refused by the range check below.
        const qint64 whole = text.toLongLong(&ok);
        if (ok) {
            return whole;
        }
        number = text.toDouble(&ok);
        if (!ok) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // 2^63 is the first real past the range; every real below it converts exactly.
    constexpr double pastRange = 9223372036854775808.0;
    // The bounds differ because -2^63 itself fits in a qint64 while 2^63 does not. Without this
    // check the cast below would be undefined for large values.
    if (!std::isfinite(number) || std::trunc(number) != number || number >= pastRange ||
        number < -pastRange) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

// Numbers are not turned into text but raise an error; anyText is the reader that converts. An
// empty text counts as present.
std::optional<QString> ValueReader::optionalText(const QVariant& value, const QString& field) {
    if (isAbsent(value)) {
        return std::nullopt;
    }
    if (value.typeId() != QMetaType::QString) {
        wrongType(value, field, "a text");
    }
    return value.toString();
}

QString ValueReader::text(const QVariant& value, const QString& field, const QString& fallback) {
    // The fallback replaces an absent value only: an empty text is returned as it is, and a wrong
    // type still raises an error.
    return optionalText(value, field).value_or(fallback);
}

QString ValueReader::requiredText(const QVariant& value, const QString& field) {
    if (const auto found = optionalText(value, field)) {
        return *found;
    }
    wrongType(value, field, "a text");
}

// Expects the date as text, so even a QVariant holding a QDateTime raises the type error. A text
// that IsoDateTime cannot read gets a message of its own, quoting the text in full.
std::optional<QDateTime> ValueReader::optionalDateTime(const QVariant& value, const QString& field) {
    const std::optional<QString> found = optionalText(value, field);
    if (!found) {
        return std::nullopt;
    }
    if (auto moment = IsoDateTime::parse(*found)) {
        return moment;
    }
    throw AppError(QStringLiteral("Field \"%1\" holds \"%2\", which is not a date").arg(field, *found));
}

QDateTime ValueReader::requiredDateTime(const QVariant& value, const QString& field) {
    if (auto moment = optionalDateTime(value, field)) {
        return *moment;
    }
    // Only an absent value gets this far; a bad one has already raised its error in
    // optionalDateTime.
    wrongType(value, field, "a date");
}

QDateTime ValueReader::dateTimeOrNow(const QVariant& value, const QString& field) {
    // Not value_or: the clock is read only when there is no moment (it costs a zone lookup).
    if (auto moment = optionalDateTime(value, field)) {
        return *moment;
    }
    return QDateTime::currentDateTime();
}

// A text already in canonical form is returned untouched, without building a moment from it. Other
// dates are rewritten, "2026-12-14 13:05" as "2026-12-14T13:05:00.000"; only absence gives the
// current time, and a bad value raises an error.
QString ValueReader::dateTimeTextOrNow(const QVariant& value, const QString& field) {
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        if (IsoDateTime::isCanonical(text)) {
            return text;
        }
    }
    if (auto moment = optionalDateTime(value, field)) {
        return IsoDateTime::format(*moment);
    }
    return IsoDateTime::now();
}

// An unreadable value gives the current time instead of an error, so reading the same bad value
// twice can give two different moments.
QDateTime ValueReader::lenientDateTime(const QVariant& value) {
    if (isAbsent(value)) {
        return QDateTime::currentDateTime();
    }
    if (value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    if (auto moment = IsoDateTime::parse(value.toString())) {
        return *moment;
    }
    return QDateTime::currentDateTime();
}

QString ValueReader::lenientDateTimeText(const QVariant& value) {
    // Same shortcut as in dateTimeTextOrNow; the rest goes through lenientDateTime, so a bad text
    // ends as the current time.
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        if (IsoDateTime::isCanonical(text)) {
            return text;
        }
    }
    return IsoDateTime::format(lenientDateTime(value));
}

std::optional<QString> ValueReader::anyText(const QVariant& value) {
    if (isAbsent(value)) {
        return std::nullopt;
    }
    // QVariant does the conversion: 7 becomes "7", and a type that has no text form gives an empty
    // text, not nothing.
    return value.toString();
}

// Truth values are not counted, so `true` gives false here, unlike in optionalFlag. With
// textCounts the text must be exactly "1"; " 1" and "1.0" do not match.
bool ValueReader::equalsOne(const QVariant& value, bool textCounts) {
    if (isAbsent(value)) {
        return false;
    }
    if (isInteger(value)) {
        return value.toLongLong() == 1;
    }
    if (isReal(value)) {
        return value.toDouble() == 1.0;
    }
    if (textCounts && value.typeId() == QMetaType::QString) {
        return value.toString() == QLatin1String("1");
    }
    return false;
}

// Readers of a source's cells: the plain kinds are taken directly, the rest goes through the
// QVariant readers above, so that both give the same result.
std::optional<qint64> ValueReader::strictInt(const ValueSource& source, const QString& key) {
    const ValueSource::Cell cell = source.cell(key);
    switch (cell.kind) {
    case ValueSource::Cell::Kind::Absent:
        return std::nullopt;
    case ValueSource::Cell::Kind::Integer:
        return cell.integer;
    case ValueSource::Cell::Kind::Real:
        return truncated(cell.real);
    default:
        // Any other kind is rebuilt as a QVariant, and the key doubles as the field name in the
        // error message.
        return strictInt(source.valueOf(cell, key), key);
    }
}

std::optional<qint64> ValueReader::lenientOptionalInt(const ValueSource& source, const QString& key) {
    const ValueSource::Cell cell = source.cell(key);
    switch (cell.kind) {
    case ValueSource::Cell::Kind::Absent:
        return std::nullopt;
    case ValueSource::Cell::Kind::Integer:
        return cell.integer;
    case ValueSource::Cell::Kind::Real:
        return truncated(cell.real);
    default:
        // Text cells come this way too, so the parsing of numbers from text is written once, in
        // the QVariant reader.
        return lenientOptionalInt(source.valueOf(cell, key));
    }
}

qint64 ValueReader::lenientInt(const ValueSource& source, const QString& key) {
    return lenientOptionalInt(source, key).value_or(0);
}

std::optional<double> ValueReader::lenientOptionalDouble(const ValueSource& source, const QString& key) {
    const ValueSource::Cell cell = source.cell(key);
    switch (cell.kind) {
    case ValueSource::Cell::Kind::Absent:
        return std::nullopt;
    case ValueSource::Cell::Kind::Integer:
        return static_cast<double>(cell.integer);
    case ValueSource::Cell::Kind::Real:
        // Repeats the rule of the QVariant reader that a number which is not finite reads as 0.0.
        return std::isfinite(cell.real) ? cell.real : 0.0;
    default:
        return lenientOptionalDouble(source.valueOf(cell, key));
    }
}

double ValueReader::lenientDouble(const ValueSource& source, const QString& key) {
    return lenientOptionalDouble(source, key).value_or(0.0);
}

std::optional<QString> ValueReader::optionalText(const ValueSource& source, const QString& key) {
    // Not const, because the text is moved out below; from a const cell std::move would silently
    // copy.
    ValueSource::Cell cell = source.cell(key);
    switch (cell.kind) {
    case ValueSource::Cell::Kind::Absent:
        return std::nullopt;
    case ValueSource::Cell::Kind::Text:
        return std::move(cell.text);
    default:
        return optionalText(source.valueOf(cell, key), key);
    }
}

QString ValueReader::text(const ValueSource& source, const QString& key, const QString& fallback) {
    std::optional<QString> found = optionalText(source, key);
    // Moves the text out of the optional, where value_or on a named optional would copy it.
    return found ? std::move(*found) : fallback;
}

QString ValueReader::lenientDateTimeText(const ValueSource& source, const QString& key) {
    ValueSource::Cell cell = source.cell(key);
    // The text is moved only once the test has passed, since otherwise valueOf still needs the
    // cell whole.
    if (cell.kind == ValueSource::Cell::Kind::Text && IsoDateTime::isCanonical(cell.text)) {
        return std::move(cell.text);
    }
    return lenientDateTimeText(source.valueOf(cell, key));
}

std::optional<double> ValueReader::strictDouble(const ValueSource& source, const QString& key) {
    const ValueSource::Cell cell = source.cell(key);
    switch (cell.kind) {
    case ValueSource::Cell::Kind::Absent:
        return std::nullopt;
    case ValueSource::Cell::Kind::Integer:
        return static_cast<double>(cell.integer);
    case ValueSource::Cell::Kind::Real:
        // Unfiltered like the QVariant form, so a real that is not finite is passed on.
        return cell.real;
    default:
        return strictDouble(source.valueOf(cell, key), key);
    }
}

std::optional<QString> ValueReader::anyText(const ValueSource& source, const QString& key) {
    ValueSource::Cell cell = source.cell(key);
    switch (cell.kind) {
    case ValueSource::Cell::Kind::Absent:
        return std::nullopt;
    case ValueSource::Cell::Kind::Text:
        return std::move(cell.text);
    // Numbers go through QVariant so that they get the same text form as in the other overload.
    default:
        return anyText(source.valueOf(cell, key));
    }
}

QString ValueReader::dateTimeTextOrNow(const ValueSource& source, const QString& key) {
    ValueSource::Cell cell = source.cell(key);
    if (cell.kind == ValueSource::Cell::Kind::Text && IsoDateTime::isCanonical(cell.text)) {
        return std::move(cell.text);
    }
    // An absent cell also arrives here and ends as the current time.
    return dateTimeTextOrNow(source.valueOf(cell, key), key);
}

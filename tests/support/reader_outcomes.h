#pragma once

#include "core/values/value_reader.h"
#include "core/values/value_source.h"

#include <QString>
#include <QStringList>
#include <exception>

// What every reader of ValueReader makes of one value, as one line of text, read either from the
// value itself or from a source's key. Records read rows through the source readers and maps
// through either, so both lines must be the same for any value.
namespace test_support {

template <typename Read> QString readerOutcome(Read read) {
    try {
        const auto result = read();
        if constexpr (std::is_same_v<std::decay_t<decltype(result)>, QString>) {
            return QStringLiteral("\"%1\"").arg(result);
        } else if constexpr (std::is_arithmetic_v<std::decay_t<decltype(result)>>) {
            return QString::number(result, 'g', 17);
        } else {
            if (!result) {
                return QStringLiteral("none");
            }
            if constexpr (std::is_same_v<std::decay_t<decltype(*result)>, QString>) {
                return QStringLiteral("\"%1\"").arg(*result);
            } else {
                return QString::number(*result, 'g', 17);
            }
        }
    } catch (const std::exception& error) {
        return QStringLiteral("raises: ") + QString::fromUtf8(error.what());
    }
}

// The readers' outcomes for a value. Times read leniently are kept only when they are not "now".
inline QString outcomesOfValue(const QVariant& value, const QString& key) {
    QStringList outcomes{
        readerOutcome([&] { return ValueReader::strictInt(value, key); }),
        readerOutcome([&] { return ValueReader::lenientOptionalInt(value); }),
        readerOutcome([&] { return ValueReader::lenientInt(value); }),
        readerOutcome([&] { return ValueReader::lenientOptionalDouble(value); }),
        readerOutcome([&] { return ValueReader::lenientDouble(value); }),
        readerOutcome([&] { return ValueReader::optionalText(value, key); }),
        readerOutcome([&] { return ValueReader::text(value, key, QStringLiteral("fallback")); }),
        readerOutcome([&] { return ValueReader::strictDouble(value, key); }),
        readerOutcome([&] { return ValueReader::anyText(value); }),
    };
    return outcomes.join(QStringLiteral(" | "));
}

inline QString outcomesOfSource(const ValueSource& source, const QString& key) {
    QStringList outcomes{
        readerOutcome([&] { return ValueReader::strictInt(source, key); }),
        readerOutcome([&] { return ValueReader::lenientOptionalInt(source, key); }),
        readerOutcome([&] { return ValueReader::lenientInt(source, key); }),
        readerOutcome([&] { return ValueReader::lenientOptionalDouble(source, key); }),
        readerOutcome([&] { return ValueReader::lenientDouble(source, key); }),
        readerOutcome([&] { return ValueReader::optionalText(source, key); }),
        readerOutcome([&] { return ValueReader::text(source, key, QStringLiteral("fallback")); }),
        readerOutcome([&] { return ValueReader::strictDouble(source, key); }),
        readerOutcome([&] { return ValueReader::anyText(source, key); }),
    };
    return outcomes.join(QStringLiteral(" | "));
}

} // namespace test_support

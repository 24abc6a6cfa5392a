/*
 * Builds currency formats from the settings' words and keeps one of them for the whole program
 * behind a read-write lock.
 */
#include "core/values/currency_format.h"

#include <QReadWriteLock>

namespace {
QReadWriteLock& savedFormatLock() {
    static QReadWriteLock lock;
    return lock;
}

CurrencyFormat& savedFormat() {
    static CurrencyFormat format;
    return format;
}
} // namespace

CurrencyFormat CurrencyFormat::fromWords(const std::optional<QString>& currency,
                                         const std::optional<QString>& position) {
    CurrencyFormat format;
    if (currency) {
        format.symbol = *currency;
    }
    if (position && position->contains(QLatin1String("after"), Qt::CaseInsensitive)) {
        format.place = Place::after;
    }
    return format;
}

CurrencyFormat CurrencyFormat::saved() {
    const QReadLocker reading(&savedFormatLock());
    // The returned copy is made before the read lock is released, so setSaved() cannot change the
    // format halfway through it.
    return savedFormat();
}

void CurrencyFormat::setSaved(const CurrencyFormat& format) {
    const QWriteLocker writing(&savedFormatLock());
    savedFormat() = format;
}

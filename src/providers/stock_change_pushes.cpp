/*
 * Runs a write's pushes in turn, each starting once the previous has ended or failed.
 */
#include "providers/stock_change_pushes.h"

#include "core/security/log_redaction.h"

#include <QDebug>
#include <QList>
#include <exception>

QCoro::Task<void> StockChangePushes::around(StockChangePushes pushes, QPointer<QObject> writer, Push own,
                                            QString what) {
    // These pointers stay valid across each co_await because pushes and own are by-value
    // parameters, kept in the coroutine frame.
    const QList<const Push*> steps{&pushes._products, &own, &pushes._movements};
    for (const Push* step : steps) {
        if (!writer) {
            co_return;
        }
        // Calling an empty std::function would throw and be logged as a failed push.
        if (!*step) {
            continue;
        }
        try {
            co_await (*step)();
        } catch (const std::exception& error) {
            qWarning().noquote() << what + " failed: " + LogRedaction::failureForLog(error);
        }
    }
}

QCoro::Task<void> StockChangePushes::pushProducts() const {
    if (_products) {
        // A copy: the holder of these pushes may go while the products travel.
        const Push products = _products;
        co_await products();
    }
}

#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// The pushes a write that moved stock (a purchase, a supplier return) sends besides its own, when it
// is saved rather than at the next synchronisation run: the products whose quantity it changed go
// before it, since its lines name them by their server ids, and the stock movements it journaled go
// after it, since they name it and the products by their server ids. Each goes through its holder's
// own push (one runner: a push already running is joined and goes round once more). A holder made
// without them (a test's) sends its own rows only.
class StockChangePushes {
public:
    using Push = std::function<QCoro::Task<void>()>;

    StockChangePushes() = default;
    StockChangePushes(Push products, Push movements)
        : _products(std::move(products))
        , _movements(std::move(movements)) {}

    // The products' push, then the write's own, then the movements', each only while the writer
    // still exists. A push that fails is logged after `what` ("Purchase sync") and the next one goes
    // on: what was not sent waits, counted on the sync button, for the next push.
    static QCoro::Task<void> around(StockChangePushes pushes, QPointer<QObject> writer, Push own, QString what);
    // The products' push alone, for a write that found its products not yet on the server; nothing
    // when the holder was made without it.
    QCoro::Task<void> pushProducts() const;

private:
    Push _products;
    Push _movements;
};

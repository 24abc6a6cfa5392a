#pragma once

#include "core/values/money.h"
#include "models/digital_transaction.h"
#include "models/order.h"
#include "models/service_transaction.h"

#include <QList>
#include <QString>

// Writes one sale of the till in a single immediate transaction: the order row, then the SIM debits
// and the digital transfers of its service lines, then the stock of its product lines. The order
// and the service effects stand or fall together; the stock of each line is lowered in a savepoint of
// its own, so a line whose stock cannot be written is logged, named in the answer, and the sale stands.
// A failure that ended the whole transaction (a full disk, an I/O error), whichever write met it,
// fails the sale whole: no order, and no stock lowered.
class OrderPlacementService {
public:
    // A load sold from a SIM: the SIM is debited by the amount only when its balance covers it.
    struct SimDebit {
        qint64 simId = 0;
        Money amount;
        ServiceTransaction record;
    };
    // A digital transfer; a "Cash Out" needs a balance that covers the transfer's total.
    struct Transfer {
        DigitalTransaction record;
    };
    // A product line: the stored stock goes down by the quantity, never below 0.
    struct StockLine {
        qint64 productId = 0;
        qint64 quantity = 0;
    };
    // A product line whose stock stayed as it was, and why.
    struct StockNotLowered {
        qint64 productId = 0;
        QString cause;
    };
    struct Placed {
        qint64 orderId = 0;
        QList<StockNotLowered> stockNotLowered;
    };
    struct Sale {
        Order order;
        QList<SimDebit> simDebits;
        QList<Transfer> transfers;
        QList<StockLine> stock;
    };

    // Stores the sale; answers the order's local id and the product lines whose stock could not be
    // lowered (the sale stands without them). Nothing of the sale, its stock included, stays when it
    // raises. The refusals raise with their own text ("SIM not found", "Insufficient SIM
    // balance for …", "Digital account not found", "Insufficient … balance..."), a store failure while
    // a service line is written with the store's text, and any other failure (the order row, the
    // commit, a stock line that ended the transaction) with "Order failed: " and the cause.
    static Placed place(const Sale& sale);
};

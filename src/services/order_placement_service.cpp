#include "services/order_placement_service.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/local_digital_banking_service.h"
#include "services/local_product_service.h"
#include "services/local_service_module_service.h"
#include "services/order_service.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>
#include <optional>

namespace {

[[noreturn]] void failSale(const std::exception& error) {
    throw AppError(Lang::translate(QStringLiteral("Order failed: %1")).arg(AppError::messageOf(error)));
}

void debitSimForSale(const OrderPlacementService::SimDebit& debit) {
    LocalServiceModuleService& sims = LocalServiceModuleService::instance();
    if (!sims.debitSim(debit.simId, debit.amount)) {
        const std::optional<Sim> sim = sims.getSimById(debit.simId);
        if (!sim) {
            throw AppError(QStringLiteral("SIM not found"));
        }
        throw AppError(QStringLiteral("Insufficient SIM balance for ") + sim->name +
                       QStringLiteral(". Required: Rs. ") + debit.amount.toString(0) +
                       QStringLiteral(", Available: Rs. ") + sim->balance.toString(0));
    }
    sims.addTransaction(debit.record);
}

void recordTransferForSale(const OrderPlacementService::Transfer& transfer) {
    LocalDigitalBankingService& banking = LocalDigitalBankingService::instance();
    const std::optional<DigitalAccount> account = banking.getAccountById(transfer.record.accountId);
    if (!account) {
        throw AppError(QStringLiteral("Digital account not found"));
    }
    if (transfer.record.type == QLatin1String("Cash Out") && account->balance < transfer.record.totalAmount) {
        throw AppError(QStringLiteral("Insufficient ") + account->bankName + QStringLiteral(" balance..."));
    }
    banking.processTransaction(transfer.record);
}

// One product's stock, in a savepoint: a failure undoes only this line, is logged and is answered.
// A failure that ended the sale's whole transaction (a full disk, an I/O error) is raised instead:
// the order row went with it, and the lines after it must not lower their stock on their own.
std::optional<OrderPlacementService::StockNotLowered> lowerStockForSale(SQLite::Database& db,
                                                                        const OrderPlacementService::StockLine& line) {
    try {
        NestedTransaction unit(db);
        LocalProductService::instance().decreaseForSale(line.productId, line.quantity);
        unit.commit();
    } catch (const std::exception& error) {
        NestedTransaction::raiseIfLost(db, error);
        const QString cause = AppError::messageOf(error);
        qWarning().noquote() << "Qty update failed: " + cause;
        return OrderPlacementService::StockNotLowered{line.productId, cause};
    }
    return std::nullopt;
}

} // namespace

OrderPlacementService::Placed OrderPlacementService::place(const Sale& sale) {
    std::optional<NestedTransaction> transaction;
    SQLite::Database* db = nullptr;
    try {
        db = &DatabaseService::db();
        // The write lock is taken at once, so the balance tests below see the balances that the
        // writes change.
        transaction.emplace(*db, NestedTransaction::Lock::atOnce);
    } catch (const std::exception& error) {
        failSale(error);
    }
    Placed placed;
    try {
        placed.orderId = OrderService::instance().addOrder(sale.order);
    } catch (const std::exception& error) {
        failSale(error);
    }
    // A refusal or a store failure of a service line leaves the transaction uncommitted: its
    // destructor undoes the order row and every service effect before it.
    for (const SimDebit& debit : sale.simDebits) {
        debitSimForSale(debit);
    }
    for (const Transfer& transfer : sale.transfers) {
        recordTransferForSale(transfer);
    }
    for (const StockLine& line : sale.stock) {
        std::optional<StockNotLowered> failed;
        try {
            failed = lowerStockForSale(*db, line);
        } catch (const TransactionLost& lost) {
            failSale(lost);
        }
        if (failed) {
            placed.stockNotLowered.append(std::move(*failed));
        }
    }
    try {
        transaction->commit();
    } catch (const std::exception& error) {
        failSale(error);
    }
    return placed;
}

/*
 * Keeps the suppliers' ledger: payments, credit notes and returns with their lines, along with the
 * effects these have on bills and stock. The add methods write a row as unsent, and addPayment and
 * addReturn change the related bill, products and credit note in the same transaction. Reading
 * goes through three row builders that take an SQL condition, so lists, pages and lookups by id
 * share one mapping. For sending, pendingBySupplier gathers the unsent rows with the server ids
 * they refer to, and markSynced records the outcome for a row.
 */
#include "services/local_supplier_ledger_service.h"

#include "core/values/iso_date_time.h"
#include "core/values/money.h"
#include "core/values/value_reader.h"
#include "services/database/database_schema.h"
#include "services/database/column_reader.h"
#include "services/database/database_service.h"
#include "services/database/money_totals.h"
#include "services/database/nested_transaction.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>

namespace {

// Reads ledger rows by column, leniently as their records do: a date that does not read gives the
// current time, a missing word its default. The days of a list repeat, so each day's text is read
// once per list.
class LedgerRows {
public:
    LedgerRows(const QString& sql, const QVariantList& arguments)
        : row(DatabaseService::db(), sql, arguments) {}

    // The cursor is public because the row builders advance it with next() themselves; day and
    // moment then read from the row it stands on.
    ColumnReader row;

    QDateTime day(int column) {
        if (row.isNull(column)) {
            return QDateTime::currentDateTime();
        }
        const QString text = row.text(column);
        auto found = _days.constFind(text);
        if (found == _days.cend()) {
            // The clock is read only for a day that cannot be read.
            std::optional<QDateTime> read = IsoDateTime::parse(text);
            // An unreadable text is remembered too, so rows that share it get the same substitute
            // time instead of each reading the clock.
            found = _days.insert(text, read ? std::move(*read) : QDateTime::currentDateTime());
        }
        return found.value();
    }

    // Anything the column reader throws here is turned into the current time, so one bad time
    // stamp does not stop a whole list from loading. Unlike day, it keeps no cache.
    QDateTime moment(int column) {
        try {
            return row.moment(column);
        } catch (const std::exception&) {
            return QDateTime::currentDateTime();
        }
    }

private:
    QHash<QString, QDateTime> _days;
};

// The row builders below read by position, so the order of names in these three lists must match
// the column numbers used there. A column added in the middle shifts every number after it.
const QString paymentColumns = QStringLiteral(
    "id, serverId, supplierId, purchaseId, amount, paymentDate, method, reference, note, createdOn, isSynced");
const QString creditNoteColumns = QStringLiteral(
    "id, serverId, supplierId, returnId, amount, noteDate, reason, reference, status, createdOn, isSynced");
const QString returnColumns = QStringLiteral("id, serverId, supplierId, purchaseId, reference, returnDate, totalAmount, "
                                             "settlement, status, note, createdOn, isSynced");

QList<SupplierPayment> paymentRows(const QString& where, const QVariantList& arguments) {
    // The condition is placed after the table name as it stands and may bring its own ORDER BY and
    // LIMIT; values belong in the arguments. Both texts are filled in by one arg call, so a
    // percent mark inside the condition is not taken for a placeholder.
    LedgerRows rows(QStringLiteral("SELECT %1 FROM supplier_payments %2").arg(paymentColumns, where), arguments);
    QList<SupplierPayment> payments;
    while (rows.row.next()) {
        SupplierPayment payment;
        payment.id = rows.row.optionalInteger(0);
        payment.serverId = rows.row.optionalInteger(1);
        payment.supplierId = rows.row.integer(2);
        payment.purchaseId = rows.row.optionalInteger(3);
        payment.amount = rows.row.money(4);
        payment.paymentDate = rows.day(5);
        payment.method = rows.row.text(6, QStringLiteral("Cash"));
        payment.reference = rows.row.optionalText(7);
        payment.note = rows.row.optionalText(8);
        payment.createdOn = rows.moment(9);
        payment.isSynced = static_cast<int>(rows.row.integer(10));
        payments.append(std::move(payment));
    }
    return payments;
}

QList<SupplierCreditNote> creditNoteRows(const QString& where, const QVariantList& arguments) {
    LedgerRows rows(QStringLiteral("SELECT %1 FROM supplier_credit_notes %2").arg(creditNoteColumns, where), arguments);
    QList<SupplierCreditNote> notes;
    while (rows.row.next()) {
        SupplierCreditNote note;
        note.id = rows.row.optionalInteger(0);
        note.serverId = rows.row.optionalInteger(1);
        note.supplierId = rows.row.integer(2);
        note.returnId = rows.row.optionalInteger(3);
        note.amount = rows.row.money(4);
        note.noteDate = rows.day(5);
        note.reason = rows.row.optionalText(6);
        note.reference = rows.row.optionalText(7);
        // A note without a status reads as Open, as a payment without a method reads as Cash.
        note.status = rows.row.text(8, QStringLiteral("Open"));
        note.createdOn = rows.moment(9);
        note.isSynced = static_cast<int>(rows.row.integer(10));
        notes.append(std::move(note));
    }
    return notes;
}

// The returns that the condition selects, in its order, each with its lines (read in one pass).
QList<SupplierReturn> returnRows(const QString& where, const QString& order, const QVariantList& arguments) {
    QList<SupplierReturn> returns;
    // Maps a return's id to its index in the list. The lines arrive ordered by returnId, whereas
    // the returns stand in the caller's order, so each line needs this to find its owner.
    QHash<qint64, qsizetype> positions;
    {
        // The inner scope closes this cursor before the one for the lines is opened. Order is a
        // separate parameter because the condition is used again inside a subquery below.
        LedgerRows rows(QStringLiteral("SELECT %1 FROM supplier_returns %2 ORDER BY %3").arg(returnColumns, where, order),
                        arguments);
        while (rows.row.next()) {
            SupplierReturn back;
            back.id = rows.row.optionalInteger(0);
            back.serverId = rows.row.optionalInteger(1);
            back.supplierId = rows.row.integer(2);
            back.purchaseId = rows.row.optionalInteger(3);
            back.reference = rows.row.optionalText(4);
            back.returnDate = rows.day(5);
            back.totalAmount = rows.row.money(6);
            back.settlement = ReturnSettlements::fromWord(rows.row.text(7));
            back.status = rows.row.text(8, QStringLiteral("Completed"));
            back.note = rows.row.optionalText(9);
            back.createdOn = rows.moment(10);
            back.isSynced = static_cast<int>(rows.row.integer(11));
            // Taken before the append, when size() is the index the return is about to get: the
            // third return is recorded at 2. It must also come before back is moved from.
            positions.insert(back.id.value_or(0), returns.size());
            returns.append(std::move(back));
        }
    }
    if (returns.isEmpty()) {
        return returns;
    }
    // The condition and its arguments are bound a second time here, so they have to select the
    // same returns on their own, without relying on the outer ORDER BY. One query fetches the
    // lines of all the returns, instead of one query for each.
    ColumnReader line(DatabaseService::db(),
                      QStringLiteral("SELECT id, returnId, productId, productName, quantity, unitCost FROM "
                                     "supplier_return_items WHERE returnId IN (SELECT id FROM supplier_returns %1) "
                                     "ORDER BY returnId, id")
                          .arg(where),
                      arguments);
    while (line.next()) {
        const auto position = positions.constFind(line.integer(1));
        // A line whose return was not in the first read has no place to go and is passed over.
        if (position == positions.cend()) {
            continue;
        }
        SupplierReturnItem item;
        item.id = line.optionalInteger(0);
        item.returnId = line.optionalInteger(1);
        item.productId = line.integer(2);
        item.productName = line.text(3);
        item.quantity = static_cast<int>(line.integer(4));
        item.unitCost = line.money(5);
        returns[position.value()].items.append(std::move(item));
    }
    return returns;
}

// The sum of one amount column of a supplier's rows, each value read as money.
Money supplierSum(SQLite::Database& db, const QString& sql, qint64 supplierId) {
    // value(0) gives a default Money if there is no sum at that place, where at(0) would require
    // one.
    return MoneyTotals::of(db, sql, {supplierId}).sums.value(0);
}

const SyncedTable paymentsTable(QStringLiteral("supplier_payments"));
const SyncedTable creditNotesTable(QStringLiteral("supplier_credit_notes"));
const SyncedTable returnsTable(QStringLiteral("supplier_returns"));

// Local id to server id from a query that selects the two.
QHash<qint64, qint64> ledgerIdPairs(SQLite::Database& db, const QString& sql) {
    // A NULL serverId would become 0 here, so the queries passed in filter on serverId IS NOT
    // NULL.
    QHash<qint64, qint64> ids;
    for (const RowMap& row : SqlRows::query(db, sql)) {
        ids.insert(row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("serverId")).toLongLong());
    }
    return ids;
}

// Applies a payment to the bill it names: paid raised (never below 0), due the rest of the total
// (never below 0), and the payment status that follows. The amounts are added as money, so payments
// that make up the bill leave a due of exactly 0 and the bill "Paid".
void applyToPurchase(SQLite::Database& db, qint64 purchaseId, Money amount) {
    // Runs inside addPayment's transaction, so the bill and the payment change together. For a
    // bill of 100 with 30 paid, a payment of 20 gives paid 50, due 50 and Partial; a payment of 70
    // gives paid 100, due 0 and Paid.
    const auto bill = SqlRows::queryOne(
        db, QStringLiteral("SELECT totalAmount, paidAmount FROM purchases WHERE id = ? LIMIT 1"),
        {purchaseId});
    if (!bill) {
        return;
    }
    const Money total =
        Money::fromDouble(ValueReader::lenientDouble(bill->value(QStringLiteral("totalAmount"))));
    const Money paid =
        Money::fromDouble(ValueReader::lenientDouble(bill->value(QStringLiteral("paidAmount"))));
    const Money newPaid = Money::max(Money(), paid + amount);
    // An overpaid bill keeps the full amount paid but owes nothing: 120 paid on 100 gives a due of
    // 0, not -20.
    const Money newDue = Money::max(Money(), total - newPaid);
    QString status = QStringLiteral("Unpaid");
    // Due is tested before paid, so a bill with a total of 0 counts as Paid and a fully paid one
    // never shows as Partial.
    if (newDue.isZero()) {
        status = QStringLiteral("Paid");
    } else if (newPaid.isPositive()) {
        status = QStringLiteral("Partial");
    }
    // The bill is marked unsent as well, because its amounts now differ from what may have been
    // sent before.
    SqlRows::execute(db,
                     QStringLiteral("UPDATE purchases SET paidAmount = ?, dueAmount = ?, paymentStatus = ?, "
                                    "isSynced = 0 WHERE id = ?"),
                     {newPaid.toDouble(), newDue.toDouble(), status, purchaseId});
}

// Refuses a row of one supplier that names a bill of another. A bill that does not exist is left to
// the caller (a payment then stays on account).
void checkBillBelongsTo(SQLite::Database& db, std::optional<qint64> purchaseId, qint64 supplierId) {
    if (!purchaseId) {
        return;
    }
    const auto bill =
        SqlRows::queryOne(db, QStringLiteral("SELECT supplierId FROM purchases WHERE id = ? LIMIT 1"), {*purchaseId});
    if (bill && bill->value(QStringLiteral("supplierId")).toLongLong() != supplierId) {
        throw AppError(QStringLiteral("The bill belongs to another supplier"));
    }
}

// Returns a reference to one of the tables defined above, which live as long as the program. The
// payments table follows the switch, so every path returns a value.
const SyncedTable& tableOf(LocalSupplierLedgerService::LedgerTable table) {
    switch (table) {
    case LocalSupplierLedgerService::LedgerTable::creditNotes:
        return creditNotesTable;
    case LocalSupplierLedgerService::LedgerTable::returns:
        return returnsTable;
    case LocalSupplierLedgerService::LedgerTable::payments:
        break;
    }
    return paymentsTable;
}
} // namespace

LocalSupplierLedgerService& LocalSupplierLedgerService::instance() {
    static LocalSupplierLedgerService service;
    return service;
}

void LocalSupplierLedgerService::init() {
    // Makes sure the ledger's own tables exist, which the other methods count on.
    StoreErrors::wrap({}, [] { DatabaseSchema::ensureSupplierLedgerTables(DatabaseService::db()); });
}

QList<SupplierPayment> LocalSupplierLedgerService::getPayments(qint64 supplierId) {
    return StoreErrors::wrap({}, [supplierId] {
        return paymentRows(QStringLiteral("WHERE supplierId = ? ORDER BY id DESC"), {supplierId});
    });
}

QList<SupplierCreditNote> LocalSupplierLedgerService::getCreditNotes(qint64 supplierId) {
    return StoreErrors::wrap({}, [supplierId] {
        return creditNoteRows(QStringLiteral("WHERE supplierId = ? ORDER BY id DESC"), {supplierId});
    });
}

QList<SupplierReturn> LocalSupplierLedgerService::getReturns(qint64 supplierId) {
    return StoreErrors::wrap({}, [supplierId] {
        // Condition and order are passed apart, unlike for payments and credit notes, because
        // returnRows repeats the condition when it reads the lines.
        return returnRows(QStringLiteral("WHERE supplierId = ?"), QStringLiteral("id DESC"), {supplierId});
    });
}

SupplierBalance LocalSupplierLedgerService::getBalance(qint64 supplierId) {
    return StoreErrors::wrap({}, [supplierId] {
        SQLite::Database& db = DatabaseService::db();
        // The four figures are separate sums and are not offset against each other here. Paid
        // comes from the payment rows and not from the bills' paidAmount, so payments on account,
        // which name no bill, count too. With bills of 100 and 50, payments of 60 against them and
        // 20 on account, purchased is 150 and paid is 80. Only notes with the status Open count as
        // credit.
        SupplierBalance balance;
        // The bills' two sums in one pass.
        const MoneyTotals bills = MoneyTotals::of(
            db, QStringLiteral("SELECT totalAmount, dueAmount FROM purchases WHERE supplierId = ?"), {supplierId});
        balance.purchased = bills.sums.value(0);
        balance.due = bills.sums.value(1);
        balance.paid = supplierSum(
            db, QStringLiteral("SELECT amount FROM supplier_payments WHERE supplierId = ?"), supplierId);
        balance.credit =
            supplierSum(db,
                        QStringLiteral("SELECT amount FROM supplier_credit_notes WHERE supplierId "
                                       "= ? AND status = 'Open'"),
                        supplierId);
        return balance;
    });
}

qint64 LocalSupplierLedgerService::addPayment(const SupplierPayment& payment) {
    // Refused before the database is touched. A zero or negative amount would otherwise leave the
    // bill as it is or lower what has been paid on it.
    if (!payment.amount.isPositive()) {
        throw AppError(QStringLiteral("A payment must be greater than 0"));
    }
    return StoreErrors::wrap({}, [&payment] {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        // The check, the insert and the bill's new amounts form one unit: if any of them raises,
        // commit is not reached and neither the payment nor the bill is changed.
        checkBillBelongsTo(db, payment.purchaseId, payment.supplierId);
        const qint64 paymentId = paymentsTable.insertUnsent(payment.toMap());
        // A payment that names no bill, or one that does not exist, is still stored; it just
        // changes no purchase.
        if (payment.purchaseId) {
            applyToPurchase(db, *payment.purchaseId, payment.amount);
        }
        transaction.commit();
        return paymentId;
    });
}

qint64 LocalSupplierLedgerService::addCreditNote(const SupplierCreditNote& note) {
    return StoreErrors::wrap({}, [&note] { return creditNotesTable.insertUnsent(note.toMap()); });
}

qint64 LocalSupplierLedgerService::addReturn(const SupplierReturn& supplierReturn) {
    return StoreErrors::wrap({}, [&supplierReturn] {
        SQLite::Database& db = DatabaseService::db();
        // This only reads, so it can run before the transaction opens, and a return against
        // another supplier's bill is refused before anything is written.
        checkBillBelongsTo(db, supplierReturn.purchaseId, supplierReturn.supplierId);
        NestedTransaction transaction(db);
        // The return goes in first, because its new id is needed by its lines, the stock movements
        // and the credit note. A refusal further down skips the commit, which undoes this row, the
        // earlier lines and their stock changes.
        const qint64 returnId = returnsTable.insertUnsent(supplierReturn.toMap());
        // The reference SR-000123 gives "Return SR-000123"; without a reference the trim leaves
        // just "Return".
        const QString note =
            (QStringLiteral("Return ") + supplierReturn.reference.value_or(QString())).trimmed();
        // Taken by value, since the id and returnId are changed below and the caller's return must
        // stay as it was.
        for (SupplierReturnItem item : supplierReturn.items) {
            // Subtracting a negative quantity would raise the stock, so such a line is left out,
            // as is one of 0. The return's totalAmount is stored as given and is not worked out
            // again from the lines that remain.
            if (item.quantity <= 0) {
                continue;
            }
            // The line becomes a new row, so an id it brought along must not be reused.
            item.id.reset();
            item.returnId = returnId;
            SqlRows::insert(db, QStringLiteral("supplier_return_items"), item.toMap());
            // The stock never goes below zero: a line larger than the stock refuses the return.
            const int lowered =
                SqlRows::execute(db,
                                 QStringLiteral("UPDATE products SET quantity = quantity - ?, "
                                                "isSynced = 0 WHERE id = ? AND quantity >= ?"),
                                 {item.quantity, item.productId, item.quantity});
            // With 5 in stock, a line of 3 leaves 2; a second line of 3 for the same product then
            // matches no row and lands here. The figure in the message is what is left after the
            // earlier lines, 2 in this case.
            if (lowered == 0) {
                // The update matches no row both when the product is gone and when its stock is
                // short, so this second read tells the two apart for the message.
                const auto product = SqlRows::queryOne(
                    db, QStringLiteral("SELECT quantity FROM products WHERE id = ?"), {item.productId});
                if (!product) {
                    throw AppError(QStringLiteral("Cannot return \"%1\": the product no longer exists")
                                       .arg(item.productName));
                }
                throw AppError(
                    QStringLiteral("Cannot return %1 of \"%2\": only %3 in stock")
                        .arg(QString::number(item.quantity), item.productName,
                             QString::number(product->value(QStringLiteral("quantity")).toLongLong())));
            }
            // The change is signed: 3 pieces returned are logged as -3. refId holds the local id
            // of the return, not a server id.
            SqlRows::execute(
                db,
                QStringLiteral("INSERT INTO stock_movements (productId, change, reason, refId, note, "
                               "createdAt) VALUES (?, ?, 'supplier_return', ?, ?, ?)"),
                {item.productId, -item.quantity, returnId, note, IsoDateTime::now()});
        }
        // Other settlements write no credit note, and neither does a return worth 0. The note is
        // Open from the start, so getBalance counts it at once.
        if (supplierReturn.settlement == ReturnSettlement::creditNote &&
            supplierReturn.totalAmount.isPositive()) {
            SupplierCreditNote credit;
            credit.supplierId = supplierReturn.supplierId;
            credit.returnId = returnId;
            credit.amount = supplierReturn.totalAmount;
            credit.noteDate = supplierReturn.returnDate;
            credit.reason = QStringLiteral("Goods returned to supplier");
            credit.reference = supplierReturn.reference;
            credit.status = QStringLiteral("Open");
            creditNotesTable.insertUnsent(credit.toMap());
        }
        transaction.commit();
        return returnId;
    });
}

QHash<qint64, qint64>
LocalSupplierLedgerService::returnStockShortfalls(const QList<SupplierReturnItem>& items) {
    return StoreErrors::wrap({}, [&items] {
        // Quantities are added up per product first, because addReturn lowers the stock line by
        // line. Two lines of 3 against a stock of 5 each look possible alone, but together they
        // want 6 and are reported.
        QHash<qint64, qint64> wanted;
        for (const SupplierReturnItem& item : items) {
            if (item.quantity > 0) {
                wanted[item.productId] += item.quantity;
            }
        }
        SQLite::Database& db = DatabaseService::db();
        QHash<qint64, qint64> shortfalls;
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            const auto product = SqlRows::queryOne(
                db, QStringLiteral("SELECT quantity FROM products WHERE id = ?"), {it.key()});
            // A product that no longer exists counts as a stock of 0, so any quantity wanted of it
            // is short.
            const qint64 stock = product ? product->value(QStringLiteral("quantity")).toLongLong() : 0;
            if (stock < it.value()) {
                // The value is the stock on hand, not the number missing: 6 wanted with 5 in stock
                // is reported as 5. Nothing is reserved, so addReturn makes its own test when it
                // writes.
                shortfalls.insert(it.key(), stock);
            }
        }
        return shortfalls;
    });
}

QList<SupplierPayment> LocalSupplierLedgerService::getUnsyncedPayments() {
    return StoreErrors::wrap({}, [] {
        return paymentRows(QStringLiteral("WHERE isSynced = 0 ORDER BY id"), {});
    });
}

QList<SupplierCreditNote> LocalSupplierLedgerService::getUnsyncedCreditNotes() {
    return StoreErrors::wrap({}, [] {
        return creditNoteRows(QStringLiteral("WHERE isSynced = 0 ORDER BY id"), {});
    });
}

QList<SupplierReturn> LocalSupplierLedgerService::getUnsyncedReturns() {
    return StoreErrors::wrap({}, [] {
        return returnRows(QStringLiteral("WHERE isSynced = 0"), QStringLiteral("id"), {});
    });
}

// Pages by id and not by offset: the caller passes the last id it received, and that row is
// excluded. Rows marked synced between two calls therefore do not push others out of the next
// page. The two methods after this one work the same way.
QList<SupplierPayment> LocalSupplierLedgerService::getUnsyncedPaymentsAfter(qint64 afterId, int limit) {
    return StoreErrors::wrap({}, [afterId, limit] {
        return paymentRows(QStringLiteral("WHERE isSynced = 0 AND id > ? ORDER BY id LIMIT ?"),
                           {SqlRows::id(afterId), limit});
    });
}

QList<SupplierCreditNote> LocalSupplierLedgerService::getUnsyncedCreditNotesAfter(qint64 afterId, int limit) {
    return StoreErrors::wrap({}, [afterId, limit] {
        return creditNoteRows(QStringLiteral("WHERE isSynced = 0 AND id > ? ORDER BY id LIMIT ?"),
                              {SqlRows::id(afterId), limit});
    });
}

QList<SupplierReturn> LocalSupplierLedgerService::getUnsyncedReturnsAfter(qint64 afterId, int limit) {
    return StoreErrors::wrap({}, [afterId, limit] {
        // The page as a subquery: the returns' lines are read by the same condition.
        return returnRows(QStringLiteral("WHERE id IN (SELECT id FROM supplier_returns WHERE isSynced = 0 AND "
                                         "id > ? ORDER BY id LIMIT ?)"),
                          QStringLiteral("id"), {SqlRows::id(afterId), limit});
    });
}

std::optional<SupplierPayment> LocalSupplierLedgerService::getPaymentById(qint64 id) {
    return StoreErrors::wrap({}, [id]() -> std::optional<SupplierPayment> {
        const QList<SupplierPayment> rows = paymentRows(QStringLiteral("WHERE id = ?"), {SqlRows::id(id)});
        return rows.isEmpty() ? std::nullopt : std::optional<SupplierPayment>(rows.first());
    });
}

std::optional<SupplierCreditNote> LocalSupplierLedgerService::getCreditNoteById(qint64 id) {
    return StoreErrors::wrap({}, [id]() -> std::optional<SupplierCreditNote> {
        const QList<SupplierCreditNote> rows = creditNoteRows(QStringLiteral("WHERE id = ?"), {SqlRows::id(id)});
        return rows.isEmpty() ? std::nullopt : std::optional<SupplierCreditNote>(rows.first());
    });
}

std::optional<SupplierReturn> LocalSupplierLedgerService::getReturnById(qint64 id) {
    return StoreErrors::wrap({}, [id]() -> std::optional<SupplierReturn> {
        const QList<SupplierReturn> rows =
            returnRows(QStringLiteral("WHERE id = ?"), QStringLiteral("id"), {SqlRows::id(id)});
        return rows.isEmpty() ? std::nullopt : std::optional<SupplierReturn>(rows.first());
    });
}

LocalSupplierLedgerService::Linked LocalSupplierLedgerService::linked(LinkedTable table, qint64 id) {
    // The table name becomes part of the SQL text, so it is picked from these fixed names and
    // never comes from the caller as text.
    QString name = QStringLiteral("suppliers");
    switch (table) {
    case LinkedTable::bills:
        name = QStringLiteral("purchases");
        break;
    case LinkedTable::returns:
        name = QStringLiteral("supplier_returns");
        break;
    case LinkedTable::suppliers:
        break;
    }
    return StoreErrors::wrap({}, [&name, id] {
        Linked found;
        const std::optional<RowMap> row = SqlRows::queryOne(
            DatabaseService::db(), QStringLiteral("SELECT isSynced, serverId FROM %1 WHERE id = ?").arg(name),
            {SqlRows::id(id)});
        // Without a row the result keeps the defaults of Linked, so a missing row can be told from
        // one that is here but unsent.
        if (row) {
            found.here = true;
            found.synced = row->value(QStringLiteral("isSynced")).toInt() == 1;
            const QVariant serverId = row->value(QStringLiteral("serverId"));
            // Checked apart from the sync mark, since a NULL would otherwise read as server id 0.
            if (!serverId.isNull()) {
                found.serverId = serverId.toLongLong();
            }
        }
        return found;
    });
}

void LocalSupplierLedgerService::markSynced(LedgerTable table, qint64 id, std::optional<qint64> serverId) {
    StoreErrors::wrap({}, [table, id, serverId] { tableOf(table).markSynced(id, serverId); });
}

QHash<qint64, qint64> LocalSupplierLedgerService::returnServerIdsByLocalId() {
    return StoreErrors::wrap({}, [] {
        QHash<qint64, qint64> ids;
        // Returns without a server id are left out, so a lookup that finds nothing means that none
        // is known.
        for (const RowMap& row : SqlRows::query(
                 DatabaseService::db(),
                 QStringLiteral("SELECT id, serverId FROM supplier_returns WHERE serverId IS NOT NULL"))) {
            ids.insert(row.value(QStringLiteral("id")).toLongLong(),
                       row.value(QStringLiteral("serverId")).toLongLong());
        }
        return ids;
    });
}

QString LocalSupplierLedgerService::referencePrefix(LedgerTable table) {
    switch (table) {
    case LedgerTable::creditNotes:
        return QStringLiteral("CN-");
    case LedgerTable::returns:
        return QStringLiteral("SR-");
    case LedgerTable::payments:
        break;
    }
    return QStringLiteral("SP-");
}

QString LocalSupplierLedgerService::nextReference(LedgerTable table, qint64 millisecondsSinceEpoch) {
    constexpr qint64 numbers = 1000000;
    const QString prefix = referencePrefix(table);
    // A table name cannot be bound as a parameter, so it goes through SqlRows::identifier, while
    // the reference itself is bound.
    const QString sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE reference = ?)")
                            .arg(SqlRows::identifier(tableOf(table).name()));
    return StoreErrors::wrap({}, [&] {
        SQLite::Database& db = DatabaseService::db();
        // The last six digits of the time are the starting point: 1700000123456 gives 123456,
        // hence SP-123456 for a payment. The remainder of a negative number is negative in C++, so
        // the second step lifts it into range: -1 becomes 999999.
        qint64 number = ((millisecondsSinceEpoch % numbers) + numbers) % numbers;
        for (qint64 tried = 0; tried < numbers; ++tried) {
            // Padded with zeros to six digits, so 42 becomes 000042.
            const QString reference = prefix + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
            // EXISTS gives 0 when no row of this table has the reference. The number is only found
            // free, not reserved: until a row with it is stored, the same time yields the same
            // reference again.
            if (SqlRows::scalar(db, sql, {reference}) == 0) {
                return reference;
            }
            // Tries the next number and goes from 999999 back to 0, so the loop visits each of the
            // million numbers once before giving up.
            number = (number + 1) % numbers;
        }
        throw AppError(QStringLiteral("Every %1 number is taken").arg(prefix));
    });
}

int PendingLedger::rowCount() const {
    qsizetype rows = 0;
    for (const Group& group : groups) {
        // A return counts as one row, however many lines it has.
        rows += group.payments.size() + group.creditNotes.size() + group.returns.size();
    }
    return static_cast<int>(rows);
}

PendingLedger LocalSupplierLedgerService::pendingBySupplier() {
    return StoreErrors::wrap({}, [this] {
        SQLite::Database& db = DatabaseService::db();
        PendingLedger pending;
        // Holds positions in pending.groups and not pointers, because appending a group can move
        // the others in memory.
        QHash<qint64, qsizetype> groupOf;
        // Finds the supplier's group or starts an empty one. The reference it returns holds only
        // until the next group is appended, so each caller below uses it at once.
        const auto groupFor = [&pending, &groupOf](qint64 supplierId) -> PendingLedger::Group& {
            auto found = groupOf.constFind(supplierId);
            if (found == groupOf.cend()) {
                found = groupOf.insert(supplierId, pending.groups.size());
                pending.groups.append(PendingLedger::Group{supplierId, std::nullopt, {}, {}, {}});
            }
            return pending.groups[found.value()];
        };
        // Groups stand in the order in which their supplier first appears, payments before credit
        // notes before returns. Payments for suppliers 7, 3 and 7 make two groups, 7 with two
        // payments and then 3 with one.
        for (SupplierPayment& payment : getUnsyncedPayments()) {
            groupFor(payment.supplierId).payments.append(std::move(payment));
        }
        for (SupplierCreditNote& note : getUnsyncedCreditNotes()) {
            groupFor(note.supplierId).creditNotes.append(std::move(note));
        }
        for (SupplierReturn& back : getUnsyncedReturns()) {
            groupFor(back.supplierId).returns.append(std::move(back));
        }
        // With nothing unsent, the lookups below have nothing to find and are skipped.
        if (pending.groups.isEmpty()) {
            return pending;
        }
        // These lookups repeat the isSynced = 0 condition of the three lists above, so a change to
        // what counts as unsent has to be made in both places.
        const QHash<qint64, qint64> suppliers = ledgerIdPairs(
            db, QStringLiteral("SELECT id, serverId FROM suppliers WHERE serverId IS NOT NULL AND id IN (SELECT "
                               "supplierId FROM supplier_payments WHERE isSynced = 0 UNION SELECT supplierId FROM "
                               "supplier_credit_notes WHERE isSynced = 0 UNION SELECT supplierId FROM "
                               "supplier_returns WHERE isSynced = 0)"));
        for (PendingLedger::Group& group : pending.groups) {
            const auto serverId = suppliers.constFind(group.supplierId);
            // A supplier without a server id keeps nullopt in its group, so the sender can see
            // that it is not known to the server yet.
            if (serverId != suppliers.cend()) {
                group.supplierServerId = serverId.value();
            }
        }
        for (const RowMap& row : SqlRows::query(
                 db, QStringLiteral("SELECT id, serverId FROM purchases WHERE id IN (SELECT purchaseId FROM "
                                    "supplier_payments WHERE isSynced = 0 UNION SELECT purchaseId FROM "
                                    "supplier_returns WHERE isSynced = 0)"))) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            // Each bill found goes into billsHere, but only one with a server id goes into
            // billServerIds. This keeps three cases apart: a bill that is gone, one that is here
            // without a server id, and one that has it.
            pending.billsHere.insert(id);
            const QVariant serverId = row.value(QStringLiteral("serverId"));
            if (!serverId.isNull()) {
                pending.billServerIds.insert(id, serverId.toLongLong());
            }
        }
        // Covers the products on the lines of unsent returns; one that is absent from the map has
        // no server id or no longer exists.
        pending.productServerIds = ledgerIdPairs(
            db, QStringLiteral("SELECT id, serverId FROM products WHERE serverId IS NOT NULL AND id IN (SELECT "
                               "i.productId FROM supplier_return_items i JOIN supplier_returns r ON r.id = "
                               "i.returnId WHERE r.isSynced = 0)"));
        // Looks up the returns behind unsent credit notes, but only those already synced. A note
        // whose return is still unsent finds no entry in returnsSent, which tells it apart from a
        // return that was sent without a server id being stored.
        for (const RowMap& row : SqlRows::query(
                 db, QStringLiteral("SELECT id, serverId FROM supplier_returns WHERE isSynced = 1 AND id IN "
                                    "(SELECT returnId FROM supplier_credit_notes WHERE isSynced = 0)"))) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            pending.returnsSent.insert(id);
            const QVariant serverId = row.value(QStringLiteral("serverId"));
            if (!serverId.isNull()) {
                pending.returnServerIds.insert(id, serverId.toLongLong());
            }
        }
        return pending;
    });
}

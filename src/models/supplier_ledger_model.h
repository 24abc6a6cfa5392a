#pragma once

#include "core/values/money.h"
#include "models/purchase.h"
#include "models/supplier_credit_note.h"
#include "models/supplier_payment.h"
#include "models/supplier_return.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The kind of one line of a supplier's statement, in the order the statement collects them.
enum class LedgerEntryKind { purchase, payment, creditNote, returned };

// One line of a supplier's statement, made from a stored record and never stored itself. Its amount
// is what the line adds to the net balance (positive raises what the shop owes): a bill its total,
// a payment minus its amount, an Open credit note minus its amount, anything else 0. The amounts of
// all lines add up to SupplierBalance::netAmount().
struct LedgerEntry {
    LedgerEntryKind kind = LedgerEntryKind::purchase;
    QDateTime date;
    QString title;
    QString detail;
    Money amount;
};

// One row of the statement as the ledger screen shows it: a line and the balance just after it.
struct LedgerStatementRow {
    LedgerEntry entry;
    Money balance;
};

namespace SupplierLedgerHistory {
// The statement of the held lists, newest first by date. Lines of equal date keep the order in which
// they were collected: bills, then payments, credit notes and returns, each list in its own order.
// The texts are English and not translated; amounts in them have two decimals and no grouping.
QList<LedgerEntry> build(const QList<Purchase>& purchases, const QList<SupplierPayment>& payments,
                         const QList<SupplierCreditNote>& creditNotes, const QList<SupplierReturn>& returns);

// The statement in the order things happened, oldest first by day, each row with the running balance
// after its line; the last row's balance is the net balance. Lines of one day stand as a day's
// business goes: bills, then payments, credit notes and returns (a bill paid on delivery shows the
// bill, then its payment), each kind oldest first. newestFirst is what build() gives.
QList<LedgerStatementRow> statement(const QList<LedgerEntry>& newestFirst, Money net);

// "Credit note", "Refund" or "Replacement".
QString settlementWord(ReturnSettlement settlement);
} // namespace SupplierLedgerHistory

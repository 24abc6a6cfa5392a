#include "models/supplier_ledger_model.h"

#include "core/values/iso_date_time.h"

#include <algorithm>

namespace {
QString titleWithReference(const QString& title, const std::optional<QString>& reference) {
    if (!reference || reference->isEmpty()) {
        return title;
    }
    return title + QLatin1Char(' ') + *reference;
}
} // namespace

QString SupplierLedgerHistory::settlementWord(ReturnSettlement settlement) {
    switch (settlement) {
    case ReturnSettlement::refund:
        return QStringLiteral("Refund");
    case ReturnSettlement::replacement:
        return QStringLiteral("Replacement");
    case ReturnSettlement::creditNote:
        break;
    }
    return QStringLiteral("Credit note");
}

QList<LedgerEntry> SupplierLedgerHistory::build(const QList<Purchase>& purchases,
                                                const QList<SupplierPayment>& payments,
                                                const QList<SupplierCreditNote>& creditNotes,
                                                const QList<SupplierReturn>& returns) {
    QList<LedgerEntry> lines;
    lines.reserve(purchases.size() + payments.size() + creditNotes.size() + returns.size());
    for (const Purchase& bill : purchases) {
        lines.append({LedgerEntryKind::purchase, IsoDateTime::parse(bill.purchaseDate).value_or(QDateTime()),
                      QStringLiteral("Purchase ") + bill.reference,
                      QStringLiteral("Total ") + bill.totalAmount.toString() + QStringLiteral(" · Paid ") +
                          bill.paidAmount.toString(),
                      bill.totalAmount});
    }
    for (const SupplierPayment& payment : payments) {
        lines.append({LedgerEntryKind::payment, payment.paymentDate,
                      titleWithReference(QStringLiteral("Payment"), payment.reference), payment.method,
                      -payment.amount});
    }
    for (const SupplierCreditNote& note : creditNotes) {
        const bool open = note.status == QLatin1String("Open");
        lines.append(
            {LedgerEntryKind::creditNote, note.noteDate,
             titleWithReference(QStringLiteral("Credit note"), note.reference),
             (note.reason.value_or(QString()) + QStringLiteral(" (") + note.status + QLatin1Char(')'))
                 .trimmed(),
             open ? -note.amount : Money()});
    }
    for (const SupplierReturn& back : returns) {
        lines.append({LedgerEntryKind::returned, back.returnDate,
                      titleWithReference(QStringLiteral("Return"), back.reference),
                      QString::number(back.items.size()) + QStringLiteral(" item(s) · ") +
                          settlementWord(back.settlement) + QStringLiteral(" · ") +
                          back.totalAmount.toString(),
                      Money()});
    }
    // Stable, so that lines of one date keep the order they were collected in, however many there are.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LedgerEntry& a, const LedgerEntry& b) { return a.date > b.date; });
    return lines;
}

QList<LedgerStatementRow> SupplierLedgerHistory::statement(const QList<LedgerEntry>& newestFirst, Money net) {
    // Reversed, each kind's lines of one day stand oldest first; the stable sort then puts the days in
    // order and the kinds of one day in theirs, and keeps that. Days, not times: a payment is dated by
    // its day alone, and comes after the bill it pays that day whatever the bill's time.
    QList<LedgerStatementRow> rows;
    rows.reserve(newestFirst.size());
    for (auto line = newestFirst.crbegin(); line != newestFirst.crend(); ++line) {
        rows.append({*line, Money()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const LedgerStatementRow& a, const LedgerStatementRow& b) {
        const QDate dayA = a.entry.date.date();
        const QDate dayB = b.entry.date.date();
        if (dayA != dayB) {
            return dayA < dayB;
        }
        return a.entry.kind < b.entry.kind;
    });
    // The balance before the first line, so that the last row comes to the net balance.
    Money running = net;
    for (const LedgerStatementRow& row : rows) {
        running -= row.entry.amount;
    }
    for (LedgerStatementRow& row : rows) {
        running += row.entry.amount;
        row.balance = running;
    }
    return rows;
}

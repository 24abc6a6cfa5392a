#pragma once

#include <QList>
#include <QObject>
#include <functional>

class StockChangePushes;
class SyncedListBase;

// The pushes of the supplier ledger's three tables, each the push-only half of a synchronised list
// (one runner, unsent rows read a page at a time, a row marked sent only on the server's answer, each
// create under its row's key). A row goes under its supplier's server id and names bills, products
// and returns by theirs: a row whose supplier or bill the server does not know yet waits for it, a
// return whose line names a product stored here without a server id waits for it as a bill does (the
// returns' push first sends the unsent products, as the bills' push does; a product deleted here since
// goes as null), and a credit note raised by a return waits until that return reached the server. The
// server's answer marks the row sent, with the id it gives (these rows are never edited afterwards, so
// an answer without an id still marks it).
namespace SupplierLedgerPushes {

// Told of the supplier of each row marked sent.
using SentHook = std::function<void(qint64 supplierId)>;

// The payments', returns' and credit notes' pushes, in the order a run sends them (a credit note after
// the return that raised it), children of the parent. stockPushes: how the products a waiting return
// names are sent first (the holder's, read when a push runs).
QList<SyncedListBase*> make(QObject* parent, SentHook sent, const StockChangePushes* stockPushes);

} // namespace SupplierLedgerPushes

#pragma once

#include <QObject>

// The supplier ledger's state holder, as far as the shell needs it: it starts with nothing loaded.
// The supplier ledger builds the rest of it.
class SupplierLedgerProvider : public QObject {
    Q_OBJECT
public:
    explicit SupplierLedgerProvider(QObject* parent = nullptr);

signals:
    void changed();
};

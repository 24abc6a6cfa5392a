#pragma once

#include <QObject>

// The cash movements' state holder, as far as the shell needs it: it starts with nothing loaded.
// The till builds the rest of it.
class CashTransactionProvider : public QObject {
    Q_OBJECT
public:
    explicit CashTransactionProvider(QObject* parent = nullptr);

signals:
    void changed();
};

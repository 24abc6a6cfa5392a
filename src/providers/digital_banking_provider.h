#pragma once

#include <QObject>

// The digital accounts' state holder, as far as the shell needs it: it starts with nothing loaded.
// The finance module builds the rest of it.
class DigitalBankingProvider : public QObject {
    Q_OBJECT
public:
    explicit DigitalBankingProvider(QObject* parent = nullptr);

signals:
    void changed();
};

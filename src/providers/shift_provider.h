#pragma once

#include <QObject>

// The cash-register shifts' state holder, as far as the shell needs it: no current shift and a
// summary of zeros. The till builds the rest of it.
class ShiftProvider : public QObject {
    Q_OBJECT
public:
    explicit ShiftProvider(QObject* parent = nullptr);

    double totalSales() const { return _totalSales; }
    double cashSales() const { return _cashSales; }
    int totalOrders() const { return _totalOrders; }

signals:
    void changed();

private:
    double _totalSales = 0.0;
    double _cashSales = 0.0;
    int _totalOrders = 0;
};

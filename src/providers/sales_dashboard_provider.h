#pragma once

#include <QObject>

// The sales dashboard's state holder, as far as the shell needs it: every figure 0 until loaded.
// The dashboards build the rest of it.
class SalesDashboardProvider : public QObject {
    Q_OBJECT
public:
    explicit SalesDashboardProvider(QObject* parent = nullptr);

signals:
    void changed();
};

#pragma once

#include <QObject>

// The home dashboard's state holder, as far as the shell needs it: every figure 0 until loaded.
// The dashboards build the rest of it.
class DashboardProvider : public QObject {
    Q_OBJECT
public:
    explicit DashboardProvider(QObject* parent = nullptr);

signals:
    void changed();
};

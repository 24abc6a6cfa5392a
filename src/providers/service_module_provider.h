#pragma once

#include <QObject>

// The SIMs' and packages' state holder, as far as the shell needs it: it starts with nothing loaded.
// The finance module builds the rest of it.
class ServiceModuleProvider : public QObject {
    Q_OBJECT
public:
    explicit ServiceModuleProvider(QObject* parent = nullptr);

signals:
    void changed();
};

#pragma once

#include <QObject>

// Given to a PIN pad by its owner; asking it to clear empties the pad.
class PinPadController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void clear() { emit clearRequested(); }

signals:
    void clearRequested();
};

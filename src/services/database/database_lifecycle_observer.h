#pragma once

#include <QObject>

// Closes the database when the application ends. Start-up creates one and keeps it for the
// application's life.
class DatabaseLifecycleObserver : public QObject {
    Q_OBJECT
public:
    explicit DatabaseLifecycleObserver(QObject* parent = nullptr);
};

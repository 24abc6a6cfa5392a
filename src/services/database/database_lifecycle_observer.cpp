/*
 * Closes the database when Qt announces that the application is about to quit, so the
 * QCoreApplication must exist before the observer is constructed.
 */
#include "services/database/database_lifecycle_observer.h"

#include "core/shell/app_error.h"
#include "services/database/database_service.h"

#include <QCoreApplication>
#include <QDebug>

DatabaseLifecycleObserver::DatabaseLifecycleObserver(QObject* parent)
    : QObject(parent) {
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [] {
        try {
            DatabaseService::instance().closeDatabase();
        } catch (const std::exception& error) {
            // Logged rather than rethrown, because an exception must not leave a slot into Qt's
            // event code.
            qWarning().noquote() << "Closing the database failed: " + AppError::messageOf(error);
        }
    });
}

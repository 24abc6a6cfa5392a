#include "core/app_config.h"
#include "core/app_error.h"
#include "desktop_screens/placeholder_screen.h"
#include "services/database/database_lifecycle_observer.h"
#include "services/database/database_service.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vazurir"));
    QApplication::setApplicationName(QStringLiteral("vazurir"));
    QApplication::setApplicationVersion(QStringLiteral(VAZURIR_VERSION));

    try {
        AppConfig::instance().load();
        DatabaseService::instance().database();
    } catch (const std::exception& error) {
        const QString message = AppError::messageOf(error);
        qCritical().noquote() << "❌ " + message;
        QMessageBox::critical(nullptr, QStringLiteral("Vazurir"), message);
        return 1;
    }
    new DatabaseLifecycleObserver(&app);
    qInfo().noquote() << "✅ Account server: " + AppConfig::instance().serverUrl();

    PlaceholderScreen window(QStringLiteral("Vazurir"));
    window.setMinimumSize(800, 600);
    window.showMaximized();
    return QApplication::exec();
}

#include "core/security/private_files.h"
#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
#include "core/shell/app_version.h"
#include "core/shell/detached_task.h"
#include "services/csv_import_service.h"
#include "core/values/iso_date_time.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/dialog_file_picker.h"
#include "core/widgets/wheel_guard.h"
#include "desktop_screens/my_app.h"
#include "providers/settings_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_lifecycle_observer.h"
#include "services/database/database_service.h"
#include "services/database/order_lines_table.h"
#include "services/local_user_service.h"

#include <QApplication>
#include <QCoroTask>
#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

int main(int argc, char* argv[]) {
    IsoDateTime::keepLocalZoneLoaded();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vazurir"));
    QApplication::setApplicationName(QStringLiteral("vazurir"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(MyApp::title));
    QApplication::setApplicationVersion(AppVersion::text());

    // The program's own folders are the user's alone, an earlier build's too, before anything is
    // written to them.
    QStringList unprotected;
    for (const QString& file : {AppConfig::configFilePath(), DatabaseService::defaultDatabasePath()}) {
        if (const std::optional<QString> problem =
                PrivateFiles::keepFolderPrivate(QFileInfo(file).absolutePath())) {
            unprotected.append(*problem);
        }
    }
    if (!unprotected.isEmpty()) {
        const QString message =
            QStringLiteral("Other users of this computer may be able to read the shop's data: %1.")
                .arg(unprotected.join(QStringLiteral("; ")));
        qWarning().noquote() << message;
        QMessageBox::warning(nullptr, QStringLiteral("Vazurir"), message);
    }
    try {
        AppConfig::instance().load();
        // A database that cannot be opened stops the program here, with the reason, rather than
        // failing screen by screen.
        DatabaseService::instance().database();
    } catch (const std::exception& error) {
        const QString message = AppError::messageOf(error);
        qCritical().noquote() << message;
        QMessageBox::critical(nullptr, QStringLiteral("Vazurir"), message);
        return 1;
    }
    new DatabaseLifecycleObserver(&app);
    qInfo().noquote() << "Account server: " + AppConfig::instance().serverUrl();
    AppTheme::apply(app);
    WheelGuard::install(app);
    CsvImportService::instance().setFilePicker(std::make_shared<DialogFilePicker>());

    SettingsProvider settings;
    const QVariant userId = Preferences::instance().value(QString::fromLatin1(UserProvider::currentUserKey));
    if (!userId.isValid() || userId.toString().isEmpty()) {
        qInfo().noquote() << "No user → skipping settings init";
    } else {
        qInfo().noquote() << "User found (" + userId.toString() + ") → initializing settings";
        settings.init();
        QCoro::waitFor(settings.loadSettings());
    }

    MyApp root(&settings);
    // Centred first, then maximised and focused once the window exists.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        root.resize(std::min(1440, area.width()), std::min(1024, area.height()));
        root.move(area.center() - root.rect().center());
    }
    root.show();
    QTimer::singleShot(0, &root, [&root] {
        if (root.isMinimized()) {
            root.showNormal();
        }
        root.showMaximized();
        root.raise();
        root.activateWindow();
    });
    root.start();
    // The reports' order lines and the index of the orders' figures, for a file of an earlier build:
    // made off the interface thread from the start, not when the first report opens.
    DetachedTask::start(OrderLinesTable::ensure(), QStringLiteral("Reports"));
    // Once for the database: the pulled accounts still holding the initial password that earlier
    // builds gave them lose it (its hashes are checked off the interface thread); until then the
    // offline sign-in refuses that password to them.
    DetachedTask::start(LocalUserService::instance().clearFormerInitialPasswords(),
                        QStringLiteral("Initial password clean-up"));
    return QApplication::exec();
}

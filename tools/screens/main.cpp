// Opens every named route at 1440 x 1024 (or the size given) on the offscreen platform and writes one
// PNG per route and language:
//   screens --out DIR [--db FILE] [--role owner|admin|staff] [--lang en|ur] [--size WIDTHxHEIGHT]
// The window keeps that size whatever a page asks for, as the program's window does on a screen of
// that size: a page that needs more room shows it (parts that cover others, or cut off).
// The database given is copied first, so it is never changed; without one, a small synthetic shop is
// made. A user of the chosen role is created in the copy and signed in locally (no server needed).
// The settings route shows the full settings page (a POS PIN is added to the copy when it has none);
// "settings-wizard.png" shows the first-setup wizard of a shop without settings; the add and edit
// forms that open as dialogs have a picture each (form_dialog_shots.h); the two
// "-whole.png" pictures show each face's scrolling content at its whole height.
#include "core/localization/app_font.h"
#include "core/localization/app_language.h"
#include "core/security/memory_secure_store.h"
#include "core/security/password_hasher.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "core/shell/app_routes.h"
#include "core/shell/app_version.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "dataset_builder.h"
#include "form_dialog_shots.h"
#include "desktop_screens/app_screens.h"
#include "desktop_screens/auth_screens/auth_timings.h"
#include "desktop_screens/auth_screens/pin_lock_screen.h"
#include "desktop_screens/auth_screens/sign_in_holders.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_ledger_screen.h"
#include "desktop_screens/dashboard_screen/users/edit_user_dialog.h"
#include "desktop_screens/my_app.h"
#include "models/user.h"
#include "models/user_permission.h"
#include "providers/app_providers.h"
#include "providers/attendance_provider.h"
#include "providers/locale_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/reports_provider.h"
#include "providers/settings_provider.h"
#include "providers/user_provider.h"
#include "sample_attendance_gateway.h"
#include "services/database/database_service.h"
#include "services/local_permission_service.h"
#include "services/local_settings_service.h"
#include "services/local_supplier_service.h"
#include "services/local_user_service.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>
#include <SQLiteCpp/Database.h>
#include <cstdio>

namespace {

void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
}

// The product lists of the till and the catalogue, and the reports, are read on the database
// reader's thread: waited for (a few seconds at most), so that a picture shows the list rather than
// its spinner.
void settleProductLists(AppProviders& providers) {
    QElapsedTimer timer;
    timer.start();
    while (
        (providers.pos().isLoading() || providers.product().isLoading() || providers.reports().isLoading()) &&
        timer.elapsed() < 10000) {
        settle(20);
    }
}

// "1366x768" as a size; an invalid size for anything else or for a window smaller than the program's.
QSize windowSizeOf(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    bool wide = false;
    bool high = false;
    const QSize size = parts.size() == 2 ? QSize(parts.at(0).toInt(&wide), parts.at(1).toInt(&high)) : QSize();
    if (!wide || !high || size.width() < MyApp::minimumWidth || size.height() < MyApp::minimumHeight) {
        return {};
    }
    return size;
}

QString fileNameOf(const QString& route) {
    if (route == AppRoutes::login) {
        return QStringLiteral("login");
    }
    QString name = route;
    name.remove(QLatin1Char('/'));
    return name;
}

// The signed-in user of the pictures: an owner, or a sub-user of the dataset's owner who may view
// every module.
qint64 createUser(const QString& role) {
    User user;
    user.name =
        role == QLatin1String("owner") ? QStringLiteral("Ayesha Rahman") : QStringLiteral("Bilal Ahmed");
    user.email = QStringLiteral("screens.%1@vazurir.test").arg(role);
    user.username = QStringLiteral("screens_%1").arg(role);
    user.password = QStringLiteral("screens-only");
    user.role = role;
    if (role != QLatin1String("owner")) {
        for (const User& existing : LocalUserService::instance().getAllUsers()) {
            if (existing.isOwner() && existing.id) {
                user.parentId = existing.id;
                break;
            }
        }
        user.parentId = user.parentId.value_or(1);
    }
    const qint64 id = QCoro::waitFor(LocalUserService::instance().registerUser(user));
    if (role != QLatin1String("owner")) {
        QList<UserPermission> rights;
        const QStringList modules{
            QStringLiteral("dashboard"), QStringLiteral("products"),      QStringLiteral("category"),
            QStringLiteral("barcode"),   QStringLiteral("low_stocks"),    QStringLiteral("purchases"),
            QStringLiteral("sales"),     QStringLiteral("customers"),     QStringLiteral("suppliers"),
            QStringLiteral("employees"), QStringLiteral("cash_register"), QStringLiteral("reports"),
            QStringLiteral("users"),     QStringLiteral("settings")};
        for (const QString& module : modules) {
            UserPermission right;
            right.ownerId = *user.parentId;
            right.subUserId = id;
            right.module = module;
            right.canView = role == QLatin1String("admin") || module != QLatin1String("users");
            rights.append(right);
        }
        LocalPermissionService::instance().deletePermissionsBySubUser(id);
        LocalPermissionService::instance().addPermissionsBulk(rights);
    }
    return id;
}

bool shoot(MyApp& root, const QString& path) {
    const bool saved = root.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// A long page's scrolling content at its whole height, beside the picture of the window.
bool shootWhole(MyApp& root, const QString& path) {
    auto* content = root.navigator().currentPage()->findChild<QWidget*>(QStringLiteral("managementBody"));
    const bool saved = content != nullptr && content->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vazurir"));
    QApplication::setApplicationName(QStringLiteral("vazurir-screens"));
    QApplication::setApplicationVersion(AppVersion::text());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a PNG of every named route."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                       QStringLiteral("dir"));
    const QCommandLineOption dbOption(
        QStringLiteral("db"), QStringLiteral("Database to show (copied first)."), QStringLiteral("file"));
    const QCommandLineOption roleOption(QStringLiteral("role"), QStringLiteral("owner, admin or staff."),
                                        QStringLiteral("role"), QStringLiteral("owner"));
    const QCommandLineOption langOption(
        QStringLiteral("lang"), QStringLiteral("en or ur; both when not given."), QStringLiteral("lang"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Window size, such as 1366x768; 1440x1024 when not given."),
                                        QStringLiteral("size"), QStringLiteral("1440x1024"));
    parser.addOptions({outOption, dbOption, roleOption, langOption, sizeOption});
    parser.process(app);
    const QSize window = windowSizeOf(parser.value(sizeOption));
    if (!window.isValid()) {
        std::fprintf(stderr, "screens: --size is WIDTHxHEIGHT, at least %dx%d\n", MyApp::minimumWidth,
                     MyApp::minimumHeight);
        return 2;
    }

    const QString role = parser.value(roleOption);
    if (!parser.isSet(outOption) || !QStringList{"owner", "admin", "staff"}.contains(role)) {
        std::fprintf(stderr, "screens: --out DIR is required; --role is owner, admin or staff\n");
        return 2;
    }
    QStringList languages{QStringLiteral("en"), QStringLiteral("ur")};
    if (parser.isSet(langOption)) {
        if (!languages.contains(parser.value(langOption))) {
            std::fprintf(stderr, "screens: --lang is en or ur\n");
            return 2;
        }
        languages = {parser.value(langOption)};
    }

    QTemporaryDir work;
    PasswordHasher::useLowestCostForTests();
    SecureStore::setInstance(std::make_unique<MemorySecureStore>());
    Preferences::instance().useFile(work.filePath(QStringLiteral("preferences.ini")));
    const QString database = work.filePath(QStringLiteral("vazurir.db"));
    if (parser.isSet(dbOption)) {
        if (!QFile::copy(parser.value(dbOption), database)) {
            std::fprintf(stderr, "screens: cannot read %s\n", qPrintable(parser.value(dbOption)));
            return 1;
        }
    }
    DatabaseService::instance().setDatabasePath(database);
    // Nothing is sent: requests go to a closed port on this computer.
    AppConfig::instance().setServerUrl(QStringLiteral("http://127.0.0.1:9"));
    if (!parser.isSet(dbOption)) {
        DatasetBuilder::Size size;
        size.products = 200;
        size.orders = 500;
        size.customers = 60;
        size.employees = 10;
        size.purchases = 60;
        DatasetBuilder(DatabaseService::instance().database()).build(size);
    }
    const qint64 userId = createUser(role);
    // The settings route shows the full page: the shop's required settings, a POS PIN among them.
    LocalSettingsService::instance().init();
    Settings required = LocalSettingsService::instance().getSettings().value_or(Settings());
    if (!required.posPin || required.posPin->isEmpty()) {
        required.posPin = QStringLiteral("1234");
        LocalSettingsService::instance().saveSecurity(required);
    }
    Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), userId);

    AppTheme::apply(app);
    // The pictures are of the screens, not of the splash's decision.
    AuthTimings::splashWait = std::chrono::hours(1);

    const QString out = parser.value(outOption);
    bool allSaved = true;
    for (const QString& language : languages) {
        QDir().mkpath(out + QLatin1Char('/') + language);
        Preferences::instance().setValue(QString::fromLatin1(LocaleProvider::preferenceKey), language);
        SettingsProvider settings;
        settings.init();
        QCoro::waitFor(settings.loadSettings());
        settings.setFinanceEnabled(true);
        MyApp root(&settings);
        root.resize(window);
        root.show();
        if (root.size() != window) {
            std::fprintf(stderr, "screens: the window is %dx%d, not the size asked for\n", root.width(),
                         root.height());
            return 1;
        }
        QCoro::waitFor(root.providers().user().restoreLocalSessionForPin());
        // Attendance lives on the server: the pictures show a made-up week instead.
        root.providers().attendance().setGateway(
            std::make_unique<SampleAttendanceGateway>(QDate::currentDate()));
        settle(100);

        QStringList routes{AppRoutes::splash};
        for (const AppRoute& route : AppRoutes::table()) {
            routes << route.name;
        }
        const QHash<QString, ScreenFactory> factories = AppScreens::getRoutes(root.providers());
        for (const QString& route : routes) {
            AppNotifier::reset();
            // Only the attendance screen needs a token (its requests go to the made-up week).
            if (route == AppRoutes::attendance) {
                QCoro::waitFor(TokenStore::setToken(QStringLiteral("screens-only")));
            }
            AppNavigator& navigator = root.navigator();
            QWidget* page = navigator.pushNamedAndRemoveAll(route, {{QStringLiteral("forceForm"), true}});
            if (page == nullptr && factories.contains(route)) {
                // Refused for this role: the picture still shows the screen.
                navigator.pushAndRemoveAll(factories.value(route)(&navigator));
            }
            settle(route == AppRoutes::splash ? 1700 : 250);
            settleProductLists(root.providers());
            allSaved &= shoot(root, QStringLiteral("%1/%2/%3.png").arg(out, language, fileNameOf(route)));
            if (route == AppRoutes::settings) {
                allSaved &= shootWhole(root, QStringLiteral("%1/%2/settings-whole.png").arg(out, language));
            }
            if (route == AppRoutes::attendance) {
                QCoro::waitFor(TokenStore::clear());
            }
        }
        AppNotifier::reset();
        root.navigator().pushAndRemoveAll(
            new PinLockScreen(SignInHolders::of(root.providers()), AppRoutes::dashboard));
        settle(250);
        allSaved &= shoot(root, QStringLiteral("%1/%2/pin-lock.png").arg(out, language));
        // The edit dialog of the first sub-user, over the users screen.
        AppNotifier::reset();
        for (const User& user : LocalUserService::instance().getAllUsers()) {
            if (user.isOwner() || user.id == root.providers().user().currentUser()->id) {
                continue;
            }
            root.navigator().pushNamedAndRemoveAll(AppRoutes::users);
            auto* dialog = new EditUserDialog(
                root.providers().user(), root.providers().userAdministration(), user, [] {}, &root);
            dialog->open();
            settle(250);
            const bool saved = dialog->grab().save(QStringLiteral("%1/%2/edit-user.png").arg(out, language));
            std::printf("%s %s/%s/edit-user.png\n", saved ? "wrote" : "FAILED", qPrintable(out),
                        qPrintable(language));
            allSaved &= saved;
            dialog->close();
            delete dialog;
            break;
        }
        // A supplier's ledger, the page the suppliers screen pushes for one supplier.
        AppNotifier::reset();
        LocalSupplierService::instance().init();
        if (const std::optional<Supplier> supplier = LocalSupplierService::instance().getSupplierById(1)) {
            root.navigator().pushAndRemoveAll(
                new SupplierLedgerScreen(root.providers().supplierLedger(), root.providers().user(),
                                         root.providers().settings(), *supplier));
            settle(250);
            allSaved &= shoot(root, QStringLiteral("%1/%2/supplier-ledger.png").arg(out, language));
        }
        allSaved &= shootFormDialogs(root, QStringLiteral("%1/%2").arg(out, language));
        // The settings page of a new shop: the first-setup wizard.
        AppNotifier::reset();
        const std::optional<Settings> kept = LocalSettingsService::instance().getSettings();
        DatabaseService::instance().database().exec("DELETE FROM settings");
        QCoro::waitFor(settings.loadSettings(true));
        root.navigator().pushNamedAndRemoveAll(AppRoutes::settings);
        settle(400);
        allSaved &= shoot(root, QStringLiteral("%1/%2/settings-wizard.png").arg(out, language));
        allSaved &= shootWhole(root, QStringLiteral("%1/%2/settings-wizard-whole.png").arg(out, language));
        if (kept) {
            LocalSettingsService::instance().insertFullSettings(*kept);
        }
        QCoro::waitFor(settings.loadSettings(true));
    }
    return allSaved ? 0 : 1;
}

#pragma once

#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

class AppNavigator;
class AppProviders;
class MyApp;
class QWidget;
class SettingsProvider;

// The program's root in a 1440 x 1024 window, with the pauses of the sign-in screens shortened, for
// tests that drive whole screens. Create it after the TestEnvironment (and the server fixture).
class ShellFixture {
public:
    ShellFixture();
    ~ShellFixture();

    MyApp& root() const { return *_root; }
    AppNavigator& navigator() const;
    AppProviders& providers() const;
    QWidget* page() const;
    QString routeName() const;

    // Opens a route as the only page, and waits for its start-up (waitForStartUp).
    QWidget* open(const QString& route, const QVariantMap& arguments = {});
    // Opens a route as the only page without waiting: for a test that holds what the start-up
    // needs (the database reader) and lets it go later.
    QWidget* openWithoutWaiting(const QString& route, const QVariantMap& arguments = {});
    // The till's header (stores, settings, the user's shift) and the till's services (SIMs,
    // packages, accounts) finish their start-up, as the cashier sees it; none of their work is then
    // left running when a test ends.
    static void waitForStartUp(QWidget* page);
    // Opens a route whose screen says opened() once its first load finished, and waits for that (ten
    // seconds at most): the screen, or nothing when the route shows another one or never finished.
    template <typename Screen>
    Screen* openLoaded(const QString& route) {
        auto* screen = qobject_cast<Screen*>(open(route));
        if (screen == nullptr) {
            return nullptr;
        }
        QSignalSpy opened(screen, &Screen::opened);
        return opened.wait(10000) ? screen : nullptr;
    }

    // Rows written straight to the local stores.
    static qint64 addUser(const QString& email, const QString& password, const QString& role,
                          std::optional<qint64> parentId = std::nullopt);
    static void grant(qint64 ownerId, qint64 subUserId, const QString& module, bool canView);
    // A permission row with the named actions ("view", "add", "edit", "delete") allowed.
    static void grantActions(qint64 ownerId, qint64 subUserId, const QString& module, const QStringList& actions);
    // Makes the user with this local id the signed-in one, as the PIN-only resume does (signing out
    // whoever was signed in, which forgets the token).
    bool signInAs(qint64 userId);
    // Signs in the shop's owner ("owner@shop.test"), or for any other role a sub-user of the owner
    // ("staff@shop.test") with only the named actions of the module allowed.
    bool signInWithRights(const QString& role, const QString& module, const QStringList& actions);
    // Binds this computer's data to the shop of that owner (the server id), as a sign-in on the server
    // does; without it, a database that holds users or other rows refuses every sign-in.
    static void bindShop(qint64 ownerId);
    // The settings row with this POS PIN (an empty one stores none).
    static void setPin(const QString& pin);

    static QStringList toastMessages();

private:
    std::unique_ptr<SettingsProvider> _settings;
    std::unique_ptr<MyApp> _root;
};

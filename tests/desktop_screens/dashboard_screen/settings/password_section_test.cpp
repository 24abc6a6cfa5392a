/*
 * Changes the password through the settings card and checks the toast, the stored hash, the token
 * and the log after each attempt. One table covers offline and online cases; the network column
 * decides how the server is prepared before the page opens. The order matters: sign in, bend the
 * server's behaviour, note the token, open the page, type, and only then start the log capture and
 * click. Two further tests cover a change with nobody signed in and a refusal shown in Urdu.
 */
#include "core/password_hasher.h"
#include "core/preferences.h"
#include "desktop_screens/dashboard_screen/settings/widgets/password_section.h"
#include "providers/locale_provider.h"
#include "providers/user_provider.h"
#include "services/local_user_service.h"
#include "services/server_side_services/remote_user_service.h"
#include "support/log_capture.h"
#include "support/settings_page_case.h"

#include <QtTest>

// The password card and UserProvider::changePassword, offline and against the development server:
// the checks of the card, the current password checked against the stored hash, the server first when
// online (its fresh token kept), and no password in the log.
class PasswordSectionTest : public QObject, private SettingsPageCase {
    Q_OBJECT

    UserProvider& users() const { return shell->providers().user(); }
    // The signed-in user's stored password hash.
    QString storedHash() const {
        // Reads the row afresh on each call, so it shows what the change has written. The current
        // user, its id and the row are all dereferenced, so it may be called only while someone is
        // signed in.
        return LocalUserService::instance().getUserById(*users().currentUser()->id)->password;
    }

private slots:
    void initTestCase() { installFakes(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    void changePassword_data() {
        QTest::addColumn<QString>("network"); // "offline", "online", "server refuses", "no token in answer"
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("toastType");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("passwordAfter"); // the one the stored hash verifies
        // The enum values are turned into ints so that they fit a plain int column.
        const int success = int(AppNotifType::success);
        const int error = int(AppNotifType::error);
        const int warning = int(AppNotifType::warning);
        const QString updated = QStringLiteral("Password updated successfully");
        QTest::newRow("offline, right current password") << "offline"
                                                         << "secret1"
                                                         << "newpass7"
                                                         << "newpass7" << success << updated << "newpass7";
        // This computer's wording differs from the server's "The current password is incorrect."
        // further down, so the toast shows which side refused.
        QTest::newRow("offline, wrong current password")
            << "offline"
            << "wrong-1"
            << "newpass7"
            << "newpass7" << error << "Exception: Current password is incorrect"
            << "secret1";
        QTest::newRow("online, accepted") << "online"
                                          << "secret1"
                                          << "newpass7"
                                          << "newpass7" << success << updated << "newpass7";
        // The current password typed here is right for the local hash, so only the server has a
        // reason to refuse. The local hash must then keep the old password, or the two would drift
        // apart.
        QTest::newRow("online, the server refuses")
            << "server refuses"
            << "secret1"
            << "newpass7"
            << "newpass7" << error << "Exception: The current password is incorrect."
            << "secret1";
        QTest::newRow("online, an answer without a token") << "no token in answer"
                                                           << "secret1"
                                                           << "newpass7"
                                                           << "newpass7" << success << updated << "newpass7";
        // The new password is trimmed before it is hashed: typed with two blanks on either side,
        // it is stored as "newpass7".
        QTest::newRow("blanks around the new password") << "offline"
                                                        << "secret1"
                                                        << "  newpass7  "
                                                        << "  newpass7  " << success << updated << "newpass7";
        // Nine characters as typed but five once trimmed, so a length check on the raw text would
        // let it through.
        QTest::newRow("under 6 once trimmed")
            << "offline"
            << "secret1"
            << "  abc12  "
            << "  abc12  " << warning << "Password must be at least 6 characters"
            << "secret1";
        // Eight blanks are not an empty field, so the answer is the one about length and not "All
        // fields are required".
        QTest::newRow("blanks only") << "offline"
                                     << "secret1"
                                     << "        "
                                     << "        " << warning << "Password must be at least 6 characters"
                                     << "secret1";
        QTest::newRow("a field left empty") << "offline"
                                            << "secret1"
                                            << "newpass7"
                                            << "" << warning << "All fields are required"
                                            << "secret1";
        QTest::newRow("the two differ") << "offline"
                                        << "secret1"
                                        << "newpass7"
                                        << "newpass8" << warning << "Passwords do not match"
                                        << "secret1";
    }

    void changePassword() {
        QFETCH(QString, network);
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, confirmation);
        QFETCH(int, toastType);
        QFETCH(QString, toast);
        QFETCH(QString, passwordAfter);
        const bool online = network != QLatin1String("offline");
        signInOwner(online);
        if (network == QLatin1String("server refuses")) {
            // The server's account holds another password than this computer's row.
            static int others = 0;
            // The account and token now belong to another user whose password is "other-pw", while
            // the local row still verifies "secret1". The static counter gives each created
            // account its own address, even if this row runs more than once.
            account = server.createAccount(QStringLiteral("other%1@shop.test").arg(++others),
                                           QStringLiteral("other-pw"));
            runTask(TokenStore::setToken(account.token));
        } else if (network == QLatin1String("no token in answer")) {
            DevFault bare;
            // A success without a fresh token: the change has to go through all the same, and the
            // token in use has to stay.
            bare.status = 200;
            bare.body = QByteArrayLiteral("{\"status\": true}");
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/auth/change-password"), bare);
        }
        // Read after the server has been prepared, since one of the branches above replaces the
        // token itself.
        const std::optional<QString> tokenBefore = runTask(TokenStore::getToken());
        storeSettings(completeSettings());
        QVERIFY(openSettings());
        type(QStringLiteral("currentPasswordField"), current);
        type(QStringLiteral("newPasswordField"), fresh);
        type(QStringLiteral("confirmPasswordField"), confirmation);
        LogCapture log;
        AppNotifier::reset();
        click(QStringLiteral("updatePasswordButton"));
        QTRY_VERIFY_WITH_TIMEOUT(lastToast().has_value(), 10000);
        QCOMPARE(int(lastToast()->type), toastType);
        QCOMPARE(lastToast()->message, toast);
        // The toast may appear before the provider has finished, so the hash is read only once it
        // is no longer busy.
        QTRY_VERIFY(!users().isLoading());
        // The hash is checked by verifying a password against it. For the refused rows
        // passwordAfter is the old one, which shows that nothing was written.
        QVERIFY(PasswordHasher::verify(storedHash(), passwordAfter));

        const bool changed = toastType == int(AppNotifType::success);
        // The field is cleared after a success only; after a refusal the text stays, so the user
        // can correct it.
        QCOMPARE(find<QLineEdit>(QStringLiteral("newPasswordField"))->text().isEmpty(), changed);
        const std::optional<QString> tokenAfter = runTask(TokenStore::getToken());
        // Only a server answer that carries a token may replace the stored one. The offline,
        // refused and tokenless rows all have to end with the token they started with.
        if (network == QLatin1String("online")) {
            QVERIFY(tokenAfter.has_value() && tokenAfter != tokenBefore);
            // The server takes the new password too.
            const QVariantMap signIn =
                runTask(RemoteUserService::loginFromServer(accountEmail, passwordAfter));
            QVERIFY(signIn.value(QStringLiteral("success")).toBool());
        } else {
            QCOMPARE(tokenAfter, tokenBefore);
        }
        // Searches for the trimmed forms, since a search with the blanks would miss a password
        // that was logged after trimming. What is empty after trimming, as in the "blanks only"
        // row, gives nothing to search for and is skipped.
        for (const QString& secret : {current.trimmed(), fresh.trimmed(), confirmation.trimmed()}) {
            if (!secret.isEmpty()) {
                QVERIFY2(!log.mentions(secret), qPrintable(secret));
            }
        }
    }

    // Without a signed-in user there is nothing to change.
    void signedOutChangesNothing() {
        // Takes away the remembered user, then calls the provider directly, because the card is of
        // no use without a sign-in. The refusal has to come back as false together with an error
        // text.
        Preferences::instance().remove(QString::fromLatin1(UserProvider::currentUserKey));
        QVERIFY(!runTask(users().changePassword(QStringLiteral("secret1"), QStringLiteral("newpass7"))));
        QCOMPARE(users().errorMessage(),
                 std::optional<QString>(QStringLiteral("Exception: User not logged in")));
    }

    // This computer's refusal is shown in the chosen language; the password stays.
    void refusalInUrdu() {
        signInOwner(false);
        storeSettings(completeSettings());
        // Chosen before the page opens and before the refusal arises, so the toast is made in
        // Urdu.
        shell->providers().locale().setLanguage(AppLanguage::ur);
        QVERIFY(openSettings());
        type(QStringLiteral("currentPasswordField"), QStringLiteral("wrong-1"));
        type(QStringLiteral("newPasswordField"), QStringLiteral("newpass7"));
        type(QStringLiteral("confirmPasswordField"), QStringLiteral("newpass7"));
        AppNotifier::reset();
        click(QStringLiteral("updatePasswordButton"));
        QTRY_VERIFY_WITH_TIMEOUT(lastToast().has_value(), 10000);
        const QString english = QStringLiteral("Exception: Current password is incorrect");
        QCOMPARE(lastToast()->type, AppNotifType::error);
        // The expected text comes from the translation table, so rewording the Urdu does not break
        // the test. A missing entry gives an empty text, which the toast would not match.
        QCOMPARE(lastToast()->message, Lang::urduTable().value(english));
        // Rules out an entry that merely repeats the English sentence.
        QVERIFY(lastToast()->message != english);
        QVERIFY(PasswordHasher::verify(storedHash(), QStringLiteral("secret1")));
        // The language is shared by the whole process, so it is set back for whatever runs next.
        shell->providers().locale().setLanguage(AppLanguage::en);
    }
};

QTEST_MAIN(PasswordSectionTest)
#include "password_section_test.moc"

#include "core/localization/app_language.h"
#include "core/network/api_client.h"
#include "core/network/connectivity_monitor.h"
#include "core/security/token_store.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/sync/sync_status_button.h"
#include "providers/app_providers.h"
#include "providers/purchase_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_status.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_pending_delete_service.h"
#include "services/local_product_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/give_up_accounts.h"
#include "support/held_step.h"
#include "support/purchase_bills.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringListModel>
#include <QtTest>

namespace {
// Rows of the open database: "table WHERE ...".
qint64 storedRows(const QString& tableAndWhere) {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + tableAndWhere);
}

// The header's button alone in a shown window, with room for the questions it opens in it, as the
// program's window has.
SyncStatusButton* shownInWindow(QWidget& window, AppProviders& providers) {
    auto* button =
        new SyncStatusButton(providers.syncStatus(), providers.user(), providers.syncManager(), &window);
    auto* row = new QHBoxLayout(&window);
    row->addWidget(button);
    window.resize(900, 600);
    window.show();
    return button;
}

// Clicks the button and waits for the question about the refused changes it opens (none when it does
// not come).
MessageDialog* giveUpQuestionOf(SyncStatusButton* button, QWidget& window) {
    QTest::mouseClick(button, Qt::LeftButton);
    MessageDialog* question = nullptr;
    const bool came = QTest::qWaitFor([&] {
        question = window.findChild<MessageDialog*>(QStringLiteral("giveUpRefusedDialog"));
        return question != nullptr;
    });
    return came ? question : nullptr;
}

// The texts of the labels of a dialog.
QStringList labelTexts(const QWidget* dialog) {
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}
} // namespace

// The header's sync button shows the manager's state; a tap starts a run; it cannot be tapped while
// one runs.
class SyncStatusButtonTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }
    void cleanup() { Lang::setCurrent(AppLanguage::en); }

    void faces_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QStringList>("waitingForRights"); // products no account here may send
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        const QStringList none;
        QTest::newRow("synced") << int(AppLanguage::en) << 0 << none << "Synced"
                                << "All synced";
        QTest::newRow("three pending") << int(AppLanguage::en) << 3 << none << "Sync (3)"
                                       << "3 change(s) pending — tap to sync";
        QTest::newRow("synced, Urdu") << int(AppLanguage::ur) << 0 << none << Lang::urduTable().value("Synced")
                                      << Lang::urduTable().value("All synced");
        QTest::newRow("pending, Urdu")
            << int(AppLanguage::ur) << 2 << none << Lang::urduTable().value("Sync (%1)").arg(2)
            << Lang::urduTable().value("%1 change(s) pending — tap to sync").arg(2);
        const QString waiting = QStringLiteral("Waiting for an account with the right to send them: %1");
        QTest::newRow("two waiting for the right")
            << int(AppLanguage::en) << 3 << QStringList{"Rice 5kg", "Tea"} << "Sync (3)"
            << "3 change(s) pending — tap to sync\n" + waiting.arg(QStringLiteral("Rice 5kg, Tea"));
        QTest::newRow("seven waiting for the right")
            << int(AppLanguage::en) << 7 << QStringList{"A", "B", "C", "D", "E", "F", "G"} << "Sync (7)"
            << "7 change(s) pending — tap to sync\n" + waiting.arg(QStringLiteral("A, B, C, D, E, +2"));
        QTest::newRow("waiting for the right, Urdu")
            << int(AppLanguage::ur) << 1 << QStringList{"Rice 5kg"}
            << Lang::urduTable().value("Sync (%1)").arg(1)
            << Lang::urduTable().value("%1 change(s) pending — tap to sync").arg(1) + "\n" +
                   Lang::urduTable().value(waiting).arg(QStringLiteral("Rice 5kg"));
    }

    void faces() {
        QFETCH(int, language);
        QFETCH(int, pending);
        QFETCH(QStringList, waitingForRights);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        Lang::setCurrent(static_cast<AppLanguage>(language));
        for (int i = 0; i < pending; ++i) {
            LocalPendingDeleteService::instance().add(QStringLiteral("product"), 100 + i);
        }
        SettingsProvider settings;
        AppProviders providers(&settings);
        providers.syncStatus().setWaitingForRights([waitingForRights] { return waitingForRights; });
        SyncStatusButton button(providers.syncStatus(), providers.user(), providers.syncManager());
        button.show();
        QTRY_COMPARE(button.caption(), caption);
        QCOMPARE(button.toolTip(), tip);
        QVERIFY(button.isEnabled());
    }

    // A new button has the waiting changes counted on the database reader, not on the interface
    // thread's connection (here made to see one more than there is, so that a count made there shows).
    void aNewButtonCountsOnTheReader() {
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), 100);
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), 101);
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("CREATE TEMP TABLE pending_deletes AS SELECT * FROM main.pending_deletes"));
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), 102);
        SettingsProvider settings;
        AppProviders providers(&settings);
        SyncStatusButton button(providers.syncStatus(), providers.user(), providers.syncManager());
        QStringList shown;
        connect(&providers.syncManager(), &SyncManager::changed, &button,
                [&shown, &button] { shown << button.caption(); });
        button.show();
        QTRY_COMPARE(button.caption(), QStringLiteral("Sync (2)"));
        QVERIFY2(!shown.contains(QStringLiteral("Sync (3)")), qPrintable(shown.join(QStringLiteral(", "))));
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DROP TABLE temp.pending_deletes"));
    }

    void disabledWhileARunGoes() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        runTask(TokenStore::setToken(QStringLiteral("token")));
        HeldStep push;
        providers.syncManager().addPushStep(QStringLiteral("products"), [&push] { return push.run(); });
        SyncStatusButton button(providers.syncStatus(), providers.user(), providers.syncManager());
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QTRY_COMPARE(button.caption(), QStringLiteral("Syncing"));
        QVERIFY(!button.isEnabled());
        QCOMPARE(button.toolTip(), QStringLiteral("Syncing…"));
        push.open();
        QTRY_VERIFY_WITH_TIMEOUT(button.isEnabled(), 3000);
        QCOMPARE(button.caption(), QStringLiteral("Synced"));
        runTask(TokenStore::clear());
    }

    void aSessionWithoutATokenAsksToSignInAgain_data() {
        QTest::addColumn<bool>("withEnter");
        QTest::newRow("Sign In clicked") << false;
        // Enter in the field must not also press a button of the dialog (its Cancel took the focus
        // while the password was checked, and closed the dialog before the push was started).
        QTest::newRow("Enter in the field") << true;
    }

    // A session without a token (no keychain kept it past a restart, or the sign-in happened
    // offline): a run says it cannot send, on the management header's button and on the till's, which
    // shows only then; the button asks for the password over the screen, a wrong one is refused there,
    // and with the right one the session has a token again and the run that follows sends.
    void aSessionWithoutATokenAsksToSignInAgain() {
        QFETCH(bool, withEnter);
        DevServerFixture server;
        server.createAccount(QStringLiteral("owner@shop.test"), QStringLiteral("secret12"));
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret12"), QStringLiteral("owner"));
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), owner);
        SettingsProvider settings;
        AppProviders providers(&settings);
        QVERIFY(runTask(providers.user().restoreLocalSessionForPin()));
        QWidget window;
        auto* button =
            new SyncStatusButton(providers.syncStatus(), providers.user(), providers.syncManager(), &window);
        auto* tillButton =
            new SyncStatusButton(providers.syncStatus(), providers.user(), providers.syncManager(), &window,
                                 SyncStatusButton::Shown::onlyWhenSignInNeeded);
        auto* row = new QHBoxLayout(&window);
        row->addWidget(button);
        row->addWidget(tillButton);
        // The question opens inside this window: room for it, as the program's window has.
        window.resize(900, 600);
        window.show();
        QVERIFY(!tillButton->isVisible());

        QVERIFY(!runTask(providers.syncManager().flush(false)));
        QVERIFY(providers.syncManager().needsSignIn());
        QTRY_COMPARE(button->caption(), QStringLiteral("Sign in again to send changes"));
        QVERIFY(button->isEnabled());
        QVERIFY(tillButton->isVisible());
        QVERIFY(!providers.syncManager().lastSyncAt());

        QTest::mouseClick(tillButton, Qt::LeftButton);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<QDialog*>(QStringLiteral("signInAgainDialog"))));
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("passwordPromptField"));
        auto* signIn = dialog->findChild<QPushButton*>(QStringLiteral("passwordPromptButton"));
        const auto send = [&] {
            if (withEnter) {
                QTest::keyClick(field, Qt::Key_Return);
            } else {
                QTest::mouseClick(signIn, Qt::LeftButton);
            }
        };
        QTest::keyClicks(field, QStringLiteral("wrong-one"));
        send();
        const QPointer<QDialog> open(dialog);
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("passwordPromptError"));
        QTRY_VERIFY(!open || !open->isVisible() || !error->text().isEmpty());
        QVERIFY2(open && open->isVisible(), "a wrong password closed the dialog");
        QVERIFY(!runTask(TokenStore::getToken()));

        QTest::keyClicks(field, QStringLiteral("secret12"));
        send();
        QTRY_VERIFY(!open || !open->isVisible()); // it goes once closed
        QVERIFY(runTask(TokenStore::getToken()).has_value());
        QTRY_VERIFY(providers.syncManager().lastSyncAt().has_value());
        QTRY_COMPARE(button->caption(), QStringLiteral("Synced"));
        QVERIFY(!providers.syncManager().needsSignIn());
        QVERIFY(!tillButton->isVisible());
        runTask(providers.user().logout());
    }

    // A bill whose reference the server already has is refused for good (422), and its stock movement
    // waits for it. The tooltip names both with the server's reason. While they are all that waits, a
    // tap lists them instead of sending them again; agreed, they are given up: the count drops by
    // them, the stock stays as a deletion of the bill leaves it, and nothing else goes (the product,
    // the bill the server took, its movement). Kept, nothing changes. While another change waits too,
    // a tap sends, and giving up leaves that change waiting.
    void aRefusedChangeIsNamedAndCanBeGivenUp_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("answer"); // "give up", "keep", or "" when another change waits
        QTest::newRow("given up") << int(AppLanguage::en) << "give up";
        QTest::newRow("kept") << int(AppLanguage::en) << "keep";
        QTest::newRow("given up, Urdu") << int(AppLanguage::ur) << "give up";
        QTest::newRow("another change waits") << int(AppLanguage::en) << "";
    }

    void aRefusedChangeIsNamedAndCanBeGivenUp() {
        QFETCH(int, language);
        QFETCH(QString, answer);
        DevServerFixture server;
        auto* monitor = new FakeConnectivityMonitor;
        ConnectivityMonitor::setInstance(monitor);
        monitor->setConnected(true);
        const DevServerFixture::SignedIn owner =
            server.createAccount(QStringLiteral("refused@shop.test"), QStringLiteral("secret12"));
        runTask(TokenStore::setToken(owner.token));
        server.inServer([&owner](DevAccountServer& dev) {
            dev.store().insert(owner.id, QStringLiteral("purchases"), {{QStringLiteral("reference"), QStringLiteral("KT-DUP")}});
        });
        SettingsProvider settings;
        AppProviders providers(&settings);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 5);
        const Product product = LocalProductService::instance().getProductById(tea).value();
        const qint64 refused = test_support::enterPurchase(QStringLiteral("Acme"), product, 2, QStringLiteral("KT-DUP"));
        const qint64 taken = test_support::enterPurchase(QStringLiteral("Acme"), product, 1, QStringLiteral("KT-OK"));
        const bool anotherWaits = answer.isEmpty();
        if (anotherWaits) {
            // A deletion the server fails for now: it stays queued.
            DevFault failing;
            failing.status = 500;
            server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/products/{id}"), failing);
            LocalPendingDeleteService::instance().add(QStringLiteral("product"), 999);
        }
        QVERIFY(runTask(providers.syncManager().flush(false)));
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        QCOMPARE(storedRows(QStringLiteral("purchases WHERE isSynced = 1 AND id = %1").arg(taken)), 1);

        Lang::setCurrent(static_cast<AppLanguage>(language));
        const auto english = qScopeGuard([] { Lang::setCurrent(AppLanguage::en); });
        const QString reasonOfBill = Lang::translate(QStringLiteral("Purchase %1")).arg(QStringLiteral("KT-DUP"));
        const QStringList names{
            reasonOfBill + QStringLiteral(": The reference has already been taken (422)"),
            Lang::translate(QStringLiteral("%1 (waits for %2)"))
                .arg(Lang::translate(QStringLiteral("Stock change of %1")).arg(QStringLiteral("Tea (+2)")), reasonOfBill)};
        providers.syncManager().refreshPendingCount();
        // The purchases' list as its screen shows it.
        QVERIFY(runTask(providers.purchase().syncedRows().load()));
        QCOMPARE(providers.purchase().purchases().size(), 2);
        // The shop's owner, who may give them up.
        QVERIFY(signInToGiveUp(providers.user(), QStringLiteral("owner")));
        const int waiting = anotherWaits ? 3 : 2;
        QWidget window;
        SyncStatusButton* button = shownInWindow(window, providers);
        QTRY_COMPARE(button->caption(), Lang::translate(QStringLiteral("Sync (%1)")).arg(waiting));
        const QString lead = anotherWaits ? QStringLiteral("3 change(s) pending — tap to sync")
                                          : Lang::translate(QStringLiteral("%1 change(s) the server refused — tap to review")).arg(2);
        QTRY_COMPARE(button->toolTip(), lead + QLatin1Char('\n') + Lang::translate(QStringLiteral("Refused by the server:")) +
                                        QStringLiteral("\n• ") + names.join(QStringLiteral("\n• ")));

        if (anotherWaits) {
            // A tap sends what still may go; the refused changes are given up by themselves.
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(providers.syncManager().isRunning());
            QTRY_VERIFY(!providers.syncManager().isRunning());
            QVERIFY(window.findChild<MessageDialog*>() == nullptr);
            // Refused again by the run, they are named again once the count on the reader answers.
            QTRY_COMPARE(providers.syncStatus().refusedChanges().size(), 2);
            QCOMPARE(providers.syncStatus().giveUpRefused(providers.syncStatus().refusedChanges()), 2);
        } else {
            MessageDialog* question = giveUpQuestionOf(button, window);
            QVERIFY(question != nullptr);
            const QStringList shown = labelTexts(question);
            QVERIFY(shown.contains(Lang::translate(QStringLiteral("Changes the server refused"))));
            const auto* listed = question->findChild<QListView*>(QStringLiteral("messageList"));
            QVERIFY(listed != nullptr);
            QCOMPARE(qobject_cast<QStringListModel*>(listed->model())->stringList(), names);
            const bool givingUp = answer == QLatin1String("give up");
            QTest::mouseClick(question->findChild<QPushButton*>(givingUp ? QStringLiteral("giveUpRefusedConfirm")
                                                                        : QStringLiteral("giveUpRefusedKeep")),
                              Qt::LeftButton);
            if (!givingUp) {
                QTRY_VERIFY(window.findChild<MessageDialog*>() == nullptr);
                QCOMPARE(button->caption(), QStringLiteral("Sync (2)"));
                QCOMPARE(storedRows(QStringLiteral("purchases")), 2);
                QCOMPARE(providers.purchase().purchases().size(), 2);
                return;
            }
            QTRY_COMPARE(ShellFixture::toastMessages(),
                         QStringList{Lang::translate(QStringLiteral("%1 change(s) given up")).arg(2)});
        }
        QTRY_COMPARE(button->caption(), anotherWaits ? QStringLiteral("Sync (1)") : Lang::translate(QStringLiteral("Synced")));
        QCOMPARE(storedRows(QStringLiteral("purchases WHERE id = %1").arg(refused)), 0);
        QCOMPARE(providers.purchase().purchases().size(), 1);
        QCOMPARE(providers.purchase().purchases().first().id, taken);
        QCOMPARE(storedRows(QStringLiteral("purchase_items WHERE purchaseId = %1").arg(refused)), 0);
        QCOMPARE(storedRows(QStringLiteral("stock_movements WHERE refId = %1").arg(refused)), 0);
        QCOMPARE(storedRows(QStringLiteral("request_keys WHERE tableName = 'purchases' AND localId = %1").arg(refused)), 0);
        // Nothing else: the bill the server took, its line and movement, the product and its stock.
        QCOMPARE(storedRows(QStringLiteral("purchases WHERE id = %1").arg(taken)), 1);
        QCOMPARE(storedRows(QStringLiteral("purchase_items WHERE purchaseId = %1").arg(taken)), 1);
        QCOMPARE(storedRows(QStringLiteral("stock_movements WHERE refId = %1").arg(taken)), 1);
        QCOMPARE(quantityOf(tea), 5 + 2 + 1);
        QCOMPARE(storedRows(QStringLiteral("pending_deletes")), anotherWaits ? 1 : 0);
        runTask(TokenStore::clear());
    }

    // Giving them up is offered only to an account that may delete every kind of row listed; any
    // other is shown the list, told which right it lacks and that an account with the right to delete
    // them can give them up, and nothing changes. The question says that a sale given up leaves its
    // shift's figures when a sale is listed.
    void theOfferFollowsTheRightToDeleteEveryKindListed_data() { addGivingUpRows(); }

    void theOfferFollowsTheRightToDeleteEveryKindListed() {
        QFETCH(QString, account);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, missing);
        AppNotifier::reset(); // the toast of the row before is no repeat of this one's
        auto* monitor = new FakeConnectivityMonitor;
        ConnectivityMonitor::setInstance(monitor);
        monitor->setConnected(false); // nothing is sent meanwhile
        SettingsProvider settings;
        AppProviders providers(&settings);
        QVERIFY(signInBesideRefusedRows(providers.user(), account, tables));
        QWidget window;
        SyncStatusButton* button = shownInWindow(window, providers);
        providers.syncManager().refreshPendingCount();
        QTRY_VERIFY(providers.syncStatus().onlyRefusedWait());
        QCOMPARE(providers.syncStatus().refusedChanges().size(), tables.size());

        MessageDialog* question = giveUpQuestionOf(button, window);
        QVERIFY(question != nullptr);
        const QStringList shown = labelTexts(question);
        const auto* listed = question->findChild<QListView*>(QStringLiteral("messageList"));
        QVERIFY(listed != nullptr);
        QCOMPARE(listed->model()->rowCount(), tables.size());
        auto* confirm = question->findChild<QPushButton*>(QStringLiteral("giveUpRefusedConfirm"));
        const QString shiftSaid =
            QStringLiteral("A sale given up also leaves the figures of its shift: while that "
                           "shift is open, the cash taken for it counts as over when the "
                           "shift is closed.");
        if (!missing.isEmpty()) {
            QVERIFY(confirm == nullptr);
            QVERIFY2(
                shown.contains(refusalNaming(missing) +
                               QStringLiteral(" An account with the right to delete them can give them up.")),
                qPrintable(shown.join(QLatin1Char('\n'))));
            QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("giveUpRefusedClose")),
                              Qt::LeftButton);
            QTRY_VERIFY(window.findChild<MessageDialog*>() == nullptr);
            QCOMPARE(refusedRowsLeft(), tables.size());
            QVERIFY(ShellFixture::toastMessages().isEmpty());
            return;
        }
        QVERIFY(confirm != nullptr);
        bool toldOfShift = false;
        for (const QString& text : shown) {
            toldOfShift = toldOfShift || text.endsWith(shiftSaid);
        }
        QCOMPARE(toldOfShift, tables.contains(QStringLiteral("orders")));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages(),
                     QStringList{QStringLiteral("%1 change(s) given up").arg(tables.size())});
        QCOMPARE(refusedRowsLeft(), 0);
        QTRY_COMPARE(button->caption(), QStringLiteral("Synced"));
    }

    // Offline, a run says nothing about the token: the network is the reason, and the chip says so.
    void offlineIsNotASignInProblem() {
        FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
        ConnectivityMonitor::setInstance(monitor);
        monitor->setConnected(false);
        SettingsProvider settings;
        AppProviders providers(&settings);
        QVERIFY(!runTask(providers.syncManager().flush(false)));
        QVERIFY(!providers.syncManager().needsSignIn());
        monitor->setConnected(true);
    }

private:
    TestEnvironment env;
};

QTEST_MAIN(SyncStatusButtonTest)
#include "sync_status_button_test.moc"

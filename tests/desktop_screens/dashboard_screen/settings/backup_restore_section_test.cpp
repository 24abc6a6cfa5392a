/*
 * Drives the cloud backup card of the settings page with mouse clicks and checks what follows in
 * its labels, dialogs, toasts and database rows. A test signs a user in, stores settings, prepares
 * the deletions or server answers it needs, and only then opens the page. Tests that look for a
 * toast clear the old ones just before the click, so what they find comes from that click. The
 * restore tests go on from there: the server's canned backup is set first, confirmRestore()
 * answers the first question, and the outcome is a second question, a result dialog or a toast.
 * The shell, server and account come from SettingsPageCase and are used by the helpers and the
 * tests alike.
 */
#include "core/localization/app_language.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/dashboard_screen/settings/widgets/backup_restore_section.h"
#include "models/category.h"
#include "providers/category_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_pending_delete_service.h"
#include "services/local_user_service.h"
#include "support/remote_failures.h"
#include "support/settings_page_case.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// Ids run upwards from 900, so a count of 4 queues products 900 to 903 and no two entries share an
// id. A count of 0 queues nothing.
void queueDeletions(int count) {
    for (int index = 0; index < count; ++index) {
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), 900 + index);
    }
}
} // namespace

// The cloud backup card over today's synchronisation manager and restore holder: its status line,
// "Back up now", and who may restore.
class BackupRestoreSectionTest : public QObject, private SettingsPageCase {
    Q_OBJECT

    // The signed-in user's row counts as sent, so that only the queued deletions wait.
    void userRowSent() const {
        // Both the current user and its id are dereferenced unchecked, so a sign-in has to come
        // before this call. Without it the user's own row could count among the waiting changes
        // and the expected "4" would no longer follow from the queue alone.
        LocalUserService::instance().markSynced(*shell->providers().user().currentUser()->id);
    }

    // Looks the card up anew on each call, so no test holds a pointer to a card that a rebuilt
    // page has replaced.
    BackupRestoreSection* card() const {
        return find<BackupRestoreSection>(QStringLiteral("backupRestoreSection"));
    }
    // Reads the label at the moment of the call, which is what lets QTRY_COMPARE poll it until the
    // expected text appears.
    QString status() const { return find<QLabel>(QStringLiteral("backupStatus"))->text(); }
    // The server's full backup holds the owner signed in here and these categories.
    void serveBackupOfTheOwner(const QJsonArray& categories = {}) {
        // The user in the backup carries the id held in account. The restore then brings back the
        // same owner, and a test can compare the signed-in user's id with account.id afterwards.
        const QJsonObject ownerAccount{
            {"id", account.id}, {"name", "Owner"}, {"email", "owner@shop.test"},
            {"role", "owner"},  {"status", true},  {"createdOn", "2026-01-01T08:00:00.000"}};
        // Users stand beside "data", while the categories lie inside it. The owner is a record
        // too, so a backup with one good category restores 2 records.
        const QJsonObject backup{{"success", true},
                                 {"users", QJsonArray{ownerAccount}},
                                 {"data", QJsonObject{{"categories", categories}}}};
        // The whole backup is a fixed 200 answer to GET /sync/full. It has to be set before the
        // restore is confirmed, because the request goes out after that.
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"),
                            fault(200, QJsonDocument(backup).toJson(QJsonDocument::Compact)));
    }
    // "Restore from cloud", answered "Restore".
    void confirmRestore() const {
        click(QStringLiteral("restoreFromCloudButton"));
        MessageDialog* dialog = nullptr;
        // openDialog() is asked again on every poll, as the question may open only after the click
        // has returned. On failure QTRY_VERIFY returns from this helper alone, so the caller still
        // runs on in a test already marked as failed.
        QTRY_VERIFY((dialog = openDialog<MessageDialog>()) != nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("restoreCloudAccept")),
                          Qt::LeftButton);
    }
    // Every text a dialog shows.
    static QString labelTexts(const QWidget* dialog) {
        // findChildren() searches the whole widget tree below the dialog, so nested labels count
        // as well. The texts are joined by line breaks, so a caller can look for a sentence
        // without knowing which label holds it.
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            texts += label->text();
        }
        return texts.join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase() { installFakes(); }
    // Qt Test calls init() and cleanup() around every data row, not just around every test
    // function, so each row starts from its own case.
    void init() { startCase(); }
    void cleanup() { endCase(); }

    void statusLine_data() {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing waiting, no push yet") << 0 << false << "Backing up automatically.";
        QTest::newRow("4 waiting") << 4 << false << "4 change(s) waiting to back up";
        // This text is only the beginning of the expected line: the time of the push is not known
        // until the test has run, and statusLine() adds it.
        QTest::newRow("after a push") << 0 << true << "All changes backed up · ";
    }

    void statusLine() {
        QFETCH(int, waiting);
        QFETCH(bool, pushed);
        QFETCH(QString, text);
        // The argument tells whether the owner is signed in online. Only the row with a push needs
        // the server; the others stay offline, so nothing sends the queue while the line is being
        // checked.
        signInOwner(pushed);
        userRowSent();
        storeSettings(completeSettings(), true);
        queueDeletions(waiting);
        // The deletions went straight into the local service, past the manager, so the manager is
        // told to count again before the page shows its number.
        shell->providers().syncManager().refreshPendingCount();
        QVERIFY(openSettings());
        if (pushed) {
            // The first frame's automatic push may be on its way: the asked-for one runs after it.
            SyncManager& manager = shell->providers().syncManager();
            QTRY_VERIFY(!manager.isRunning());
            // runTask() waits for the flush to end and hands back its result. lastSyncAt() is
            // dereferenced just below, so this has to have succeeded first.
            QVERIFY(runTask(manager.flush(false)));
            // Takes the hour and minute from the manager and not from the clock, so the test still
            // holds when the minute changes between the push and the comparison.
            text += manager.lastSyncAt()->toString(QStringLiteral("HH:mm"));
        }
        // Polls, because the label may follow the manager's change a little later.
        QTRY_COMPARE(status(), text);
    }

    // Offline, "Back up now" runs and says what still waits, as a warning: it is not backed up.
    void backUpNowOffline() {
        // Signed in offline, so the four deletions cannot leave and the count in the toast stays
        // at 4.
        signInOwner(false);
        userRowSent();
        storeSettings(completeSettings(), true);
        queueDeletions(4);
        QVERIFY(openSettings());
        AppNotifier::reset();
        click(QStringLiteral("backUpNowButton"));
        QTRY_VERIFY(lastToast().has_value());
        QCOMPARE(lastToast()->type, AppNotifType::warning);
        QCOMPARE(lastToast()->message, QStringLiteral("4 change(s) still pending"));
        // The attempt must leave the queue as it was: the line still counts the same 4 that the
        // toast named.
        QCOMPARE(status(), QStringLiteral("4 change(s) waiting to back up"));
    }

    void whoMayRestore_data() {
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << true;
        QTest::newRow("staff with the settings rights") << false;
    }

    void whoMayRestore() {
        QFETCH(bool, owner);
        if (owner) {
            signInOwner(false);
        } else {
            // The staff member may view and edit settings, so the page opens and "Back up now"
            // works. That leaves the role as the reason for the disabled restore button.
            signInStaff(*shell,
                        {{QStringLiteral("settings"), {QStringLiteral("view"), QStringLiteral("edit")}}});
        }
        storeSettings(completeSettings(), true);
        QVERIFY(openSettings());
        QVERIFY(find<QPushButton>(QStringLiteral("backUpNowButton"))->isEnabled());
        QCOMPARE(find<QPushButton>(QStringLiteral("restoreFromCloudButton"))->isEnabled(), owner);
        // isVisibleTo() asks whether the hint would show if the card did. The answer then depends
        // on the hint's own state and not on whether the window or page is on screen.
        QCOMPARE(find<QLabel>(QStringLiteral("restoreHint"))->isVisibleTo(card()), owner);
    }

    // The restore asks first: "Cancel" starts nothing; "Restore" runs it, and its failure is told.
    void restoreAsksFirst_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed, offline") << true;
    }

    void restoreAsksFirst() {
        QFETCH(bool, accept);
        signInOwner(false);
        storeSettings(completeSettings(), true);
        QVERIFY(openSettings());
        AppNotifier::reset();
        click(QStringLiteral("restoreFromCloudButton"));
        MessageDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<MessageDialog>()) != nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>(accept ? QStringLiteral("restoreCloudAccept")
                                                                 : QStringLiteral("restoreCloudCancel")),
                          Qt::LeftButton);
        if (!accept) {
            // Nothing is expected to happen, so there is no event to wait for. The short wait lets
            // the event loop run, so that a restore started by mistake has a chance to show itself
            // in the toast or error text checked next.
            QTest::qWait(20);
            QVERIFY(!lastToast().has_value());
            QVERIFY(!shell->providers().sync().errorText().has_value());
            return;
        }
        QTRY_VERIFY(lastToast().has_value());
        // The restore needs the server, and this owner is signed in offline, so a confirmed
        // restore ends in an error toast.
        QCOMPARE(lastToast()->type, AppNotifType::error);
        QCOMPARE(lastToast()->message, QStringLiteral("No internet connection."));
    }

    // A change the server refused for good is all that waits: after the first question a second one
    // names it and says it will be lost. "Cancel" keeps everything without a word; "Restore and lose
    // them" restores, and the refused change is gone with its key and the server's reason.
    void aRefusedChangeIsLostOnlyWhenAccepted_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("kept") << false;
        QTest::newRow("lost") << true;
    }

    void aRefusedChangeIsLostOnlyWhenAccepted() {
        QFETCH(bool, accept);
        signInOwner(true);
        userRowSent();
        storeSettings(completeSettings(), true);
        const QJsonObject refused{{"success", false}, {"message", "The name has already been taken."}};
        // Set before the category is added, so whichever push sends Tea meets the 422.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/categories"),
                            fault(422, QJsonDocument(refused).toJson(QJsonDocument::Compact)));
        Category tea;
        tea.name = QStringLiteral("Tea");
        tea.status = true;
        // Adding must report success even though the server's answer to the POST is a refusal: the
        // row is kept on this computer and waits.
        QVERIFY(runTask(shell->providers().category().addCategory(tea)));
        // The backup holds no categories at all, so if Tea is gone afterwards the restore removed
        // it, and if it is still there the restore did not run.
        serveBackupOfTheOwner();
        QVERIFY(openSettings());
        AppNotifier::reset();
        confirmRestore();
        MessageDialog* dialog = nullptr;
        // The first question is a MessageDialog too and may still be open when polling starts.
        // Checking the object name keeps the test from taking it for the second one.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = openDialog<MessageDialog>()) != nullptr &&
                                     dialog->objectName() == QLatin1String("loseRefusedDialog"),
                                 10000);
        const QListView* listed = dialog->findChild<QListView*>(QStringLiteral("messageList"));
        QVERIFY(listed != nullptr);
        QCOMPARE(listed->model()->rowCount(), 1);
        // The line is made of the kind, the name, the server's message without its full stop, and
        // the status: "The name has already been taken." becomes "The name has already been taken
        // (422)".
        QCOMPARE(listed->model()->index(0, 0).data().toString(),
                 QStringLiteral("Category Tea: The name has already been taken (422)"));
        QVERIFY(labelTexts(dialog).contains(QStringLiteral("If you restore now, they will be lost.")));
        QTest::mouseClick(dialog->findChild<QPushButton*>(accept ? QStringLiteral("loseRefusedAccept")
                                                                 : QStringLiteral("loseRefusedCancel")),
                          Qt::LeftButton);
        // Both answers are waited out here, so the row counts below are read when no restore is
        // still writing.
        QTRY_VERIFY_WITH_TIMEOUT(!shell->providers().sync().isRestoring(), 10000);
        const qint64 teaRows = SqlRows::scalar(
            DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM categories WHERE name = 'Tea'"));
        const qint64 keys =
            SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM request_keys"));
        if (!accept) {
            // An empty text stands for no toast at all.
            expectToast(QString());
            QCOMPARE(teaRows, 1);
            QCOMPARE(keys, 1);
            // Cancelling is silent on screen, yet the provider keeps the reason in its error text.
            QCOMPARE(shell->providers().sync().errorText().value_or(QString()),
                     QString::fromUtf8(SyncProvider::keptRefusedMessage));
            return;
        }
        QTRY_VERIFY(lastToast().has_value());
        QCOMPARE(lastToast()->type, AppNotifType::success);
        QCOMPARE(teaRows, 0);
        QCOMPARE(keys, 0);
        QCOMPARE(shell->providers().syncManager().pendingCount(), 0);
    }

    // A restore whose backup held rows this computer could not take names each of them and why, in a
    // result that stays until it is closed, in the window's language; the session then belongs to
    // the restored account.
    void aRestoreNamesTheRowsItCouldNotTake_data() {
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("repeatedName");
        QTest::addColumn<QString>("notARow");
        QTest::newRow("English") << false << "Category Tea: another category has the name Tea"
                                 << "Category: the backup's entry is not a row";
        QTest::newRow("Urdu") << true << "زمرہ Tea: ایک اور زمرے کا نام Tea ہے"
                              << "زمرہ: بیک اپ کا یہ اندراج قطار نہیں ہے";
    }

    void aRestoreNamesTheRowsItCouldNotTake() {
        QFETCH(bool, urdu);
        QFETCH(QString, repeatedName);
        QFETCH(QString, notARow);
        signInOwner(true);
        userRowSent();
        storeSettings(completeSettings(), true);
        // Three entries for three outcomes: 5 is stored, 6 repeats the name Tea and is left out,
        // and the plain string is not a row. With the owner that makes 2 records restored and 2
        // entries named.
        serveBackupOfTheOwner(QJsonArray{
            QJsonObject{{"id", 5}, {"name", "Tea"}, {"status", 1}, {"createdOn", "2026-01-02T09:00:00.000"}},
            QJsonObject{{"id", 6}, {"name", "Tea"}, {"status", 1}, {"createdOn", "2026-01-02T09:00:00.000"}},
            QStringLiteral("not a row")});
        // Set before the page opens, so the page and the dialogs it leads to are made in this
        // language.
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        QVERIFY(openSettings());
        AppNotifier::reset();
        confirmRestore();
        MessageDialog* result = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((result = openDialog<MessageDialog>()) != nullptr &&
                                     result->objectName() == QLatin1String("restoreResultDialog"),
                                 10000);
        // Put back before the checks, since a failing check leaves the function at once and the
        // language is shared with the tests that follow. The open dialog keeps the texts it was
        // made with, so the Urdu row still compares Urdu.
        Lang::setCurrent(AppLanguage::en);
        // No toast stands in for it.
        QVERIFY(!lastToast().has_value());
        const QString restored = urdu ? QStringLiteral("بحال ہو گیا 2 ریکارڈز آپ کے کلاؤڈ بیک اپ سے بحال ہوئے۔ "
                                                       "سب کچھ دیکھنے کے لیے ایپ دوبارہ شروع کریں۔")
                                      : QStringLiteral("Restored 2 records from your cloud backup. Restart the app to see "
                                                       "everything.");
        QVERIFY2(labelTexts(result).contains(restored), qPrintable(labelTexts(result)));
        const QListView* listed = result->findChild<QListView*>(QStringLiteral("messageList"));
        QVERIFY(listed != nullptr);
        QCOMPARE(listed->model()->rowCount(), 2);
        // The list keeps the order of the backup: the repeated name came second in it, the entry
        // that is no row third.
        QCOMPARE(listed->model()->index(0, 0).data().toString(), repeatedName);
        QCOMPARE(listed->model()->index(1, 0).data().toString(), notARow);
        // Every row was named: nothing is left to count.
        QVERIFY(result->findChild<QLabel*>(QStringLiteral("restoreResultRest")) == nullptr);
        QCOMPARE(shell->providers().user().currentUser()->id, std::optional<qint64>(account.id));
        // It stays until the owner closes it.
        QTest::qWait(300);
        QCOMPARE(openDialog<MessageDialog>(), result);
        // A QPointer turns null when its dialog is deleted, so closing can be seen without
        // touching a deleted object through the plain pointer.
        QPointer<MessageDialog> shown(result);
        QTest::mouseClick(result->findChild<QPushButton*>(QStringLiteral("restoreResultOk")), Qt::LeftButton);
        QTRY_VERIFY(shown.isNull());
        QCOMPARE(openDialog<MessageDialog>(), nullptr);
    }

    // A restore that took every row says so in a toast, and opens no result.
    void aRestoreOfEveryRowIsAToast() {
        signInOwner(true);
        userRowSent();
        storeSettings(completeSettings(), true);
        serveBackupOfTheOwner(QJsonArray{
            QJsonObject{{"id", 5}, {"name", "Tea"}, {"status", 1}, {"createdOn", "2026-01-02T09:00:00.000"}}});
        QVERIFY(openSettings());
        AppNotifier::reset();
        confirmRestore();
        // Waits for the toast first: only then has the restore ended, and the absence of a dialog
        // below means something.
        QTRY_VERIFY_WITH_TIMEOUT(lastToast().has_value(), 10000);
        QCOMPARE(lastToast()->type, AppNotifType::success);
        QCOMPARE(lastToast()->message,
                 QStringLiteral("Restored 2 records from your cloud backup. Restart the app to see everything."));
        QCOMPARE(openDialog<MessageDialog>(), nullptr);
    }
};

// QTEST_MAIN supplies main(), which runs the private slots. The Q_OBJECT class is declared in this
// .cpp, so its moc file has to be included here as well.
QTEST_MAIN(BackupRestoreSectionTest)
#include "backup_restore_section_test.moc"

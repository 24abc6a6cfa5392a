/*
 * Drives the add and edit form of a customer through the customers screen and checks the toasts,
 * the closing of the dialog and the rows left in the local store. Before each test init() resets
 * the database, goes offline, builds a shell, signs the owner in and opens the screen, so a row
 * stored directly by a test reaches the table only after loadCustomers() has run. Dialogs are held
 * in a QPointer, which turns null once the dialog is destroyed; waiting for !dialog is therefore
 * how a test learns that a save or a close has finished.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/customers/customer_form_dialog.h"
#include "desktop_screens/dashboard_screen/customers/customer_table_model.h"
#include "desktop_screens/dashboard_screen/customers/customers_screen.h"
#include "providers/app_providers.h"
#include "providers/customer_provider.h"
#include "services/database/database_service.h"
#include "services/local_customer_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/held_answer.h"
#include "support/remote_failures.h"
#include "support/retype.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {
// Writes straight to the local store, past the dialog and the provider, and returns the new row's
// id. A screen that is already open has to be reloaded before it can edit this row.
qint64 storeFormCustomer(const QString& firstName, const std::optional<QString>& email = std::nullopt,
                         const QString& country = QString()) {
    Customer customer;
    customer.firstName = firstName;
    customer.lastName = QStringLiteral("Khan");
    customer.email = email;
    customer.country = country;
    return LocalCustomerService::instance().addCustomer(customer);
}

} // namespace

// The add and edit dialogs of a customer, opened from the customers screen as the owner, offline.
class CustomerFormDialogTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Lives as long as the test object, not one test. Its faults are therefore cleared in init(),
    // and accounts made on it need addresses that were not used before.
    DevServerFixture server;
    // Installed once as the shared connectivity instance; the pointer is kept so that tests can
    // switch the connection while a screen is open.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
    // Points into the current shell and does not own the screen, so it is valid only between
    // init() and cleanup().
    CustomersScreen* screen = nullptr;
    // Numbers the accounts made on the shared server, because the second data row would otherwise
    // ask for the address of the first.
    int accounts = 0;

    // The sign-in has to come before the route is opened, since the screen's rights depend on the
    // user. A failed check here returns only from this helper, but Qt Test then counts init() as
    // failed and skips the test itself.
    void openScreen() {
        signInOwner(*shell);
        screen = shell->openLoaded<CustomersScreen>(AppRoutes::customers);
        QVERIFY(screen);
    }

    QPointer<CustomerFormDialog> openAdd() {
        screen->showAddCustomerDialog();
        return screen->formDialog();
    }

    // Looks the row up by id, so tests do not depend on the table's order. The model must already
    // hold the customer, which is why the callers run loadCustomers() first.
    QPointer<CustomerFormDialog> openEdit(qint64 id) {
        for (int row = 0; row < screen->model()->rowCount(); ++row) {
            if (screen->model()->customerAt(row).id == id) {
                screen->editRow(row);
                return screen->formDialog();
            }
        }
        // No row has that id. The null pointer is what QVERIFY(dialog) in the callers catches.
        return {};
    }

    // A file of that content in the test's folder.
    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = env.path(name);
        QFile file(path);
        // A partly written file counts as a failure too, and the empty path reports it.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            return QString();
        }
        // The file is closed and flushed when it goes out of scope here, so the caller gets a path
        // whose content is complete.
        return path;
    }

    // Encodes a real picture of 40 by 30 pixels, so the file is a PNG by its content and not just
    // by its name. The path is empty when saving fails.
    QString writePng(const QString& name) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = env.path(name);
        return image.save(path, "PNG") ? path : QString();
    }

private slots:
    // Runs once, before the first init(), so the fake monitor is in place when the first shell is
    // built.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // Runs before each test function and again for each data row. The store, connection, faults
    // and token are set first because the screen loads its customers as it opens; openScreen()
    // needs the new shell and comes last.
    void init() {
        env.resetDatabase();
        monitor->setConnected(false);
        server.faults().clear();
        runTask(TokenStore::clear());
        shell = std::make_unique<ShellFixture>();
        openScreen();
    }

    // The chooser is static and would outlive the test, along with whatever its lambda captured,
    // so it is taken out here. The screen goes with the shell, and its pointer is cleared so that
    // it does not dangle.
    void cleanup() {
        ImageFilePicker::setChooser({});
        shell.reset();
        screen = nullptr;
    }

    void addStartsEmptyAndActive() {
        QPointer<CustomerFormDialog> dialog = openAdd();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Add Customer"));
        QVERIFY(dialog->firstNameField()->text().isEmpty());
        QVERIFY(dialog->statusSwitch()->isChecked());
        QCOMPARE(dialog->countryBox()->currentIndex(), -1); // the hint "Select Country"
        // The length and one position are pinned because addStoresTheTextsAsTyped() picks Pakistan
        // by its index, 8.
        QCOMPARE(dialog->countryBox()->count(), 12);
        QCOMPARE(dialog->countryBox()->itemText(8), QStringLiteral("Pakistan"));
        QCOMPARE(dialog->firstNameField()->placeholderText(), QStringLiteral("Enter first name *"));
        QVERIFY(!dialog->removeImageButton()->isVisible());
    }

    // The first name must hold more than blanks; everything is stored exactly as typed.
    void addStoresTheTextsAsTyped() {
        QPointer<CustomerFormDialog> dialog = openAdd();
        // The spy keeps the recorded arguments after the dialog is destroyed, so they can still be
        // read at the end of the test.
        QSignalSpy saved(dialog.data(), &CustomerFormDialog::saved);
        test_support::retype(dialog->firstNameField(), QStringLiteral("   "));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(lastToast()->message, QStringLiteral("First name is required"));
        QCOMPARE(lastToast()->type, AppNotifType::error);
        QVERIFY(dialog->isVisible());
        QVERIFY(LocalCustomerService::instance().getAllCustomers().isEmpty());

        test_support::retype(dialog->firstNameField(), QStringLiteral(" Sana "));
        test_support::retype(dialog->phoneField(), QStringLiteral("0300 1234567"));
        test_support::retype(dialog->emailField(), QStringLiteral("  "));
        // setCurrentIndex() changes the choice but does not emit activated, which Qt keeps for a
        // choice made by the user. The test emits it as well, so that a handler listening for the
        // user's choice runs.
        dialog->countryBox()->setCurrentIndex(8);
        emit dialog->countryBox()->activated(8);
        // The switch starts on, so a single click makes the customer inactive.
        QTest::mouseClick(dialog->statusSwitch(), Qt::LeftButton);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(lastToast()->message, QStringLiteral("Customer added successfully!"));
        QCOMPARE(saved.count(), 1);
        const QList<Customer> stored = LocalCustomerService::instance().getAllCustomers();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().firstName, QStringLiteral(" Sana "));
        QCOMPARE(stored.first().email, std::optional<QString>(QStringLiteral("  "))); // blanks count as an e-mail
        QCOMPARE(stored.first().country, QStringLiteral("Pakistan"));
        QVERIFY(!stored.first().status);
        QCOMPARE(stored.first().isSynced, 0);
        // The signal carries the customer as stored, with the id the store gave it, and not just
        // the texts of the form.
        QCOMPARE(saved.first().first().value<Customer>().id, stored.first().id);
        // The new row is in the table although the test never asked for a reload.
        QCOMPARE(screen->model()->rowCount(), 1);
    }

    // A taken e-mail is refused whatever else changed; another letter case is another e-mail, and an
    // empty one is never tested.
    void emailRules_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("add: taken") << false << "sana@mail.pk" << true;
        QTest::newRow("add: other case") << false << "SANA@mail.pk" << false;
        QTest::newRow("add: empty") << false << "" << false;
        QTest::newRow("edit: unchanged") << true << "omar@mail.pk" << false;
        QTest::newRow("edit: another's") << true << "sana@mail.pk" << true;
        QTest::newRow("edit: emptied") << true << "" << false;
    }

    // Types one address into the add or edit form and saves. A refusal leaves the two stored
    // customers and the open form; an accepted address closes the form and leaves three customers
    // after an add, two after an edit.
    void emailRules() {
        QFETCH(bool, edit);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        storeFormCustomer(QStringLiteral("Sana"), QStringLiteral("sana@mail.pk"));
        const qint64 omar = storeFormCustomer(QStringLiteral("Omar"), QStringLiteral("omar@mail.pk"));
        // The two customers were stored after the screen had opened, so openEdit() would not find
        // Omar without this load.
        runTask(shell->providers().customer().loadCustomers());
        QPointer<CustomerFormDialog> dialog = edit ? openEdit(omar) : openAdd();
        QVERIFY(dialog);
        if (!edit) {
            // An empty first name is refused by itself, which would hide the result of the e-mail
            // rule. The edit form already has Omar's name.
            test_support::retype(dialog->firstNameField(), QStringLiteral("Zara"));
        }
        test_support::retype(dialog->emailField(), typed);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // No wait is needed in this branch: the refusal and its toast come while the click is
        // being handled.
        if (refused) {
            QCOMPARE(lastToast()->message, QStringLiteral("Email already registered"));
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->isSaving());
            QCOMPARE(dialog->emailField()->text(), typed);
            QCOMPARE(LocalCustomerService::instance().getAllCustomers().size(), 2);
        } else {
            QTRY_VERIFY(!dialog);
            QCOMPARE(LocalCustomerService::instance().getAllCustomers().size(), edit ? 2 : 3);
        }
    }

    // The register's refusal keeps the dialog open with what was typed and its text shown.
    void refusalKeepsTheDialog() {
        // The form's own checks pass, and it is the insert into the table that fails.
        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("customers"), QStringLiteral("1"));
        QPointer<CustomerFormDialog> dialog = openAdd();
        QSignalSpy saved(dialog.data(), &CustomerFormDialog::saved);
        test_support::retype(dialog->firstNameField(), QStringLiteral("Sana"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // The save ends with isSaving() going back to false. The pointer can be used while waiting
        // because a refused save must not close the dialog.
        QTRY_VERIFY(!dialog->isSaving());
        QVERIFY(lastToast()->message.startsWith(QStringLiteral("Failed to add customer: ")));
        QCOMPARE(lastToast()->type, AppNotifType::error);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(dialog->firstNameField()->text(), QStringLiteral("Sana"));
        // A customer that was not stored must not be announced to listeners.
        QCOMPARE(saved.count(), 0);
    }

    // While a save waits for the server: a second press stores nothing more, and closing the dialog
    // lets the save finish without announcing it.
    void saveWaitingForTheServer_data() {
        QTest::addColumn<bool>("closeMeanwhile");
        QTest::newRow("second press") << false;
        QTest::newRow("closed meanwhile") << true;
    }

    // Holds back the server's answer to POST /customers, which stops the save halfway, then either
    // presses Save again or closes the dialog before letting the answer go.
    void saveWaitingForTheServer() {
        QFETCH(bool, closeMeanwhile);
        const auto account = server.createAccount(QStringLiteral("form%1@shop.test").arg(++accounts),
                                                  QStringLiteral("secret1"));
        // init() left the test offline and without a token. Both are set before the form is saved,
        // so that the save goes on to the server.
        runTask(TokenStore::setToken(account.token));
        monitor->setConnected(true);
        HeldAnswer late;
        // The answer held back is an error 500, yet both cases expect the customer in the local
        // store: a failing server does not undo an add.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/customers"), late.on(fault(500)));
        // Drops earlier toasts, so that the check for no toast at all in the closed case speaks
        // about this save alone.
        AppNotifier::reset();
        QPointer<CustomerFormDialog> dialog = openAdd();
        QSignalSpy saved(dialog.data(), &CustomerFormDialog::saved);
        test_support::retype(dialog->firstNameField(), QStringLiteral("Sana"));
        emit dialog->saveButton()->clicked();
        // The save has already begun when clicked() returns, so the flag and the disabled button
        // are checked without waiting.
        QVERIFY(dialog->isSaving());
        QVERIFY(!dialog->saveButton()->isEnabled());
        if (closeMeanwhile) {
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
            QTRY_VERIFY(!dialog);
            // The answer is still held at this point, so the row appearing here shows that the
            // local write does not wait for the server, nor for the dialog.
            QTRY_COMPARE_WITH_TIMEOUT(LocalCustomerService::instance().getAllCustomers().size(), 1, 5000);
            // The server's answer arrives and is taken.
            late.release(server);
            // Once no request is in flight the answer has come in; the extra round of events lets
            // anything still queued run, so that a late toast would be caught.
            QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
            QCoreApplication::processEvents();
            QVERIFY(!lastToast());
        } else {
            // The button is disabled and would ignore a mouse click. Emitting the signal gets past
            // that and tests the dialog's own guard against a second save.
            emit dialog->saveButton()->clicked();
            late.release(server);
            // The dialog closes and reports success although the server answered 500. The one
            // saved signal shows that the second press started nothing.
            QTRY_VERIFY_WITH_TIMEOUT(!dialog, 5000);
            QCOMPARE(saved.count(), 1);
            QCOMPARE(lastToast()->message, QStringLiteral("Customer added successfully!"));
        }
        QCOMPARE(LocalCustomerService::instance().getAllCustomers().size(), 1);
        monitor->setConnected(false);
    }

    // A country outside the list shows the hint and is kept; the unchanged e-mail is not tested.
    void editKeepsWhatWasNotTouched() {
        const qint64 id = storeFormCustomer(QStringLiteral("Sana"), QStringLiteral("sana@mail.pk"),
                                            QStringLiteral("Oman"));
        runTask(shell->providers().customer().loadCustomers());
        QPointer<CustomerFormDialog> dialog = openEdit(id);
        QVERIFY(dialog);
        QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Update Customer"));
        QCOMPARE(dialog->firstNameField()->text(), QStringLiteral("Sana"));
        // Oman is not in the list, so nothing is selected. The save below must not take this for
        // an emptied country and overwrite the stored one.
        QCOMPARE(dialog->countryBox()->currentIndex(), -1);
        test_support::retype(dialog->cityField(), QStringLiteral("Lahore"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(lastToast()->message, QStringLiteral("Customer updated successfully!"));
        const Customer stored = *LocalCustomerService::instance().getCustomerById(id);
        QCOMPARE(stored.country, QStringLiteral("Oman"));
        QCOMPARE(stored.city, QStringLiteral("Lahore"));
        QCOMPARE(stored.email, std::optional<QString>(QStringLiteral("sana@mail.pk")));
        // The change was made offline, so the row still waits to be sent.
        QCOMPARE(screen->model()->index(0, CustomerTableModel::SyncColumn).data().toString(), QStringLiteral("Pending"));
    }

    // Only a JPEG or PNG file of this computer of at most 2 MB becomes the picture.
    void pickedPictures_data() {
        // "file" names a case that pickedPictures() turns into a file or a chooser's behaviour.
        // "message" is the beginning of the expected toast, and an empty one means that no toast
        // may appear.
        QTest::addColumn<QString>("file"); // "png", "big", "text", "cancel", "fails"
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("message");
        QTest::newRow("png") << "png" << true << "Image added";
        QTest::newRow("3 MB") << "big" << false << "Failed to pick image: ";
        QTest::newRow("not a picture") << "text" << false << "Failed to pick image: ";
        QTest::newRow("cancelled") << "cancel" << false << "";
        QTest::newRow("dialog fails") << "fails" << false << "Failed to pick image: no display";
    }

    // Picks through the form, checks the toast and the remove button, then saves. A refused,
    // cancelled or failed pick must not stop the save; the customer is then stored without a
    // picture.
    void pickedPictures() {
        QFETCH(QString, file);
        QFETCH(bool, taken);
        QFETCH(QString, message);
        QString path;
        if (file == QLatin1String("png")) {
            path = writePng(QStringLiteral("face.png"));
        } else if (file == QLatin1String("big")) {
            // Starts with the eight bytes of the PNG signature, so it does not fail for looking
            // like another format. With the filling it has 8 + 3 * 1024 * 1024 = 3145736 bytes,
            // more than the 2 MB allowed.
            QByteArray content("\x89PNG\r\n\x1A\n", 8);
            content.append(QByteArray(3 * 1024 * 1024, 'x'));
            path = writeFile(QStringLiteral("big.png"), content);
        } else if (file == QLatin1String("text")) {
            // The name ends in .png but the content is text, so the refusal shows that the
            // extension alone is not enough.
            path = writeFile(QStringLiteral("notes.png"), "just text");
        }
        // Stands in for the file dialog, which a test cannot operate. It captures by value because
        // it stays installed until cleanup(), after this function's variables are gone.
        ImageFilePicker::setChooser([file, path](QWidget*) -> std::optional<QString> {
            if (file == QLatin1String("fails")) {
                throw AppError(QStringLiteral("no display"));
            }
            if (file == QLatin1String("cancel")) {
                return std::nullopt;
            }
            return path;
        });
        AppNotifier::reset();
        QPointer<CustomerFormDialog> dialog = openAdd();
        QTest::mouseClick(dialog->uploadButton(), Qt::LeftButton);
        // The chooser runs within the click, so the result can be read at once.
        QCOMPARE(dialog->imagePath().has_value(), taken);
        QCOMPARE(dialog->removeImageButton()->isVisible(), taken);
        if (message.isEmpty()) {
            QVERIFY(!lastToast());
        } else {
            QVERIFY(lastToast()->message.startsWith(message));
        }
        test_support::retype(dialog->firstNameField(), QStringLiteral("Sana"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        const Customer stored = LocalCustomerService::instance().getAllCustomers().first();
        // The path is stored as it was picked; the picture is not copied to another place.
        QCOMPARE(stored.imagePath, taken ? std::optional<QString>(path) : std::nullopt);
    }

    // Removing the picture and saving stores the customer without one; the file stays.
    void removedPictureIsForgottenNotDeleted() {
        const QString path = writePng(QStringLiteral("face.png"));
        Customer customer;
        customer.firstName = QStringLiteral("Sana");
        customer.imagePath = path;
        const qint64 id = LocalCustomerService::instance().addCustomer(customer);
        runTask(shell->providers().customer().loadCustomers());
        QPointer<CustomerFormDialog> dialog = openEdit(id);
        // The edit form takes over the stored path, so there is something to remove.
        QCOMPARE(dialog->imagePath(), std::optional<QString>(path));
        QVERIFY(dialog->removeImageButton()->isVisible());
        QTest::mouseClick(dialog->removeImageButton(), Qt::LeftButton);
        QVERIFY(!dialog->imagePath());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QVERIFY(!LocalCustomerService::instance().getCustomerById(id)->imagePath);
        QVERIFY(QFile::exists(path));
    }

    // Cancel and the cross store nothing.
    void closingStoresNothing() {
        // Writes the picture at the moment of picking. It captures the test object, another reason
        // why cleanup() takes the chooser out.
        ImageFilePicker::setChooser(
            [this](QWidget*) { return std::optional<QString>(writePng(QStringLiteral("a.png"))); });
        // The form has a name and a picture in both passes, so a save by mistake would leave a
        // row. Each pass waits for its dialog to go before the next one opens.
        for (const bool viaCross : {false, true}) {
            QPointer<CustomerFormDialog> dialog = openAdd();
            test_support::retype(dialog->firstNameField(), QStringLiteral("Sana"));
            QTest::mouseClick(dialog->uploadButton(), Qt::LeftButton);
            QTest::mouseClick(viaCross ? dialog->closeButton() : dialog->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!dialog);
        }
        QVERIFY(LocalCustomerService::instance().getAllCustomers().isEmpty());
    }
};

// Makes a main() with a QApplication, which widgets need. The include after it brings in the
// meta-object code, required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CustomerFormDialogTest)
#include "customer_form_dialog_test.moc"

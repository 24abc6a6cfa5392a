/*
 * Fills the supplier dialogs through their child widgets, runs their save task and then compares
 * three things: the toasts shown, the supplier handed to the callback and the row in the local
 * database. A signed-in shell supplies the provider and the parent window, so it has to exist
 * before a dialog is opened and must outlive it. Both kinds of dialog are held through their
 * common base, which lets one data-driven test run the same steps for add and edit. Database,
 * shell and dialog are renewed for each data row, so no row sees suppliers left by another.
 */
#include "core/shell/app_error.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/photo_box.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/suppliers/add_supplier_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/edit_supplier_dialog.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_supplier_service.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

// The add and edit supplier dialogs: what they store and what they refuse.
class SupplierFormDialogTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Declared before the dialog, so that the dialog, which was given the shell's provider and
    // window, is also the first to go when the members are destroyed in reverse order.
    std::unique_ptr<ShellFixture> shell;
    std::unique_ptr<SupplierFormDialog> dialog;
    // Filled by the callback passed to the dialog. Opening a dialog empties it, so its size counts
    // the saves since the last opening and not those of the whole test.
    QList<Supplier> saved;

    void openAdd() {
        saved.clear();
        // Assigning the new dialog destroys the one opened before, so a test can open several in a
        // row and the helpers below act on the latest.
        dialog = std::make_unique<AddSupplierDialog>(
            shell->providers().supplier(), [this](const Supplier& supplier) { saved << supplier; },
            shell->root().window());
        dialog->show();
    }

    void openEdit(const Supplier& supplier) {
        saved.clear();
        // The supplier is expected to come from the database, with its id set, because the edit
        // writes back to that row.
        dialog = std::make_unique<EditSupplierDialog>(
            shell->providers().supplier(), supplier, [this](const Supplier& saving) { saved << saving; },
            shell->root().window());
        dialog->show();
    }

    // Finds a line edit by object name. The result is null for an unknown name, and callers use it
    // unchecked, so a renamed field must be renamed here too.
    QLineEdit* field(const char* name) const { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }

    void fill(const QString& first, const QString& last, const QString& email) {
        field("supplierFirstName")->setText(first);
        field("supplierLastName")->setText(last);
        field("supplierEmail")->setText(email);
    }

    // Runs the save task through runTask, so that the checks on the next lines see its outcome.
    void save() { runTask(dialog->save()); }

    // Reads the supplier back through the service, so that a check compares what was stored and
    // not the copy the dialog worked on.
    static Supplier storedRow(qint64 id) { return LocalSupplierService::instance().getSupplierById(id).value(); }

    // Reads the bare column, because the tests must tell a missing e-mail, expected as an invalid
    // QVariant, from an e-mail stored as text.
    static QVariant storedEmail(qint64 id) {
        return SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT email FROM suppliers WHERE id = ?"), {id})
            ->value(QStringLiteral("email"));
    }

    // Writes a small real picture into the test environment and returns its path. The format is
    // given explicitly, so the content does not depend on the ending of the name.
    QString picture(const QString& name, const char* format) {
        QImage image(QSize(40, 40), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = env.path(name);
        image.save(path, format);
        return path;
    }

private slots:
    // Qt Test calls this before every data row too. The service is set up after the reset, so that
    // it starts on the emptied database, and the owner signs in before a dialog is opened.
    void init() {
        env.resetDatabase();
        LocalSupplierService::instance().init();
        shell = std::make_unique<ShellFixture>();
        QVERIFY(shell->signInAs(
            ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"), QStringLiteral("owner"))));
    }

    // Also runs after a failed test. The dialog goes before the shell it was built on, and the
    // chooser is cleared because it is set for the whole process and would otherwise answer in the
    // next test.
    void cleanup() {
        dialog.reset();
        shell.reset();
        ImageFilePicker::setChooser(nullptr);
    }

    // Names made of spaces count as missing, in the first name as well as in the last, and in both
    // dialogs.
    void namesAreRequired_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("add, first name of spaces") << false << "   " << "Traders";
        QTest::newRow("add, no last name") << false << "Ali" << "";
        QTest::newRow("edit, last name of spaces") << true << "Ali" << "  ";
    }

    void namesAreRequired() {
        QFETCH(bool, edit);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Stored in the add rows as well: there the count of 1 afterwards shows that nothing was
        // added, while in the edit row the first name "Old" shows that nothing was overwritten.
        Supplier existing;
        existing.firstName = QStringLiteral("Old");
        existing.lastName = QStringLiteral("Name");
        existing.id = LocalSupplierService::instance().addSupplier(existing);
        if (edit) {
            openEdit(storedRow(*existing.id));
        } else {
            openAdd();
        }
        fill(first, last, QString());
        save();
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("First name and last name are required")});
        // A refused save leaves the dialog open and does not call the callback, so the user can
        // correct the names.
        QVERIFY(dialog->isVisible());
        QVERIFY(saved.isEmpty());
        QCOMPARE(LocalSupplierService::instance().getAllSuppliers().size(), 1);
        QCOMPARE(storedRow(*existing.id).firstName, QStringLiteral("Old"));
    }

    // The add dialog trims the names only and keeps every other text as typed, a blank e-mail as the
    // empty text (stored as none, so that any number of suppliers may lack one).
    void addKeepsWhatWasTyped() {
        openAdd();
        QCOMPARE(field("supplierCity")->placeholderText(), QStringLiteral("Enter city"));
        // A new supplier is active unless the switch is turned off; the stored status below relies
        // on this default.
        QVERIFY(dialog->findChild<ToggleSwitch*>(QStringLiteral("supplierStatus"))->isChecked());
        fill(QStringLiteral("  Ali "), QStringLiteral(" Traders"), QString());
        field("supplierCity")->setText(QStringLiteral(" Lahore "));
        save();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(saved.size(), 1);
        const Supplier stored = LocalSupplierService::instance().getAllSuppliers().first();
        QCOMPARE(stored.firstName, QStringLiteral("Ali"));
        QCOMPARE(stored.lastName, QStringLiteral("Traders"));
        QCOMPARE(stored.city, QStringLiteral(" Lahore "));
        // QString compares null and empty as equal, so this holds for either form of "no country
        // chosen".
        QCOMPARE(stored.country, QString());
        QVERIFY(stored.status);
        QVERIFY(!storedEmail(*stored.id).isValid());
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Supplier added successfully!")});
        // A second one without e-mail is stored too.
        openAdd();
        fill(QStringLiteral("Bilal"), QStringLiteral("Mills"), QString());
        save();
        // Still 1 after the second supplier, because openAdd emptied the list; the row count of 2
        // below shows that both were stored.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(LocalSupplierService::instance().getAllSuppliers().size(), 2);
    }

    // The "stored" column is the e-mail expected in the row afterwards. It is not read for a
    // refused add, where there is no new row to look at.
    void emailsAreTestedAsTyped_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("add: another supplier's e-mail") << false << "ali@traders.pk" << true << QVariant();
        // The spaces are part of what the add dialog tests and stores.
        QTest::newRow("add: the same with a space") << false << "ali@traders.pk " << false
                                                    << QVariant(QStringLiteral("ali@traders.pk "));
        QTest::newRow("edit: another supplier's e-mail") << true << " ali@traders.pk " << true
                                                         << QVariant(QStringLiteral("own@mills.pk"));
        // The supplier being edited does not count as a duplicate of itself, and the spaces are
        // gone from what is stored.
        QTest::newRow("edit: its own e-mail, spaced") << true << " own@mills.pk " << false
                                                      << QVariant(QStringLiteral("own@mills.pk"));
        // Two spaces trim to nothing, so the column ends up with no value, expected as an invalid
        // QVariant.
        QTest::newRow("edit: cleared") << true << "  " << false << QVariant();
    }

    void emailsAreTestedAsTyped() {
        QFETCH(bool, edit);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QVariant, stored);
        // Two suppliers are there from the start: one whose e-mail can be taken, and one to edit.
        // In the add rows the second only adds to the count.
        Supplier other;
        other.firstName = QStringLiteral("Ali");
        other.lastName = QStringLiteral("Traders");
        other.email = QStringLiteral("ali@traders.pk");
        LocalSupplierService::instance().addSupplier(other);
        Supplier own;
        own.firstName = QStringLiteral("Noor");
        own.lastName = QStringLiteral("Mills");
        own.email = QStringLiteral("own@mills.pk");
        const qint64 ownId = LocalSupplierService::instance().addSupplier(own);
        if (edit) {
            openEdit(storedRow(ownId));
            // The hint "Enter city" belongs to the add dialog; the edit dialog leaves the empty
            // field without one.
            QCOMPARE(field("supplierCity")->placeholderText(), QString());
        } else {
            openAdd();
        }
        fill(QStringLiteral("Noor"), QStringLiteral("Mills"), typed);
        save();
        QCOMPARE(ShellFixture::toastMessages().contains(QStringLiteral("Email already registered")), refused);
        // One flag decides all three outcomes: refused means the toast is shown, the dialog is
        // open and nothing is handed over; accepted means the opposite of each.
        QCOMPARE(dialog->isVisible(), refused);
        QCOMPARE(saved.size(), refused ? 0 : 1);
        if (edit) {
            QCOMPARE(storedEmail(ownId), stored);
        } else if (!refused) {
            // Relies on the service listing the newest supplier first. Of the three rows only the
            // new one has the e-mail with the trailing space.
            QCOMPARE(storedEmail(LocalSupplierService::instance().getAllSuppliers().first().id.value()), stored);
        } else {
            // The two suppliers stored above and no third one.
            QCOMPARE(LocalSupplierService::instance().getAllSuppliers().size(), 2);
        }
    }

    // The edit keeps the local id, the creation time and the stored server id; a country that is none
    // of the twelve shows the hint and is stored again, trimmed.
    void editKeepsIdentity() {
        Supplier supplier;
        supplier.firstName = QStringLiteral("Noor");
        supplier.lastName = QStringLiteral("Mills");
        supplier.country = QStringLiteral(" Sri Lanka ");
        supplier.status = false;
        supplier.createdOn = QDateTime(QDate(2023, 1, 2), QTime(9, 30));
        const qint64 id = LocalSupplierService::instance().addSupplier(supplier);
        // Set on the row after the insert, so the edit has a server id that it must not lose.
        LocalSupplierService::instance().updateServerId(id, 88);
        openEdit(storedRow(id));
        auto* country = dialog->findChild<QComboBox*>(QStringLiteral("supplierCountry"));
        // An index of -1 means that no entry is selected, which is when the combo box shows its
        // placeholder text. The stored country must still survive a save in this state.
        QCOMPARE(country->currentIndex(), -1);
        QCOMPARE(country->placeholderText(), QStringLiteral("Select Country"));
        QVERIFY(!dialog->findChild<ToggleSwitch*>(QStringLiteral("supplierStatus"))->isChecked());
        field("supplierPhone")->setText(QStringLiteral(" 0300 "));
        save();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().id, id);
        // The supplier given to the callback carries no server id, although the row still has 88.
        // Code that needs the server id after an edit has to read it from the database.
        QVERIFY(!saved.first().serverId);
        const Supplier stored = storedRow(id);
        QCOMPARE(stored.serverId, std::optional<qint64>(88));
        QCOMPARE(stored.createdOn, QDateTime(QDate(2023, 1, 2), QTime(9, 30)));
        QCOMPARE(stored.country, QStringLiteral("Sri Lanka"));
        QCOMPARE(stored.phone, QStringLiteral("0300"));
        QVERIFY(!stored.status);
        // The edited row counts as not synced even though it already has a server id.
        QCOMPARE(stored.isSynced, 0);
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Supplier updated successfully!")});
    }

    void countryIsChosenFromTheList() {
        openAdd();
        auto* country = dialog->findChild<QComboBox*>(QStringLiteral("supplierCountry"));
        QCOMPARE(country->count(), 12);
        QCOMPARE(country->itemText(8), QStringLiteral("Pakistan"));
        country->setCurrentIndex(8);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand after the index is set.
        emit country->activated(8);
        fill(QStringLiteral("Ali"), QStringLiteral("Traders"), QString());
        save();
        QCOMPARE(LocalSupplierService::instance().getAllSuppliers().first().country, QStringLiteral("Pakistan"));
    }

    // Only a picture file on this computer is taken; the path is kept, the file stays where it is.
    void pictures_data() {
        // "chosen" selects what the fake chooser below does. Cancelling is no error and shows no
        // toast, while a failing chooser has its message appended to the dialog's own text.
        QTest::addColumn<QString>("chosen"); // "png", "text", "remote", "cancel", "fails"
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("a PNG") << "png" << true << QStringList{"Image added"};
        QTest::newRow("a text file named .png") << "text" << false << QStringList{"Choose a JPEG or PNG picture."};
        QTest::newRow("a network share") << "remote" << false
                                         << QStringList{"Choose a picture stored on this computer."};
        QTest::newRow("cancelled") << "cancel" << false << QStringList();
        QTest::newRow("the picker fails") << "fails" << false << QStringList{"Failed to pick image: no dialog"};
    }

    void pictures() {
        QFETCH(QString, chosen);
        QFETCH(bool, taken);
        QFETCH(QStringList, toasts);
        const QString png = picture(QStringLiteral("logo.png"), "PNG");
        const QString text = env.path(QStringLiteral("notes.png"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name ends in .png but the content is no picture, so this row passes only if the
        // content is looked at.
        file.write("not a picture");
        file.close();
        // Captures by value, because the chooser stays installed after this function has returned,
        // until cleanup clears it.
        ImageFilePicker::setChooser([=](QWidget*) -> std::optional<QString> {
            if (chosen == QLatin1String("png")) {
                return png;
            }
            if (chosen == QLatin1String("text")) {
                return text;
            }
            if (chosen == QLatin1String("remote")) {
                // Two leading slashes make this a network path; it is refused with a message of
                // its own, different from the one for a file that is no picture.
                return QStringLiteral("//fileserver/share/logo.png");
            }
            if (chosen == QLatin1String("fails")) {
                throw AppError(QStringLiteral("no dialog"));
            }
            return std::nullopt;
        });
        openAdd();
        dialog->pickImage();
        QCOMPARE(ShellFixture::toastMessages(), toasts);
        QCOMPARE(dialog->imagePath().has_value(), taken);
        auto* photo = dialog->findChild<PhotoBox*>(QStringLiteral("supplierPhoto"));
        QCOMPARE(photo->showsPicture(), taken);
        // isVisible is true only if the parents are visible as well, which holds because openAdd
        // shows the dialog.
        QCOMPARE(dialog->findChild<QToolButton*>(QStringLiteral("supplierPhotoRemove"))->isVisible(), taken);
        if (taken) {
            // The remove button has to undo both the stored path and the picture on screen.
            QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("supplierPhotoRemove")), Qt::LeftButton);
            QVERIFY(!dialog->imagePath());
            QVERIFY(!photo->showsPicture());
        }
    }

    void aRemovedPictureIsStoredAsNone() {
        Supplier supplier;
        supplier.firstName = QStringLiteral("Noor");
        supplier.lastName = QStringLiteral("Mills");
        supplier.imagePath = picture(QStringLiteral("noor.png"), "PNG");
        const qint64 id = LocalSupplierService::instance().addSupplier(supplier);
        openEdit(storedRow(id));
        QVERIFY(dialog->findChild<PhotoBox*>(QStringLiteral("supplierPhoto"))->showsPicture());
        // Changes the dialog only; the path leaves the row with the save that follows.
        dialog->removeImage();
        save();
        QVERIFY(!storedRow(id).imagePath);
    }
};

// Creates the QApplication the widgets need and runs the private slots as tests. The .moc include
// after it is required because a class with Q_OBJECT is declared in a source file.
QTEST_MAIN(SupplierFormDialogTest)
#include "supplier_form_dialog_test.moc"

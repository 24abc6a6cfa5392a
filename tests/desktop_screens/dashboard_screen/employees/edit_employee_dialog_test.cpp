/*
 * Opens the employee edit dialog on a row already in LocalEmployeeService, changes its fields,
 * clicks update and compares the toasts, the dialog's state and the row read back. A test signs in
 * first, stores an employee, and then opens the dialog with that row and a callback that counts
 * successful updates. The dialog deletes itself on close, so it is held by a guarded pointer and
 * cleared away before the shell it was built on. Refused updates must leave both the row and the
 * open dialog as they were.
 */
#include "core/shell/app_routes.h"
#include "core/widgets/date_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/employees/edit_employee_dialog.h"
#include "providers/app_providers.h"
#include "services/local_employee_service.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

class EditEmployeeDialogTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    std::unique_ptr<ShellFixture> shell;
    // Turns null by itself when the dialog is destroyed after closing, so a test can ask about it
    // without touching freed memory.
    QPointer<EditEmployeeDialog> dialog;
    // Counts runs of the callback given to the dialog. The same test object serves all tests, so
    // init sets it back to 0.
    int afterUpdates = 0;

    // Finds the date fields too, for example field("dateOfBirth"), as long as they derive from
    // QLineEdit.
    QLineEdit* field(const char* name) const { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    void update() const {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("updateEmployee")), Qt::LeftButton);
    }
    // Reads the row from the service anew each time, so checks see what was saved and not what the
    // dialog shows. value() throws for an id that no longer exists.
    static Employee stored(qint64 id) { return LocalEmployeeService::instance().getEmployeeById(id).value(); }

    // Code and e-mail are parameters so that tests can build clashes. Gender is stored as an empty
    // string while the joining date stays unset, which gives the dialog both kinds of missing
    // value to show.
    qint64 addStored(const QString& code, const QString& email) {
        Employee employee;
        employee.firstName = QStringLiteral("Asad");
        employee.lastName = QStringLiteral("Ali");
        employee.empCode = code;
        employee.email = email;
        employee.gender = QString();
        employee.bloodGroup = QStringLiteral("O+");
        employee.city = QStringLiteral("Multan");
        employee.bankName = QStringLiteral("Meezan");
        employee.dateOfBirth = QDateTime(QDate(1990, 3, 5), QTime(0, 0));
        return LocalEmployeeService::instance().addEmployee(employee);
    }

    // An empty list signs in the owner, otherwise a staff user with just these actions. It ends on
    // the employees page, whose window openFor() needs as the dialog's parent.
    void signIn(const QStringList& actions) {
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret1"), QStringLiteral("owner"));
        qint64 id = owner;
        if (!actions.isEmpty()) {
            id = ShellFixture::addUser(QStringLiteral("editor@shop.test"), QStringLiteral("secret1"),
                                       QStringLiteral("staff"), owner);
            ShellFixture::grantActions(owner, id, QStringLiteral("employees"), actions);
        }
        QVERIFY(shell->signInAs(id));
        shell->open(AppRoutes::employees);
    }

    void openFor(qint64 id) {
        // The dialog gets the row as it is read at this moment, so an employee has to be stored
        // before this call.
        dialog = new EditEmployeeDialog(
            shell->providers().user(), shell->providers().employee(), stored(id), [this] { ++afterUpdates; },
            shell->page()->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, unlike exec(), so the test can go on to operate the dialog.
        dialog->open();
    }

private slots:
    void init() {
        env.resetDatabase();
        LocalEmployeeService::instance().init();
        shell = std::make_unique<ShellFixture>();
        afterUpdates = 0;
    }

    void cleanup() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(widget)) {
                widget->close();
            }
        }
        // Closing only schedules the deletion. Handling the deferred deletes here destroys the
        // dialogs while the shell and the providers they were given still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
        dialog = nullptr;
    }

    void opensWithTheStoredValues() {
        signIn({});
        openFor(addStored(QStringLiteral("E-1"), QStringLiteral("asad@shop.pk")));
        QCOMPARE(field("firstName")->text(), QStringLiteral("Asad"));
        QCOMPARE(field("city")->text(), QStringLiteral("Multan"));
        // Day first with slashes, where the add form uses dashes. An unset date leaves the text
        // empty, so the dd/mm/yyyy placeholder shows.
        QCOMPARE(field("dateOfBirth")->text(), QStringLiteral("05/03/1990"));
        QCOMPARE(field("joiningDate")->text(), QString());
        QCOMPARE(field("joiningDate")->placeholderText(), QStringLiteral("dd/mm/yyyy"));
        // The empty gender the add screen stores is not an option: "Select" shows.
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("gender"))->currentIndex(), -1);
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("bloodGroup"))->currentText(),
                 QStringLiteral("O+"));
        QVERIFY(dialog->findChild<ToggleSwitch*>(QStringLiteral("statusSwitch"))->isChecked());
    }

    // An employee may be stored without an e-mail, but the dialog does not save one that way. The
    // message appears in a label beside the form's fields, and the edited city must not reach the
    // row.
    void anEmptyEmailIsRequired() {
        signIn({});
        const qint64 id = addStored(QStringLiteral("E-1"), QString());
        openFor(id);
        field("city")->setText(QStringLiteral("Lahore"));
        update();
        auto* required = dialog->findChild<QLabel*>(QStringLiteral("emailRequired"));
        QVERIFY(required->isVisible());
        QCOMPARE(required->text(), QStringLiteral("Required"));
        QVERIFY(!dialog->isSaving());
        QCOMPARE(stored(id).city, QStringLiteral("Multan"));
        QVERIFY(dialog->isVisible());
    }

    void requiredNamesAndCode() {
        signIn({});
        openFor(addStored(QStringLiteral("E-1"), QStringLiteral("asad@shop.pk")));
        // Two spaces count as no code. The e-mail is valid here, so its "Required" label has to
        // stay hidden and the toast alone reports the problem.
        field("empCode")->setText(QStringLiteral("  "));
        update();
        QCOMPARE(ShellFixture::toastMessages(),
                 QStringList{QStringLiteral("First name, last name and employee code are required")});
        QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("emailRequired"))->isVisible());
    }

    // Changes some fields and leaves others alone, to show that an update clears what was emptied
    // without harming the rest.
    void emptiedFieldsAreStoredEmptyAndChoicesKept() {
        signIn({});
        const qint64 id = addStored(QStringLiteral("E-1"), QStringLiteral("asad@shop.pk"));
        openFor(id);
        field("city")->setText(QStringLiteral("   "));
        field("bankName")->clear();
        field("designation")->setText(QStringLiteral(" Cashier "));
        dialog->findChild<ToggleSwitch*>(QStringLiteral("statusSwitch"))->setChecked(false);
        update();
        QTRY_COMPARE(afterUpdates, 1);
        // After closing, the dialog may already be deleted or may still be hidden and waiting for
        // deletion; both count as closed.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(ShellFixture::toastMessages(),
                 QStringList{QStringLiteral("Employee updated successfully!")});
        const Employee after = stored(id);
        // A city of three spaces and a cleared bank name both become no value, and " Cashier " is
        // stored trimmed.
        QVERIFY(!after.city.has_value());
        QVERIFY(!after.bankName.has_value());
        QCOMPARE(after.designation, QStringLiteral("Cashier"));
        // With no option chosen, the gender stays the empty string it was before the update.
        QCOMPARE(after.gender, QString());
        QCOMPARE(after.bloodGroup, QStringLiteral("O+"));
        QCOMPARE(after.dateOfBirth, QDateTime(QDate(1990, 3, 5), QTime(0, 0)));
        QVERIFY(!after.status);
        QCOMPARE(after.isSynced, 0);
    }

    void changedEmailOrCodeMustBeFree_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("toast");

        QTest::newRow("another's e-mail") << "sana@shop.pk"
                                          << "E-1"
                                          << "Email already registered";
        QTest::newRow("another's code") << "asad@shop.pk"
                                        << "E-2"
                                        << "Employee code already exists";
        // A row must not clash with itself, neither with unchanged values nor when only the letter
        // case of its e-mail differs.
        QTest::newRow("own values kept") << "asad@shop.pk"
                                         << "E-1"
                                         << "Employee updated successfully!";
        QTest::newRow("e-mail in other letter case") << "ASAD@shop.pk"
                                                     << "E-1"
                                                     << "Employee updated successfully!";
    }

    void changedEmailOrCodeMustBeFree() {
        QFETCH(QString, email);
        QFETCH(QString, code);
        QFETCH(QString, toast);
        signIn({});
        const qint64 id = addStored(QStringLiteral("E-1"), QStringLiteral("asad@shop.pk"));
        addStored(QStringLiteral("E-2"), QStringLiteral("sana@shop.pk"));
        openFor(id);
        field("email")->setText(email);
        field("empCode")->setText(code);
        update();
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{toast});
        QCOMPARE(stored(id).email, toast.startsWith(QLatin1String("Employee updated"))
                                       ? email
                                       : QStringLiteral("asad@shop.pk"));
    }

    // The test builds the dialog itself, so a user with only "view" gets as far as clicking
    // update. The refusal must come there and leave the city at Multan.
    void theEditRightIsTestedAtSave() {
        signIn({QStringLiteral("view")});
        const qint64 id = addStored(QStringLiteral("E-1"), QStringLiteral("asad@shop.pk"));
        openFor(id);
        field("city")->setText(QStringLiteral("Lahore"));
        update();
        QCOMPARE(ShellFixture::toastMessages(),
                 QStringList{QStringLiteral("You don't have permission to edit employees.")});
        QCOMPARE(stored(id).city, QStringLiteral("Multan"));
    }

    void aRowDeletedMeanwhileFailsTheUpdate() {
        signIn({QStringLiteral("view"), QStringLiteral("edit")});
        const qint64 id = addStored(QStringLiteral("E-1"), QStringLiteral("asad@shop.pk"));
        openFor(id);
        // Removes the row behind the open dialog, so the update finds nothing to change. The
        // dialog must then stay open with saving ended, and the callback must not run.
        LocalEmployeeService::instance().deleteEmployee(id);
        update();
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Update failed")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(afterUpdates, 0);
        QVERIFY(!dialog->isSaving());
    }

    // Here a joining date may lie in the future, up to 1 January 2100, while the birth date still
    // ends today.
    void joiningDateMayLieAhead() {
        signIn({});
        openFor(addStored(QStringLiteral("E-1"), QStringLiteral("asad@shop.pk")));
        // Clicks the field and returns the visible picker, or null. Testing visibility keeps the
        // second call from returning the joining picker that was accepted before.
        const auto pickerOf = [this](const char* name) {
            QTest::mouseClick(dialog->findChild<DateField*>(QLatin1String(name)), Qt::LeftButton);
            DatePickerDialog* picker = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<DatePickerDialog*>(widget); found && found->isVisible()) {
                    picker = found;
                }
            }
            return picker;
        };
        DatePickerDialog* joining = pickerOf("joiningDate");
        QVERIFY(joining != nullptr);
        QCOMPARE(joining->calendar()->maximumDate(), QDate(2100, 1, 1));
        // The joining date is unset, so the picker starts on today.
        QCOMPARE(joining->selectedDate(), QDate::currentDate());
        joining->calendar()->setSelectedDate(QDate(2099, 12, 31));
        joining->accept();
        QCOMPARE(field("joiningDate")->text(), QStringLiteral("31/12/2099"));
        DatePickerDialog* birth = pickerOf("dateOfBirth");
        QCOMPARE(birth->calendar()->maximumDate(), QDate::currentDate());
        QCOMPARE(birth->calendar()->minimumDate(), QDate(1950, 1, 1));
        birth->reject();
    }

    void parseDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");

        // A null QDate marks texts that must give no date. In 05/03/1990/7 the first three parts
        // make the date and the fourth is dropped, so it still reads as 5 March 1990.
        QTest::newRow("picked") << "05/03/1990" << QDate(1990, 3, 5);
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("two parts") << "05/03" << QDate();
        QTest::newRow("a part that is no number") << "xx/03/1990" << QDate();
        QTest::newRow("extra parts ignored") << "05/03/1990/7" << QDate(1990, 3, 5);
    }

    void parseDate() {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        const std::optional<QDateTime> parsed = EditEmployeeDialog::parseDate(text);
        // An empty result is compared as a null QDate, which lets one line cover both accepted and
        // refused texts.
        QCOMPARE(parsed ? parsed->date() : QDate(), day);
    }
};

QTEST_MAIN(EditEmployeeDialogTest)
#include "edit_employee_dialog_test.moc"

/*
 * Checks EmployeeForm from the outside: a test calls open() with a mode and perhaps an employee,
 * then finds the form's controls by object name and compares their kind, their tab order or their
 * text. The object names are thus part of what is tested, and renaming a control in the form
 * breaks the lookups here. For the round trip, everyFieldSet() supplies an employee, the edit form
 * takes it in, and record() gives back one that is compared as a map.
 */
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/employees/employee_form.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {
// An employee with every field the edit form shows set.
Employee everyFieldSet() {
    Employee employee;
    employee.id = 12;
    employee.serverId = 40;
    employee.firstName = QStringLiteral("Asad");
    employee.lastName = QStringLiteral("Ali");
    employee.email = QStringLiteral("asad@shop.pk");
    employee.contactNumber = QStringLiteral("0300 1234567");
    employee.empCode = QStringLiteral("E-1");
    // The form's date text has no time of day, so midnight is a time that can be rebuilt from that
    // text alone.
    employee.dateOfBirth = QDateTime(QDate(1990, 3, 5), QTime(0, 0));
    employee.joiningDate = QDateTime(QDate(2024, 7, 1), QTime(0, 0));
    // The edit form offers gender as a list, so it gets a real word here instead of one of the
    // numbered texts made below.
    employee.gender = QStringLiteral("Male");
    employee.bloodGroup = QStringLiteral("O+");
    int next = 0;
    // Going through pointers to members gives the fields different texts, from "value 1" for
    // nationality to "value 20" for branch. Two fields swapped by the form would therefore show up
    // in the comparison, which one shared text would hide.
    for (std::optional<QString> Employee::*text : {&Employee::nationality,
                                                   &Employee::shift,
                                                   &Employee::department,
                                                   &Employee::designation,
                                                   &Employee::about,
                                                   &Employee::address,
                                                   &Employee::country,
                                                   &Employee::state,
                                                   &Employee::city,
                                                   &Employee::zipcode,
                                                   &Employee::emergencyContact1,
                                                   &Employee::emergencyRelation1,
                                                   &Employee::emergencyName1,
                                                   &Employee::emergencyContact2,
                                                   &Employee::emergencyRelation2,
                                                   &Employee::emergencyName2,
                                                   &Employee::bankName,
                                                   &Employee::accountNumber,
                                                   &Employee::ifsc,
                                                   &Employee::branch}) {
        employee.*text = QStringLiteral("value %1").arg(++next);
    }
    employee.profileImagePath = QStringLiteral("/photos/asad.png");
    // Off, so that a switch left on instead of being set from the employee is noticed.
    employee.status = false;
    employee.createdOn = QDateTime(QDate(2024, 7, 1), QTime(9, 30));
    // Starts as synced so that the drop to 0 on saving can be seen.
    employee.isSynced = 1;
    return employee;
}
} // namespace

// The employee form in its two modes: what each shows, the order the tab key walks it, and that an
// edit saved untouched stores the employee as it was.
class EmployeeFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EmployeeForm> form;

    // Without an employee the form gets a default one, which is what the add mode rows use. The
    // window has to be on screen before a test goes on, since focus and the tab key reach visible
    // widgets only.
    void open(EmployeeForm::Mode mode, const Employee& employee = Employee()) {
        form = std::make_unique<EmployeeForm>(mode, employee);
        form->resize(1100, 1600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

private slots:
    // Qt Test runs this after each test function and each data row, also after a failed one, so no
    // form stays open to take the focus from the next.
    void cleanup() { form.reset(); }

    // What a control is in each mode: "text", "choice", "switch", "button" or "" for none.
    void controlsOfEachMode_data() {
        // The column names and types must match the QFETCH lines of controlsOfEachMode(). The
        // plain literals streamed into the rows are stored as QString.
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("add: nationality from a list") << false << "nationality"
                                                      << "choice";
        QTest::newRow("edit: nationality typed") << true << "nationality"
                                                 << "text";
        QTest::newRow("add: state from a list") << false << "state"
                                                << "choice";
        QTest::newRow("edit: state typed") << true << "state"
                                           << "text";
        QTest::newRow("add: gender from a list") << false << "gender"
                                                 << "choice";
        QTest::newRow("edit: gender from a list") << true << "gender"
                                                  << "choice";
        QTest::newRow("add: no department") << false << "department"
                                            << "";
        QTest::newRow("edit: department") << true << "department"
                                          << "text";
        QTest::newRow("add: no status") << false << "statusSwitch"
                                        << "";
        QTest::newRow("edit: status") << true << "statusSwitch"
                                      << "switch";
        QTest::newRow("add: remove the photo") << false << "removeImage"
                                               << "button";
        QTest::newRow("edit: no remove") << true << "removeImage"
                                         << "";
        QTest::newRow("edit: upload") << true << "uploadPhoto"
                                      << "button";
    }

    void controlsOfEachMode() {
        QFETCH(bool, edit);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        open(edit ? EmployeeForm::Mode::edit : EmployeeForm::Mode::add);
        // findChild() also returns hidden widgets, so a row that expects "" asks for the control
        // not to be built at all, not merely to be hidden.
        QWidget* found = form->findChild<QWidget*>(name);
        QString shown;
        // A qobject_cast of null gives null, so a missing control falls through all the branches
        // and leaves the text null, which compares equal to the "" of the row.
        if (qobject_cast<QComboBox*>(found) != nullptr) {
            shown = QStringLiteral("choice");
        } else if (qobject_cast<QLineEdit*>(found) != nullptr) {
            shown = QStringLiteral("text");
        } else if (qobject_cast<ToggleSwitch*>(found) != nullptr) {
            shown = QStringLiteral("switch");
        } else if (qobject_cast<QPushButton*>(found) != nullptr) {
            shown = QStringLiteral("button");
        }
        QCOMPARE(shown, kind);
    }

    // Tab walks each row left to right, then the next row.
    void tabOrder_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("walked");
        // The two modes differ in order as well as in length: empCode comes fifth when adding and
        // third when editing.
        QTest::newRow("add") << false << QStringList{"firstName",     "lastName",    "email",
                                                     "contactNumber", "empCode",     "dateOfBirth",
                                                     "gender",        "nationality", "joiningDate"};
        QTest::newRow("edit") << true
                              << QStringList{"firstName",     "lastName",   "empCode",     "email",
                                             "contactNumber", "gender",     "dateOfBirth", "bloodGroup",
                                             "nationality",   "joiningDate"};
    }

    void tabOrder() {
        QFETCH(bool, edit);
        QFETCH(QStringList, walked);
        open(edit ? EmployeeForm::Mode::edit : EmployeeForm::Mode::add);
        // QApplication::focusWidget() is null while no window of the application is active, and
        // the steps below dereference it.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->findChild<QLineEdit*>(QStringLiteral("firstName"))->setFocus();
        QStringList names{QApplication::focusWidget()->objectName()};
        // The first name is already in the list, so the nine names of the add row take eight tabs.
        // What follows the last expected name is not checked.
        for (qsizetype step = 1; step < walked.size(); ++step) {
            // The key goes to whichever widget has the focus now, so the walk follows the form's
            // real chain.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(names, walked);
    }

    // Every field shown is filled from the employee, so saving without a change stores it again as it
    // was (only unsynced).
    void untouchedEditStoresTheSame() {
        const Employee stored = everyFieldSet();
        open(EmployeeForm::Mode::edit, stored);
        // Day 5 and month 3 differ, so a swapped format would read "03/05/1990" and fail.
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("dateOfBirth"))->text(),
                 QStringLiteral("05/03/1990"));
        QCOMPARE(form->findChild<QPlainTextEdit*>(QStringLiteral("about"))->toPlainText(), *stored.about);
        QVERIFY(form->requiredTyped());
        QVERIFY(form->markBlankRequired());
        // The expected employee still has its ids and its createdOn of 09:30, although record() is
        // handed the current time. Comparing the maps covers every value that toMap() carries.
        Employee expected = stored;
        expected.isSynced = 0;
        QCOMPARE(form->record(QDateTime::currentDateTime()).toMap(), expected.toMap());
    }
};

// Makes a main() with a QApplication. The moc file is included after the class because Q_OBJECT is
// used in a .cpp file.
QTEST_MAIN(EmployeeFormTest)
#include "employee_form_test.moc"

/*
 * Drives the add-employee form through its own widgets inside a shell fixture, then checks the
 * toasts, the current route and the rows held by LocalEmployeeService. The form tests sign in a
 * user first, because the route and the save both depend on that user's rights, then open the form
 * and fill it by object name. Refusals decided within the click are compared at once, while
 * outcomes that arrive later are awaited with the QTRY macros. Database, shell, form pointer and
 * picture chooser are shared state, set up again around each test so that no row or stub leaks
 * into the next.
 */
#include "core/shell/app_routes.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/date_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/photo_box.h"
#include "desktop_screens/app_screens.h"
#include "desktop_screens/dashboard_screen/employees/add_employee_screen.h"
#include "providers/app_providers.h"
#include "services/local_employee_service.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {
// Compares codes exactly and returns a copy of the first match. Without a match the result is
// empty, and a caller's value() then throws instead of reading a made-up employee.
std::optional<Employee> employeeWithCode(const QString& code) {
    for (const Employee& employee : LocalEmployeeService::instance().getAllEmployees()) {
        if (employee.empCode == code) {
            return employee;
        }
    }
    return std::nullopt;
}

// Keeps index order, so comparing the result with a literal list checks the order of the options
// as well as their texts.
QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    return items;
}
} // namespace

class AddEmployeeScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Owned here; init builds it and cleanup destroys it, also between the data rows of one test.
    std::unique_ptr<ShellFixture> shell;
    // Borrowed from the shell's current page and never deleted here. It must be set before text(),
    // choice() or save() is called, because they search below it.
    AddEmployeeScreen* form = nullptr;

    // findChild matches both type and object name and gives null otherwise, so renaming a widget
    // in the form breaks the tests that look it up.
    QLineEdit* text(const char* name) const { return form->findChild<QLineEdit*>(QLatin1String(name)); }
    QComboBox* choice(const char* name) const { return form->findChild<QComboBox*>(QLatin1String(name)); }
    // Sends a real click, so the button's own handling runs. The click is delivered before this
    // returns, which lets tests check immediate refusals on the next line.
    void save() const {
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("saveEmployee")), Qt::LeftButton);
    }

    // An empty list signs in the owner. Otherwise a staff user is created under that owner and
    // granted the listed actions on the employees module: {"view"} gives a clerk who may look at
    // employees but not add them.
    void signIn(const QStringList& actions) {
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret1"), QStringLiteral("owner"));
        qint64 id = owner;
        if (!actions.isEmpty()) {
            id = ShellFixture::addUser(QStringLiteral("clerk@shop.test"), QStringLiteral("secret1"),
                                       QStringLiteral("staff"), owner);
            ShellFixture::grantActions(owner, id, QStringLiteral("employees"), actions);
        }
        QVERIFY(shell->signInAs(id));
    }

    void openForm() {
        // The cast gives null when the shell shows some other page, for example after the route
        // was refused, so the check below also proves that the route opened.
        form = qobject_cast<AddEmployeeScreen*>(shell->open(AppRoutes::addEmployee));
        QVERIFY(form != nullptr);
    }

    // Sets the texts exactly as given, without trimming, so that tests can pass blanks and stray
    // spaces on to the form.
    void fillRequired(const QString& first, const QString& last, const QString& code) {
        text("firstName")->setText(first);
        text("lastName")->setText(last);
        text("empCode")->setText(code);
    }

    // The picker is a window of its own, so it is looked up among the top-level widgets after the
    // click. This relies on the click returning while the picker is still open. Null means that no
    // picker appeared.
    DatePickerDialog* openPicker(DateField* field) {
        QTest::mouseClick(field, Qt::LeftButton);
        DatePickerDialog* picker = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A picker closed earlier in the same test may still exist, so hidden ones are
            // skipped.
            if (auto* dialog = qobject_cast<DatePickerDialog*>(widget); dialog && dialog->isVisible()) {
                picker = dialog;
            }
        }
        return picker;
    }

    QString writePicture(const QString& name) const {
        QImage image(QSize(120, 80), QImage::Format_RGB32);
        // A QImage built from a size and a format starts with undefined pixels, so it is filled
        // before it is saved.
        image.fill(Qt::darkCyan);
        const QString path = env.path(name);
        image.save(path, "PNG");
        return path;
    }

private slots:
    // The order matters: the database is reset first, the service is then initialised on the fresh
    // one, and the shell comes last.
    void init() {
        env.resetDatabase();
        LocalEmployeeService::instance().init();
        shell = std::make_unique<ShellFixture>();
        ImageFilePicker::setChooser({});
    }

    void cleanup() {
        // The chooser is set through a static call and outlives the form, so a stub left here
        // would answer the next test's pick.
        ImageFilePicker::setChooser({});
        // topLevelWidgets() returns a list by value, so closing dialogs does not disturb the loop.
        // They are closed while the shell still exists, which also covers a picker left open by a
        // test that failed halfway.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(widget)) {
                widget->close();
            }
        }
        shell.reset();
        form = nullptr;
    }

    // The add right is tested in two places, on the way to the route and again at save. A clerk
    // with only "view" has to be stopped by both.
    void withoutTheAddRightTheFormNeitherOpensNorSaves() {
        signIn({QStringLiteral("view")});
        shell->open(AppRoutes::employees);
        // A refused push gives null and leaves the employees page current, with exactly one toast.
        QVERIFY(shell->navigator().pushNamed(AppRoutes::addEmployee) == nullptr);
        QCOMPARE(shell->routeName(), AppRoutes::employees);
        QCOMPARE(ShellFixture::toastMessages(),
                 QStringList{QStringLiteral("You don't have permission to access this module.")});

        // Placed without the route's guard, it still refuses to save.
        shell->navigator().push(AppScreens::getRoutes(shell->providers()).value(AppRoutes::addEmployee)(nullptr));
        // The screen was pushed directly instead of through shell->open(), so the form is taken
        // from the current page.
        form = qobject_cast<AddEmployeeScreen*>(shell->page());
        QVERIFY(form != nullptr);
        fillRequired(QStringLiteral("Asad"), QStringLiteral("Ali"), QStringLiteral("E-1"));
        save();
        // Looks for the message anywhere in the list, because the toast of the refused navigation
        // may still be there.
        QTRY_VERIFY(ShellFixture::toastMessages().contains(
            QStringLiteral("You don't have permission to add employees.")));
        QVERIFY(LocalEmployeeService::instance().getAllEmployees().isEmpty());
    }

    void withTheAddRightTheFormOpens() {
        signIn({QStringLiteral("view"), QStringLiteral("add")});
        openForm();
        QCOMPARE(shell->routeName(), AppRoutes::addEmployee);
    }

    // Each row blanks one field and leaves the other two valid, so only that field can cause the
    // refusal. The row with three spaces shows that blanks count as empty.
    void requiredFields_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("code");

        QTest::newRow("no first name") << ""
                                       << "Ali"
                                       << "E-1";
        QTest::newRow("last name of spaces") << "Asad"
                                             << "   "
                                             << "E-1";
        QTest::newRow("no code") << "Asad"
                                 << "Ali"
                                 << "";
    }

    void requiredFields() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, code);
        signIn({});
        openForm();
        fillRequired(first, last, code);
        save();
        // Compared without waiting: the refusal has to come within the click, before any saving
        // starts. isSaving() must then be false, so the user can correct the field and try again.
        QCOMPARE(ShellFixture::toastMessages(),
                 QStringList{QStringLiteral("First name, last name and employee code are required")});
        QVERIFY(!form->isSaving());
        QVERIFY(LocalEmployeeService::instance().getAllEmployees().isEmpty());
        QCOMPARE(shell->routeName(), AppRoutes::addEmployee);
    }

    void takenCodeOrEmail_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("toast");

        QTest::newRow("code") << ""
                              << "E-1"
                              << "Employee code already exists";
        QTest::newRow("e-mail") << "asad@shop.pk"
                                << "E-2"
                                << "Email already registered";
        // Tested as typed by the form, refused trimmed by the register.
        QTest::newRow("code with a space") << ""
                                           << " E-1"
                                           << "Employee code already exists";
    }

    void takenCodeOrEmail() {
        QFETCH(QString, email);
        QFETCH(QString, code);
        QFETCH(QString, toast);
        signIn({});
        Employee existing;
        existing.firstName = QStringLiteral("Asad");
        existing.empCode = QStringLiteral("E-1");
        existing.email = QStringLiteral("asad@shop.pk");
        // Added straight through the service, so the form's save is the only one under test.
        LocalEmployeeService::instance().addEmployee(existing);
        openForm();
        fillRequired(QStringLiteral("Sana"), QStringLiteral("Khan"), code);
        text("email")->setText(email);
        text("city")->setText(QStringLiteral("Lahore"));
        save();
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{toast});
        // Waited for separately, as the saving flag may clear only after the toast appears.
        QTRY_VERIFY(!form->isSaving());
        // One row means that the existing employee is still the only one. The typed city must also
        // survive, so a refusal costs the user no input.
        QCOMPARE(LocalEmployeeService::instance().getAllEmployees().size(), 1);
        QCOMPARE(text("city")->text(), QStringLiteral("Lahore"));
        QCOMPARE(shell->routeName(), AppRoutes::addEmployee);
    }

    // Saves little more than the required fields and checks what the untouched ones become. The
    // name "  Asad " is stored trimmed as "Asad", and a missing birth date does not block the
    // save.
    void savedWithoutDateOfBirth() {
        signIn({});
        openForm();
        fillRequired(QStringLiteral("  Asad "), QStringLiteral("Ali"), QStringLiteral("E-7"));
        text("accountNumber")->setText(QStringLiteral("   "));
        form->findChild<QPlainTextEdit*>(QStringLiteral("about"))
            ->setPlainText(QString(80, QLatin1Char('x')));
        save();
        QTRY_COMPARE(shell->routeName(), AppRoutes::employees);
        QCOMPARE(ShellFixture::toastMessages().first(), QStringLiteral("Employee added successfully!"));
        const Employee stored = employeeWithCode(QStringLiteral("E-7")).value();
        QCOMPARE(stored.firstName, QStringLiteral("Asad"));
        QVERIFY(!stored.dateOfBirth.has_value());
        // The test never picks a joining date, so today's date is what the form supplies by
        // itself.
        QCOMPARE(stored.joiningDate.value().date(), QDate::currentDate());
        // Fields left empty are stored in two ways: department, gender and account number as an
        // empty string, country and city as no value. The account number of three spaces also ends
        // up empty.
        QCOMPARE(stored.department, QString());
        QCOMPARE(stored.gender, QString());
        QVERIFY(!stored.country.has_value());
        QVERIFY(!stored.city.has_value());
        QCOMPARE(stored.accountNumber, QString());
        QCOMPARE(stored.about->size(), 80);
        QVERIFY(stored.status);
        QVERIFY(!stored.profileImagePath.has_value());
        QCOMPARE(stored.isSynced, 0);
    }

    void optionListsInOrder() {
        signIn({});
        openForm();
        QCOMPARE(itemsOf(choice("gender")), (QStringList{"Male", "Female", "Other"}));
        QCOMPARE(itemsOf(choice("designation")), (QStringList{"Admin", "Manager", "Cashier", "Other"}));
        QCOMPARE(itemsOf(choice("bloodGroup")),
                 (QStringList{"A+", "A-", "B+", "B-", "O+", "O-", "AB+", "AB-"}));
        QCOMPARE(itemsOf(choice("state")),
                 (QStringList{"KPK", "Punjab", "Islamabad", "AJK", "Balochistan", "Sindh"}));
        // Index -1 means that nothing is chosen, so the placeholder shows and the first option is
        // not taken silently.
        QCOMPARE(choice("gender")->currentIndex(), -1);
        QCOMPARE(choice("gender")->placeholderText(), QStringLiteral("Select"));
    }

    // Follows a date all the way: picked in the calendar, written to the field as text, and read
    // back from the text when saving.
    void datesComeFromThePicker() {
        signIn({});
        openForm();
        auto* birth = form->findChild<DateField*>(QStringLiteral("dateOfBirth"));
        // Read-only to typing, so for the user the picker is the way to fill the field.
        QVERIFY(birth->isReadOnly());
        QCOMPARE(birth->placeholderText(), QStringLiteral("DD-MM-YYYY"));
        DatePickerDialog* picker = openPicker(birth);
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->calendar()->minimumDate(), QDate(1950, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate::currentDate());
        QCOMPARE(picker->selectedDate(), QDate::currentDate());
        // Selecting a day changes only the calendar; the field is checked after OK. The text puts
        // the day first, so 5 March 1990 becomes 05-03-1990.
        picker->calendar()->setSelectedDate(QDate(1990, 3, 5));
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
        QCOMPARE(birth->text(), QStringLiteral("05-03-1990"));

        // Closing without a pick keeps the text.
        picker = openPicker(birth);
        picker->reject();
        QCOMPARE(birth->text(), QStringLiteral("05-03-1990"));

        auto* joining = form->findChild<DateField*>(QStringLiteral("joiningDate"));
        picker = openPicker(joining);
        // On this form the joining date is capped at today, just like the birth date.
        QCOMPARE(picker->calendar()->maximumDate(), QDate::currentDate());
        picker->reject();

        fillRequired(QStringLiteral("Asad"), QStringLiteral("Ali"), QStringLiteral("E-3"));
        save();
        QTRY_COMPARE(shell->routeName(), AppRoutes::employees);
        // The stored value is the picked day at midnight.
        QCOMPARE(employeeWithCode(QStringLiteral("E-3"))->dateOfBirth,
                 QDateTime(QDate(1990, 3, 5), QTime(0, 0)));
    }

    void parseDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");

        // A null QDate stands for "no date expected". 31-02-2020 has three numeric parts but is no
        // calendar day, so it must be refused as well.
        QTest::newRow("picked") << "05-03-1990" << QDate(1990, 3, 5);
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("two parts") << "05-03" << QDate();
        QTest::newRow("not numbers") << "aa-bb-cccc" << QDate();
        QTest::newRow("no such day") << "31-02-2020" << QDate();
    }

    void parseDate() {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        const std::optional<QDateTime> parsed = AddEmployeeScreen::parseDate(text);
        // Maps an empty result to a null QDate, so accepted and refused texts go through the same
        // comparison.
        QCOMPARE(parsed ? parsed->date() : QDate(), day);
        if (parsed) {
            QCOMPARE(parsed->time(), QTime(0, 0));
        }
    }

    void photoPickRules_data() {
        QTest::addColumn<QString>("kind"); // "picture", "text", "share"
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("toast");

        QTest::newRow("a png") << "picture" << true << "Profile image added";
        QTest::newRow("a text file") << "text" << false << "Choose a JPEG or PNG picture.";
        QTest::newRow("a network share") << "share" << false << "Choose a picture stored on this computer.";
    }

    void photoPickRules() {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        QFETCH(QString, toast);
        signIn({});
        openForm();
        QString path = writePicture(QStringLiteral("face.png"));
        if (kind == QLatin1String("text")) {
            // The name ends in .png but the content is plain text, so a check of the extension
            // alone would let this file through.
            path = env.path(QStringLiteral("notes.png"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("plain words");
        } else if (kind == QLatin1String("share")) {
            // No such file is created; the path's form as a network share has to be enough for the
            // refusal, with a toast of its own.
            path = QStringLiteral("//fileserver/photos/face.png");
        }
        // Takes the place of the file dialog, which would otherwise wait for a user. The path is
        // captured by value because the chooser stays set beyond this statement.
        ImageFilePicker::setChooser([path](QWidget*) { return std::optional<QString>(path); });
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("changeImage")), Qt::LeftButton);
        QCOMPARE(ShellFixture::toastMessages(), QStringList{toast});
        auto* photo = form->findChild<PhotoBox*>(QStringLiteral("profilePhoto"));
        // A refused pick leaves the box without a path, and the remove button shows only while
        // there is a picture to remove.
        QCOMPARE(photo->path(), accepted ? path : QString());
        QCOMPARE(photo->showsPicture(), accepted);
        QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("removeImage"))->isVisible(), accepted);
        if (accepted) {
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("removeImage")), Qt::LeftButton);
            QVERIFY(photo->path().isEmpty());
            QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("removeImage"))->isVisible());
        }
    }

    void cancellingThePickerChangesNothing() {
        signIn({});
        openForm();
        // An empty optional is how the chooser reports a cancelled dialog. It must pass silently:
        // no toast and no path.
        ImageFilePicker::setChooser([](QWidget*) { return std::optional<QString>(); });
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("changeImage")), Qt::LeftButton);
        QVERIFY(ShellFixture::toastMessages().isEmpty());
        QVERIFY(form->findChild<PhotoBox*>(QStringLiteral("profilePhoto"))->path().isEmpty());
    }

    void backAndCancelReturnToTheList() {
        signIn({});
        // The list is opened first so that there is a page below the form for cancel to return to.
        shell->open(AppRoutes::employees);
        QVERIFY(shell->navigator().pushNamed(AppRoutes::addEmployee) != nullptr);
        form = qobject_cast<AddEmployeeScreen*>(shell->page());
        text("firstName")->setText(QStringLiteral("Unsaved"));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cancelAddEmployee")), Qt::LeftButton);
        QCOMPARE(shell->routeName(), AppRoutes::employees);
        // The name typed above must not reach the store.
        QVERIFY(LocalEmployeeService::instance().getAllEmployees().isEmpty());
    }
};

// Generates main() with a QApplication, which the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(AddEmployeeScreenTest)
#include "add_employee_screen_test.moc"

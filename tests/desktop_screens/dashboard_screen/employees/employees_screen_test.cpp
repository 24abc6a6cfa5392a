/*
 * Runs the employees screen inside a shell, on a database that is reset for each test. A test
 * signs a user in, stores its employees through LocalEmployeeService and then opens the screen, so
 * that the opening load finds them. It acts through clicks, typing, menu entries or the provider,
 * and reads the outcome from labels, the card model, dialogs and toasts. Loading, filtering and
 * dialogs may finish later in the event loop, which is why many checks are retried with the QTRY
 * macros.
 */
#include "core/shell/app_routes.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/dashboard_screen/employees/edit_employee_dialog.h"
#include "desktop_screens/dashboard_screen/employees/employee_card_delegate.h"
#include "desktop_screens/dashboard_screen/employees/employee_card_grid.h"
#include "desktop_screens/dashboard_screen/employees/employee_card_model.h"
#include "desktop_screens/dashboard_screen/employees/employee_details_dialog.h"
#include "desktop_screens/dashboard_screen/employees/employees_screen.h"
#include "providers/app_providers.h"
#include "providers/employee_provider.h"
#include "services/local_employee_service.h"
#include "support/open_dialogs.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

namespace {
Employee listedEmployee(const QString& code, const QString& first, const std::optional<QString>& designation,
                        int minutesAgo) {
    Employee employee;
    employee.firstName = first;
    employee.lastName = QStringLiteral("Test");
    employee.empCode = code;
    employee.designation = designation;
    // Sets the creation time back, so 2 gives a time 120 seconds ago and employees with different
    // values get different times. The joining date stays unset, which the details dialog test
    // relies on.
    employee.createdOn = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    return employee;
}

// Keeps the order of the menu, so comparing the result checks the order of the entries too.
QStringList menuEntries(QMenu* menu) {
    QStringList entries;
    for (QAction* action : menu->actions()) {
        entries << action->text();
    }
    return entries;
}
} // namespace

// Holds the fixture and the helpers that the tests share. The helpers that read the screen
// dereference it, so they may be called only after openScreen() has succeeded.
class EmployeesScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Declared after env, so it is destroyed before it. It is built in init() and dropped in
    // cleanup().
    std::unique_ptr<ShellFixture> shell;

    // Null when the shell's current page is of another type.
    EmployeesScreen* screen() const { return qobject_cast<EmployeesScreen*>(shell->page()); }
    EmployeeProvider& employees() const { return shell->providers().employee(); }
    // Gives the label's text, not a number, so callers compare with strings such as "40".
    QString count(const char* name) const {
        return screen()->findChild<QLabel*>(QLatin1String(name))->text();
    }
    // Names the page of the stack now in front: "employeesLoading" during a load, "noEmployees"
    // when there is no card to show.
    QString areaShown() const {
        return screen()
            ->findChild<QStackedWidget*>(QStringLiteral("employeeArea"))
            ->currentWidget()
            ->objectName();
    }
    // Reads the model behind the cards, so it gives the employees left after search and filter, in
    // card order.
    QStringList shownCodes() const {
        QStringList codes;
        for (const Employee& employee : screen()->grid()->cardModel()->employees()) {
            codes << employee.empCode;
        }
        return codes;
    }

    // The owner is created in both cases because a staff account is added under one. The actions
    // are granted only to roles other than owner; for the owner the list is ignored.
    void signIn(const QString& role, const QStringList& actions) {
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret1"), QStringLiteral("owner"));
        qint64 id = owner;
        if (role != QLatin1String("owner")) {
            id = ShellFixture::addUser(QStringLiteral("staff@shop.test"), QStringLiteral("secret1"), role,
                                       owner);
            ShellFixture::grantActions(owner, id, QStringLiteral("employees"), actions);
        }
        QVERIFY(shell->signInAs(id));
    }

    void openScreen() {
        // The opening loads, pushes (nothing to push offline) and loads again, each load on the
        // database reader.
        QVERIFY(shell->openLoaded<EmployeesScreen>(AppRoutes::employees) != nullptr);
        QVERIFY(screen() != nullptr);
        // Both conditions are needed: the provider may have finished while the loading page is
        // still in front.
        QTRY_VERIFY(!employees().isLoading() && areaShown() != QLatin1String("employeesLoading"));
        // Gives the event loop one turn, so that events already posted are handled before the test
        // looks at the screen.
        QTest::qWait(0);
    }

    // Opens the menu straight through the screen, without a click on the card. The row counts the
    // cards shown, not all stored employees.
    QMenu* menuOf(int row) { return screen()->openCardMenu(row, screen()->mapToGlobal(QPoint(200, 200))); }

    // Matches the exact text of the entry. Reaching the end without a match fails the test by name
    // instead of letting it wait for a dialog that can't come.
    void chooseFromMenu(QMenu* menu, const QString& entry) {
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                action->trigger();
                menu->close();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no menu entry ") + entry));
    }

private slots:
    // The service is initialised again after each reset, since its instance outlives the single
    // test, and the shell is built once the storage is ready.
    void init() {
        env.resetDatabase();
        LocalEmployeeService::instance().init();
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() {
        // A failed check returns from its test at once and can leave a dialog or menu open. These
        // are top-level windows, so they are closed here before the shell goes. The list is a
        // copy, so closing widgets does not disturb the loop.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(widget) || qobject_cast<QMenu*>(widget)) {
                widget->close();
            }
        }
        shell.reset();
    }

    void rightsDecideWhatIsOffered_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<QStringList>("menu");

        // The owner is granted nothing and is still offered everything.
        QTest::newRow("owner") << "owner" << QStringList() << true << QStringList{"View", "Edit", "Delete"};
        QTest::newRow("view only") << "staff" << QStringList{"view"} << false << QStringList{"View"};
        // The right to add affects the button alone; the card's menu stays at "View".
        QTest::newRow("view and add") << "staff" << QStringList{"view", "add"} << true << QStringList{"View"};
        // The role does not stand in for a right: an admin without "add" gets no add button.
        QTest::newRow("edit and delete") << "admin" << QStringList{"view", "edit", "delete"} << false
                                         << QStringList{"View", "Edit", "Delete"};
    }

    void rightsDecideWhatIsOffered() {
        QFETCH(QString, role);
        QFETCH(QStringList, actions);
        QFETCH(bool, addShown);
        QFETCH(QStringList, menu);
        signIn(role, actions);
        // One card is needed, as the click below aims at the menu button of row 0.
        LocalEmployeeService::instance().addEmployee(
            listedEmployee(QStringLiteral("E-1"), QStringLiteral("Asad"), {}, 1));
        openScreen();
        QCOMPARE(screen()->findChild<QPushButton*>(QStringLiteral("addEmployeeButton"))->isVisible(),
                 addShown);
        // The card's three-dot button opens its menu.
        QTest::mouseClick(screen()->grid()->viewport(), Qt::LeftButton, {},
                          screen()->grid()->menuButtonRect(0).center());
        QMenu* opened = nullptr;
        // The assignment inside the macro is repeated on each try, so the pointer is set once the
        // menu exists.
        QTRY_VERIFY((opened = screen()->findChild<QMenu*>(QStringLiteral("employeeCardMenu"))) != nullptr);
        QCOMPARE(menuEntries(opened), menu);
        opened->close();
    }

    void anEmptyRegister() {
        signIn(QStringLiteral("owner"), {});
        openScreen();
        for (const char* name : {"totalEmployees", "activeEmployees", "inactiveEmployees", "newJoiners"}) {
            QCOMPARE(count(name), QStringLiteral("0"));
        }
        auto* filter = screen()->findChild<QComboBox*>(QStringLiteral("designationFilter"));
        QCOMPARE(filter->count(), 1);
        // Compares the item's data instead of its label, as the filter is also looked up by data
        // elsewhere.
        QCOMPARE(filter->itemData(0).toString(), QStringLiteral("All"));
        QCOMPARE(areaShown(), QStringLiteral("noEmployees"));
    }

    void searchFiltersCardsWithoutMakingWidgets() {
        signIn(QStringLiteral("owner"), {});
        for (int n = 1; n <= 40; ++n) {
            // Even numbers become Asad and odd ones Bilal, so a search for one name leaves 20 of
            // the 40.
            LocalEmployeeService::instance().addEmployee(listedEmployee(
                QStringLiteral("E-%1").arg(n), n % 2 == 0 ? QStringLiteral("Asad") : QStringLiteral("Bilal"),
                QStringLiteral("Cashier"), n));
        }
        openScreen();
        // Taken with all 40 cards shown. The count must be the same with 20, which it would not be
        // if cards were widgets made or removed by the filter.
        const qsizetype widgets = screen()->findChildren<QWidget*>().size();
        QCOMPARE(shownCodes().size(), 40);
        auto* search = screen()->findChild<QLineEdit*>(QStringLiteral("employeeSearch"));
        // Capitals against the stored "Bilal" show that the search ignores case.
        QTest::keyClicks(search, QStringLiteral("BIL"));
        // Filtered once the typing pauses.
        QCOMPARE(shownCodes().size(), 40);
        QTRY_COMPARE(shownCodes().size(), 20);
        QCOMPARE(employees().searchQuery(), QStringLiteral("BIL"));
        // The figures count the whole register, not the matches.
        QCOMPARE(count("totalEmployees"), QStringLiteral("40"));
        QCOMPARE(screen()->findChildren<QWidget*>().size(), widgets);
        // Setting the text in code emits textChanged but not textEdited, so this step needs the
        // search to follow the former. No match leads to the same page as an empty register.
        search->setText(QStringLiteral("nobody"));
        QTRY_COMPARE(areaShown(), QStringLiteral("noEmployees"));
        QCOMPARE(count("totalEmployees"), QStringLiteral("40"));
    }

    void photosAreDecodedOnce() {
        signIn(QStringLiteral("owner"), {});
        QImage image(QSize(300, 300), QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        const QString photo = env.path(QStringLiteral("asad.png"));
        QVERIFY(image.save(photo));
        Employee withPhoto = listedEmployee(QStringLiteral("E-1"), QStringLiteral("Asad"), {}, 1);
        withPhoto.profileImagePath = photo;
        LocalEmployeeService::instance().addEmployee(withPhoto);
        Employee fromServer = listedEmployee(QStringLiteral("E-2"), QStringLiteral("Sana"), {}, 2);
        // A relative path for which the test creates no file, unlike the photo above.
        fromServer.profileImagePath = QStringLiteral("uploads/employees/2.png");
        LocalEmployeeService::instance().addEmployee(fromServer);
        openScreen();
        // The count is taken as the baseline only after at least one photo has been decoded.
        QTRY_VERIFY(screen()->grid()->cardDelegate()->decodedPhotos() >= 1);
        const int decoded = screen()->grid()->cardDelegate()->decodedPhotos();
        // "sana" takes Asad's card away and the empty text brings it back, so a photo forgotten
        // along with its card would be decoded again and raise the count.
        for (const char* text : {"asa", "as", "", "sana", ""}) {
            // Goes to the provider directly, which skips the pause that typing waits for.
            // repaint() then paints at once, where update() could merge several steps into one.
            employees().setSearchQuery(QString::fromLatin1(text));
            screen()->grid()->viewport()->repaint();
        }
        QCOMPARE(screen()->grid()->cardDelegate()->decodedPhotos(), decoded);
    }

    void designationFilterFallsBackToAll() {
        signIn(QStringLiteral("owner"), {});
        LocalEmployeeService::instance().addEmployee(
            listedEmployee(QStringLiteral("E-1"), QStringLiteral("Asad"), QStringLiteral("Cashier"), 2));
        LocalEmployeeService::instance().addEmployee(
            listedEmployee(QStringLiteral("E-2"), QStringLiteral("Sana"), QStringLiteral("Manager"), 1));
        openScreen();
        auto* filter = screen()->findChild<QComboBox*>(QStringLiteral("designationFilter"));
        // "All" and the two designations in use.
        QCOMPARE(filter->count(), 3);
        // QComboBox emits activated only for a choice made by the user, so the test emits it after
        // setting the index.
        filter->setCurrentIndex(filter->findData(QStringLiteral("Manager")));
        emit filter->activated(filter->currentIndex());
        QCOMPARE(shownCodes(), QStringList{QStringLiteral("E-2")});

        // With the filter on Manager, row 0 is E-2, the one employee with that designation.
        // Deleting it leaves the chosen designation without employees, which is what sends the
        // filter back to "All" and brings E-1 into view.
        chooseFromMenu(menuOf(0), QStringLiteral("Delete"));
        MessageDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = openDialog<MessageDialog>()) != nullptr);
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("deleteEmployeeConfirm")),
                          Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages(),
                     QStringList{QStringLiteral("Employee deleted successfully")});
        QTRY_COMPARE(employees().selectedDesignation(), QStringLiteral("All"));
        QCOMPARE(filter->currentData().toString(), QStringLiteral("All"));
        QCOMPARE(shownCodes(), QStringList{QStringLiteral("E-1")});
        QCOMPARE(count("totalEmployees"), QStringLiteral("1"));
    }

    void cancellingTheDeleteKeepsTheEmployee() {
        signIn(QStringLiteral("owner"), {});
        LocalEmployeeService::instance().addEmployee(
            listedEmployee(QStringLiteral("E-1"), QStringLiteral("Asad"), {}, 1));
        openScreen();
        chooseFromMenu(menuOf(0), QStringLiteral("Delete"));
        MessageDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = openDialog<MessageDialog>()) != nullptr);
        confirm->reject();
        // There is no event to wait for when nothing should happen, so a short wait gives an
        // unwanted delete time to show.
        QTest::qWait(20);
        QCOMPARE(shownCodes(), QStringList{QStringLiteral("E-1")});
        QVERIFY(ShellFixture::toastMessages().isEmpty());
    }

    void viewAndEditOpenTheirDialogs() {
        signIn(QStringLiteral("owner"), {});
        Employee employee = listedEmployee(QStringLiteral("E-1"), QStringLiteral("Asad"), {}, 1);
        // In lower case, to see that the details show the stored text unchanged.
        employee.gender = QStringLiteral("female");
        LocalEmployeeService::instance().addEmployee(employee);
        openScreen();
        chooseFromMenu(menuOf(0), QStringLiteral("View"));
        EmployeeDetailsDialog* details = nullptr;
        QTRY_VERIFY((details = openDialog<EmployeeDetailsDialog>()) != nullptr);
        QCOMPARE(details->findChild<QLabel*>(QStringLiteral("detail:Joining Date:"))->text(),
                 QStringLiteral("N/A"));
        QCOMPARE(details->findChild<QLabel*>(QStringLiteral("detail:Gender:"))->text(),
                 QStringLiteral("female"));
        // No photo path was set, so the label must not exist at all.
        QVERIFY(details->findChild<QLabel*>(QStringLiteral("detailsPhoto")) == nullptr);
        details->close();

        chooseFromMenu(menuOf(0), QStringLiteral("Edit"));
        EditEmployeeDialog* edit = nullptr;
        QTRY_VERIFY((edit = openDialog<EditEmployeeDialog>()) != nullptr);
        QCOMPARE(edit->findChild<QLineEdit*>(QStringLiteral("firstName"))->text(), QStringLiteral("Asad"));
        edit->close();
    }

    void addButtonOpensTheForm() {
        signIn(QStringLiteral("owner"), {});
        openScreen();
        QTest::mouseClick(screen()->findChild<QPushButton*>(QStringLiteral("addEmployeeButton")),
                          Qt::LeftButton);
        // Checked without retrying, so the route must have changed by the time the click returns.
        // A depth of 2 means the form lies on top of the employees screen instead of replacing it.
        QCOMPARE(shell->routeName(), AppRoutes::addEmployee);
        QCOMPARE(shell->navigator().depth(), 2);
    }
};

QTEST_MAIN(EmployeesScreenTest)
#include "employees_screen_test.moc"

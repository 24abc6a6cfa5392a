/*
 * Exercises one contact form widget under the options of several forms. Each data row names a
 * form; open() builds and shows fresh fields for it, the test types or fills in values, and
 * writeTo() puts the result into a Contact that is compared with the expected one. The language is
 * global state shared by the tests: it must be set before the fields are built, and cleanup()
 * returns it to English.
 */
#include "core/localization/app_language.h"
#include "desktop_screens/dashboard_screen/widgets/contact_fields.h"
#include "models/contact.h"
#include "support/retype.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <memory>

namespace {
// The options the form of that name gives the fields.
ContactFields::Options contactOptionsOf(const QString& form) {
    if (form == QLatin1String("customer")) {
        return ContactFields::customerOptions();
    }
    // Both supplier forms share one set of options; only the exact name "supplier edit" turns the
    // edit flag on.
    if (form.startsWith(QLatin1String("supplier"))) {
        return ContactFields::supplierOptions(form == QLatin1String("supplier edit"));
    }
    // Any other name ends up here, so a misspelt form in a data row would be tested as the quick
    // add.
    return ContactFields::quickAddOptions();
}
} // namespace

// The contact fields of the customer form, the supplier add and edit forms and the till's quick
// add: what each refuses, what it stores from what was typed, its hints and its tab order.
class ContactFieldsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ContactFields> fields;

    // Replaces the earlier fields, so nothing typed before carries over. The window is really
    // shown because key presses and focus depend on it. A failing QVERIFY here leaves only this
    // helper; the calling test still goes on.
    void open(const QString& form) {
        fields = std::make_unique<ContactFields>(contactOptionsOf(form));
        fields->resize(700, 500);
        fields->show();
        QVERIFY(QTest::qWaitForWindowExposed(fields.get()));
    }

private slots:
    // Runs after each data row. Without the return to English, an Urdu row would leave its
    // language to whatever test follows.
    void cleanup() {
        fields.reset();
        Lang::setCurrent(AppLanguage::en);
    }

    // Each row gives what is typed and either a refusal or the stored result; a refused row leaves
    // the stored list empty because it is never compared.
    void typedValues_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("typed"); // first, last, e-mail, phone, city
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("stored"); // first, last, phone, city
        QTest::addColumn<std::optional<QString>>("email");
        // No e-mail and an empty e-mail are different results: the customer form stores none for
        // an untouched field, the supplier add form stores an empty text, and the supplier edit
        // form turns blanks into none.
        const std::optional<QString> none;
        QTest::newRow("customer: first name of blanks")
            << "customer" << QStringList{"   ", "Khan", "", "", ""} << "First name is required"
            << QStringList() << none;
        QTest::newRow("customer: everything as typed, blanks are an e-mail")
            << "customer" << QStringList{" Sana ", "", "  ", " 0300 ", " Lahore "} << ""
            << QStringList{" Sana ", "", " 0300 ", " Lahore "} << std::optional<QString>("  ");
        QTest::newRow("customer: no e-mail") << "customer" << QStringList{"Sana", "Khan", "", "", ""} << ""
                                             << QStringList{"Sana", "Khan", "", ""} << none;
        QTest::newRow("supplier add: last name of blanks")
            << "supplier add" << QStringList{"Ali", "  ", "", "", ""}
            << "First name and last name are required" << QStringList() << none;
        QTest::newRow("supplier add: first name missing")
            << "supplier add" << QStringList{"", "Traders", "", "", ""}
            << "First name and last name are required" << QStringList() << none;
        QTest::newRow("supplier add: names trimmed, the rest as typed")
            << "supplier add" << QStringList{" Ali ", " Traders", "", " 0300 ", " Lahore "} << ""
            << QStringList{"Ali", "Traders", " 0300 ", " Lahore "} << std::optional<QString>("");
        QTest::newRow("supplier edit: every text trimmed, blank e-mail none")
            << "supplier edit" << QStringList{" Ali ", "Traders ", "  ", " 0300 ", " Lahore "} << ""
            << QStringList{"Ali", "Traders", "0300", "Lahore"} << none;
        QTest::newRow("supplier edit: spaced e-mail trimmed")
            << "supplier edit" << QStringList{"Ali", "Traders", " ali@traders.pk ", "", ""} << ""
            << QStringList{"Ali", "Traders", "", ""} << std::optional<QString>("ali@traders.pk");
        QTest::newRow("quick: first name required") << "quick" << QStringList{" ", "Shah", "", "", ""}
                                                    << "First name is required" << QStringList() << none;
        // The quick add has neither e-mail nor city: what the record held stays.
        QTest::newRow("quick: trimmed, the rest kept")
            << "quick" << QStringList{" Sana ", " Shah", "", " 0300 ", ""} << ""
            << QStringList{"Sana", "Shah", "0300", "Multan"} << std::optional<QString>("kept@mail.pk");
    }

    void typedValues() {
        QFETCH(QString, form);
        QFETCH(QStringList, typed);
        QFETCH(QString, refusal);
        QFETCH(QStringList, stored);
        QFETCH(std::optional<QString>, email);
        open(form);
        test_support::retype(fields->firstName(), typed.at(0));
        test_support::retype(fields->lastName(), typed.at(1));
        // The quick add has no e-mail field, and a null email() stands for the missing city as
        // well, so entries 2 and 4 of its rows are never typed.
        if (fields->email() != nullptr) {
            test_support::retype(fields->email(), typed.at(2));
            test_support::retype(fields->city(), typed.at(4));
        }
        test_support::retype(fields->phone(), typed.at(3));
        // missingNames() answers with the message itself, and an empty text means the names are
        // accepted.
        QCOMPARE(fields->missingNames(), refusal);
        if (!refusal.isEmpty()) {
            return;
        }
        Contact contact;
        // Filled beforehand so that it shows which fields writeTo() touches: the quick add must
        // leave these two alone, while the other forms must replace them, even with nothing.
        contact.email = QStringLiteral("kept@mail.pk");
        contact.city = QStringLiteral("Multan");
        fields->writeTo(contact);
        // The typed list has five entries and this one four, as the e-mail is optional and
        // compared by itself.
        QCOMPARE((QStringList{contact.firstName, contact.lastName, contact.phone, contact.city}), stored);
        QCOMPARE(contact.email, email);
        if (fields->email() != nullptr) {
            // What the forms test against the e-mails already stored.
            QCOMPARE(fields->storedEmail(), email.value_or(QString()));
        }
    }

    // A stored country outside the list shows the hint and is stored again unless one is chosen (the
    // supplier edit trims it); one chosen with the keys is stored as shown.
    void country_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("country");
        QTest::newRow("customer keeps it as it was") << "customer" << false << " Oman ";
        QTest::newRow("supplier edit trims it") << "supplier edit" << false << "Oman";
        QTest::newRow("customer chooses the last") << "customer" << true << "Brazil";
        QTest::newRow("supplier add chooses the last") << "supplier add" << true << "Brazil";
    }

    void country() {
        QFETCH(QString, form);
        QFETCH(bool, choose);
        QFETCH(QString, country);
        open(form);
        Contact stored;
        stored.firstName = QStringLiteral("Noor");
        stored.lastName = QStringLiteral("Mills");
        stored.email = QStringLiteral("noor@mills.pk");
        // The blanks around the name tell the forms apart: the customer form gives back " Oman "
        // untouched, the supplier edit form "Oman".
        stored.country = QStringLiteral(" Oman ");
        fields->fill(stored);
        // Index -1 means nothing is selected, which is what lets the combo box show its
        // placeholder instead of a wrong country.
        QCOMPARE(fields->country()->currentIndex(), -1);
        QCOMPARE(fields->country()->placeholderText(), QStringLiteral("Select Country"));
        QCOMPARE(fields->email()->text(), QStringLiteral("noor@mills.pk"));
        // End jumps to the last entry of the list, so "Brazil" has to be changed here if another
        // country is ever added after it.
        if (choose) {
            fields->country()->setFocus();
            QTest::keyClick(fields->country(), Qt::Key_End);
            QCOMPARE(fields->country()->currentText(), QStringLiteral("Brazil"));
        }
        // A blank Contact is written to, so the country and name found in it can only have come
        // from the fields.
        Contact written;
        fields->writeTo(written);
        QCOMPARE(written.country, country);
        QCOMPARE(written.firstName, QStringLiteral("Noor"));
    }

    // The hint of each form in each language: each comes whole from the language table (the supplier
    // add form's is made from its label, and is one Urdu sentence too); the supplier edit form has none.
    void hints_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("firstHint");
        QTest::addColumn<QString>("phoneHint");
        QTest::newRow("customer") << "customer" << false << "Enter first name *"
                                  << "Enter phone";
        // Urdu hints are expected straight from the language table, so rewording a translation
        // there does not break the test.
        QTest::newRow("customer, Urdu") << "customer" << true << Lang::urduTable().value("Enter first name *")
                                        << Lang::urduTable().value("Enter phone");
        QTest::newRow("supplier add") << "supplier add" << false << "Enter first name"
                                      << "Enter phone";
        QTest::newRow("supplier add, Urdu")
            << "supplier add" << true << Lang::urduTable().value("Enter first name")
            << Lang::urduTable().value("Enter phone");
        QTest::newRow("supplier edit") << "supplier edit" << false << ""
                                       << "";
        QTest::newRow("quick") << "quick" << false << "Enter first name *"
                               << "Enter phone";
        QTest::newRow("quick, Urdu") << "quick" << true << Lang::urduTable().value("Enter first name *")
                                     << Lang::urduTable().value("Enter phone");
    }

    void hints() {
        QFETCH(QString, form);
        QFETCH(bool, urdu);
        QFETCH(QString, firstHint);
        QFETCH(QString, phoneHint);
        // Must come before open(), since the hints are looked at without any later change of
        // language.
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        open(form);
        QCOMPARE(fields->firstName()->placeholderText(), firstHint);
        QCOMPARE(fields->phone()->placeholderText(), phoneHint);
        // Object names are the form's prefix plus the field's name, "customerFirstName" for the
        // customer form; tabOrder() relies on the same names.
        QCOMPARE(fields->firstName()->objectName(),
                 contactOptionsOf(form).namePrefix + QStringLiteral("FirstName"));
    }

    // Tab walks the fields row by row, left to right.
    void tabOrder_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("walked");
        QTest::newRow("full") << "customer"
                              << QStringList{"customerFirstName", "customerLastName", "customerEmail",
                                             "customerPhone",     "customerAddress",  "customerCity",
                                             "customerState",     "customerCountry",  "customerPostalCode"};
        // The quick add shows four of the nine fields, so its walk is shorter but keeps the same
        // order.
        QTest::newRow("quick") << "quick"
                               << QStringList{"quickFirstName", "quickLastName", "quickPhone",
                                              "quickAddress"};
    }

    void tabOrder() {
        QFETCH(QString, form);
        QFETCH(QStringList, walked);
        open(form);
        // Without an active window focusWidget() is null, and the lines below use it without a
        // check.
        QApplication::setActiveWindow(fields.get());
        QVERIFY(QTest::qWaitForWindowActive(fields.get()));
        fields->firstName()->setFocus();
        QStringList names{QApplication::focusWidget()->objectName()};
        // The first name is already in the list, so one Tab fewer than there are fields is
        // pressed: eight for the full form, three for the quick add. Each goes to whichever widget
        // has the focus by then, and the walk stops before Tab would wrap round.
        for (qsizetype step = 1; step < walked.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(names, walked);
    }
};

// The include below it belongs at the end, because the moc output needs the class defined above.
QTEST_MAIN(ContactFieldsTest)
#include "contact_fields_test.moc"

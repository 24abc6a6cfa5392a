/*
 * Checks the text RowNames gives a row from its table name, its values and its id, and how that
 * text is shortened to a given length. The naming cases run through a data table against a freshly
 * reset database with English texts, and all share the id 9101, which shows up wherever the values
 * hold no usable name. The shortening cases count in UTF-16 units and look at where the cut falls
 * in accented letters and joined emoji.
 */
#include "core/localization/app_language.h"
#include "services/database/database_service.h"
#include "services/row_names.h"
#include "support/cut_names.h"
#include "support/test_environment.h"

#include <QtTest>

// A row the program does not store (one a restore left out) is named by its values as a stored row
// of its table would be, each naming read against the table as this program keeps it.
class RowNamesTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The reset keeps rows of an earlier case from being found by the next: the stock change
        // case needs product 5 to be absent.
        env.resetDatabase();
        // The expected names are English words such as "Customer", so they match only while
        // English is the current language.
        Lang::setCurrent(AppLanguage::en);
    }

    void aRowIsNamedByItsValues_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<RowMap>("values");
        QTest::addColumn<QString>("named");
        // An empty map stands for a row of which no value is known, so the name must fall back to
        // the id.
        const RowMap none;
        QTest::newRow("a customer") << "customers" << RowMap{{"firstName", "Ali"}, {"lastName", "Khan"}}
                                    << "Customer Ali Khan";
        QTest::newRow("a customer without a name") << "customers" << none << "Customer #9101";
        // With one of the two names given, it stands alone with no stray space where the other
        // would be.
        QTest::newRow("an employee of one name")
            << "employees" << RowMap{{"firstName", "Zara"}} << "Employee Zara";
        QTest::newRow("a supplier") << "suppliers" << RowMap{{"lastName", "Traders"}} << "Supplier Traders";
        QTest::newRow("a category") << "categories" << RowMap{{"name", "Tea"}} << "Category Tea";
        QTest::newRow("a product") << "products" << RowMap{{"name", "Green tea"}} << "Product Green tea";
        QTest::newRow("a purchase") << "purchases" << RowMap{{"reference", "PR-7"}} << "Purchase PR-7";
        // The order number keeps a "#" before it, unlike the references of purchases, payments and
        // returns.
        QTest::newRow("an order") << "orders" << RowMap{{"orderNumber", "ORD-12"}} << "Order #ORD-12";
        // A shift needs two values joined by a space, and the start time appears just as the text
        // was given, not reformatted.
        QTest::newRow("a shift") << "shifts"
                                 << RowMap{{"userName", "Sana"}, {"startTime", "2026-01-02T09:00:00.000"}}
                                 << "Shift Sana 2026-01-02T09:00:00.000";
        QTest::newRow("a label") << "generated_barcodes" << RowMap{{"barcodeValue", "8961234953000"}}
                                 << "Barcode 8961234953000";
        QTest::newRow("a cash entry")
            << "cash_transactions" << RowMap{{"createdOn", "2026-01-02T09:00:00.000"}}
            << "Cash entry 2026-01-02T09:00:00.000";
        QTest::newRow("a digital account")
            << "digital_accounts" << RowMap{{"accountTitle", "Shop wallet"}} << "Digital account Shop wallet";
        QTest::newRow("a digital transaction")
            << "digital_transactions" << none << "Digital transaction #9101";
        QTest::newRow("a SIM") << "sims" << RowMap{{"name", "Jazz"}} << "SIM Jazz";
        QTest::newRow("a SIM package") << "sim_packages" << RowMap{{"name", "Daily"}} << "SIM package Daily";
        QTest::newRow("an account") << "users" << RowMap{{"name", "Owner"}} << "User Owner";
        QTest::newRow("the settings") << "settings" << none << "Shop settings #9101";
        QTest::newRow("a supplier payment")
            << "supplier_payments" << RowMap{{"reference", "SP-1"}} << "Supplier payment SP-1";
        QTest::newRow("a credit note")
            << "supplier_credit_notes" << RowMap{{"reference", "CN-1"}} << "Credit note CN-1";
        QTest::newRow("a supplier return")
            << "supplier_returns" << RowMap{{"reference", "SR-1"}} << "Supplier return SR-1";
        // The row holds productId 5, but with no such product to take a name from, the text shows
        // the row's own id 9101 and neither the 5 nor the change of -3.
        QTest::newRow("a stock change of a product not stored")
            << "stock_movements" << RowMap{{"productId", 5}, {"change", -3}} << "Stock change of #9101";
        // For a table that has no word of its own, the raw table name takes the word's place.
        QTest::newRow("a table without a naming") << "purchase_items" << none << "purchase_items #9101";
    }

    void aRowIsNamedByItsValues() {
        QFETCH(QString, table);
        QFETCH(RowMap, values);
        QFETCH(QString, named);
        // The id is passed as text apart from the values, which is why it can be shown even when
        // the map is empty.
        QCOMPARE(RowNames::ofValues(DatabaseService::db(), table, values, QStringLiteral("9101")), named);
    }

    // A name too long for its line is cut before the first character that would not fit whole.
    void aLongNameIsCutBetweenWholeCharacters_data() { addCutNameRows(QString(), RowNames::nameLength); }

    void aLongNameIsCutBetweenWholeCharacters() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(RowNames::shortened(name, RowNames::nameLength), shown);
    }

    // A first character longer than the whole room is cut between its code points, never inside a
    // surrogate pair, rather than showing nothing but the ellipsis.
    void aFirstCharacterLongerThanTheRoomIsCutBetweenCodePoints_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QString>("shown");
        // The ellipsis is one UTF-16 unit and counts towards the length allowed.
        const QString more(QChar(0x2026));
        // The letter and its 20 accents are 21 units but one visible character. With room for 6,
        // one goes to the ellipsis and 5 remain: the letter and 4 accents.
        QTest::newRow("a letter with twenty accents")
            << QStringLiteral("e") + QString(20, QChar(0x0301)) << 6
            << QStringLiteral("e") + QString(4, QChar(0x0301)) + more;
        // Three characters outside the 16-bit range, joined by two that fit in one unit, take
        // 2+1+2+1+2 = 8 units.
        const QString family =
            QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
        // Four units kept would end inside the woman's pair: three are.
        QTest::newRow("a family emoji in five units") << family << 5 << family.left(3) + more;
        // With a length of zero not even the ellipsis fits, so the result is empty.
        QTest::newRow("no room") << QStringLiteral("abc") << 0 << QString();
    }

    void aFirstCharacterLongerThanTheRoomIsCutBetweenCodePoints() {
        QFETCH(QString, text);
        QFETCH(int, longest);
        QFETCH(QString, shown);
        QCOMPARE(RowNames::shortened(text, longest), shown);
    }

private:
    TestEnvironment env;
};

// Starts a QCoreApplication without any GUI; the moc include below is needed because the Q_OBJECT
// class is declared in a source file.
QTEST_GUILESS_MAIN(RowNamesTest)
#include "row_names_test.moc"

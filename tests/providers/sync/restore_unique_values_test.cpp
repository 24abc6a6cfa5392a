/*
 * Serves hand-made backups to a signed-in owner, restores them and checks which rows reach the
 * local tables and what is reported about the rest. Each test starts from a reset database, sets
 * the backup through the owner and runs a new SyncProvider, whose results then describe that one
 * restore. The backups put the row that should stay before the one that clashes with it, because
 * the earlier row wins. A row left out does not fail the restore: it still succeeds, and the row
 * appears in the skipped counts and, up to a limit, by name and reason.
 */
#include "providers/sync/sync_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/row_names.h"
#include "support/cut_names.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/restoring_owner.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
// One fixed time for all the rows, so they do not differ in it.
const char* const createdOn = "2026-01-02T09:00:00.000";

// A row of the backup under the server's id: its unique value under `key`, as given (a text, the
// empty text, null), or left out when `value` is undefined.
QJsonObject rowWith(const QString& table, qint64 id, const QString& key, const QJsonValue& value) {
    // The fields shared by the kinds of row; the branches below add what sets a table apart, and
    // the value under test goes in last.
    QJsonObject row{{"id", id}, {"createdOn", createdOn}, {"status", 1}};
    if (table == QLatin1String("employees")) {
        row.insert(QStringLiteral("firstName"), QStringLiteral("Staff %1").arg(id));
        row.insert(QStringLiteral("empCode"), QStringLiteral("E%1").arg(id));
        row.insert(QStringLiteral("email"), QStringLiteral("staff%1@shop.test").arg(id));
    } else if (table == QLatin1String("purchases")) {
        // The shared status is taken out again for purchases, and the reference is built from the
        // id so that it differs from row to row.
        row.remove(QStringLiteral("status"));
        row.insert(QStringLiteral("supplierId"), 1);
        row.insert(QStringLiteral("purchaseDate"), createdOn);
        row.insert(QStringLiteral("reference"), QStringLiteral("PR-%1").arg(id));
    } else if (table == QLatin1String("users")) {
        row.insert(QStringLiteral("name"), QStringLiteral("Cashier %1").arg(id));
        // All accounts get an empty e-mail, so the username case also relies on empty e-mails not
        // clashing with each other.
        row.insert(QStringLiteral("email"), QString());
        row.insert(QStringLiteral("username"), QStringLiteral("cashier%1").arg(id));
        row.insert(QStringLiteral("role"), QStringLiteral("staff"));
    } else {
        // Customers and suppliers get no e-mail by default; a test that needs one passes it as the
        // value.
        row.insert(QStringLiteral("firstName"), QStringLiteral("Contact %1").arg(id));
    }
    // Leaving the value out has to remove the key, because the branches above may already have put
    // a default under it, such as an employee's e-mail.
    if (value.isUndefined()) {
        row.remove(key);
    } else {
        // Replaces the default under the same key, if there is one.
        row.insert(key, value);
    }
    return row;
}
} // namespace

// A restore keeps every row of the backup that lacks a unique value (an e-mail, a code, a
// reference, a username), and refuses, counts and names the row that truly repeats another's.
class RestoreUniqueValuesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        // The reset comes before the sign-in, so the owner signs in to an empty database, and rows
        // with the same ids in another test cannot interfere.
        env.resetDatabase();
        monitor->setConnected(true);
        QVERIFY(owner.signIn());
    }

    void cleanup() { owner.signOut(); }

    // The key serves both as the field in the backup and as the column in the table. Employees
    // appear twice because they have two such values, the e-mail and the code.
    void rowsWithoutAUniqueValueAreAllKept_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("customers' e-mails") << QStringLiteral("customers") << QStringLiteral("email");
        QTest::newRow("suppliers' e-mails") << QStringLiteral("suppliers") << QStringLiteral("email");
        QTest::newRow("employees' e-mails") << QStringLiteral("employees") << QStringLiteral("email");
        QTest::newRow("employees' codes") << QStringLiteral("employees") << QStringLiteral("empCode");
        QTest::newRow("purchases' references") << QStringLiteral("purchases") << QStringLiteral("reference");
        QTest::newRow("accounts' usernames") << QStringLiteral("users") << QStringLiteral("username");
    }

    // Rows 1011 to 1014 lack the value (null, empty, blank, left out), 1015 holds one, and 1016 repeats
    // it: 1016 alone is not restored, and the restore says so.
    void rowsWithoutAUniqueValueAreAllKept() {
        QFETCH(QString, table);
        QFETCH(QString, key);
        // The same text is used for codes and references too, where its form does not matter; what
        // counts is that no default built from an id equals it.
        const QString taken =
            table == QLatin1String("users") ? QStringLiteral("cashier") : QStringLiteral("taken@shop.test");
        // The order is part of the test: 1015 comes before 1016, so 1015 keeps the value and 1016
        // is the repeat.
        const QJsonArray rows{rowWith(table, 1011, key, QJsonValue::Null),
                              rowWith(table, 1012, key, QString()),
                              rowWith(table, 1013, key, QStringLiteral("  ")),
                              rowWith(table, 1014, key, QJsonValue::Undefined),
                              rowWith(table, 1015, key, taken),
                              rowWith(table, 1016, key, taken)};
        // Accounts are passed apart from the tables of business data, so they go in the second
        // argument.
        if (table == QLatin1String("users")) {
            owner.serveBackup(QJsonObject{}, rows);
        } else {
            owner.serveBackup(QJsonObject{{table, rows}});
        }

        SyncProvider restore(nullptr, owner.users());
        // The restore must succeed even though one row is left out.
        QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));

        // Table and column names cannot be bound to a placeholder, so they are quoted as
        // identifiers and put into the text; the value itself is bound.
        const QString column = SqlRows::identifier(key);
        const QString inTable = SqlRows::identifier(table);
        // Both ends of the range count, giving five rows. The range also keeps the signed-in
        // owner's account out of the count when the table is users.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id BETWEEN 1011 AND 1015").arg(inTable)),
                 5);
        // The empty and the blank text must have become NULL as well. SQLite lets a unique column
        // hold many NULLs, while two empty texts would clash.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id BETWEEN 1011 AND 1014 AND %2 IS NULL")
                           .arg(inTable, column)),
                 4);
        // One holder of the value in the whole table shows that 1016 was not stored; the next
        // check shows that the holder is 1015.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(inTable, column), {taken}),
                 1);
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = 1015 AND %2 = ?").arg(inTable, column),
                  {taken}),
            1);
        // Comparing the whole map also proves that no other table had a row left out.
        QCOMPARE(restore.lastSkipped(), (QMap<QString, int>{{table, 1}}));
        QCOMPARE(restore.skippedSummary(), table + QStringLiteral(" 1"));
    }

    // The same id twice in the backup: the first row stays, the second is not restored and is counted.
    void aRowNeverReplacesAnEarlierRowOfTheBackup() {
        // Neither row has an e-mail, so the id is all that they share, and the first name tells
        // which of them was stored.
        owner.serveBackup(QJsonObject{
            {"customers", QJsonArray{rowWith(QStringLiteral("customers"), 21, QStringLiteral("firstName"),
                                             QStringLiteral("First")),
                                     rowWith(QStringLiteral("customers"), 21, QStringLiteral("firstName"),
                                             QStringLiteral("Second"))}}});
        SyncProvider restore(nullptr, owner.users());
        QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));
        // Finding "First" under id 21 rules out the later row having overwritten the earlier one.
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM customers WHERE id = 21 AND firstName = 'First'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customers")), 1);
        QCOMPARE(restore.skippedSummary(), QStringLiteral("customers 1"));
    }

    // The shop of the report: three employees (one with an e-mail) and two suppliers, none with an
    // e-mail, as the server's backup gives them, all restored.
    void employeesAndSuppliersWithoutAnEmailAreAllRestored() {
        // The null e-mails replace the defaults of rowWith, while the codes E31, E32 and E33 stay
        // distinct.
        const QJsonArray employees{
            rowWith(QStringLiteral("employees"), 31, QStringLiteral("email"),
                    QStringLiteral("ali@shop.test")),
            rowWith(QStringLiteral("employees"), 32, QStringLiteral("email"), QJsonValue::Null),
            rowWith(QStringLiteral("employees"), 33, QStringLiteral("email"), QJsonValue::Null)};
        // The suppliers carry an empty text where the employees carry null, so both ways of having
        // no e-mail are covered in one backup.
        const QJsonArray suppliers{
            rowWith(QStringLiteral("suppliers"), 41, QStringLiteral("email"), QString()),
            rowWith(QStringLiteral("suppliers"), 42, QStringLiteral("email"), QString())};
        owner.serveBackup(QJsonObject{{"employees", employees}, {"suppliers", suppliers}});
        SyncProvider restore(nullptr, owner.users());
        QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));
        QCOMPARE(restore.lastCounts().value(QStringLiteral("employees")), 3);
        QCOMPARE(restore.lastCounts().value(QStringLiteral("suppliers")), 2);
        // The total is one more than the five rows served here, 3 and 2, so it takes in a row
        // beyond these two tables.
        QCOMPARE(restore.lastTotalRows(), 6);
        QVERIFY(restore.lastSkipped().isEmpty());
    }

    // Each row left out is named as the program names rows, with why in plain words: the value it
    // repeats, its id given twice, a value that does not fit.
    void eachRowLeftOutIsNamedWithWhy_data() {
        // In each case the row in "first" is stored and the one in "second" is left out; the name
        // and the reason describe the second.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QJsonObject>("first");
        QTest::addColumn<QJsonObject>("second");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QJsonObject ali{{"id", 9100}, {"firstName", "Ali"}, {"lastName", "Khan"}, {"email", "ali@shop.test"},
                              {"status", 1}, {"createdOn", createdOn}};
        // Has Ali's e-mail under another id. It is not const because the cases below are made by
        // changing copies of it.
        QJsonObject sara{{"id", 9101}, {"firstName", "Sara"}, {"lastName", "Ahmed"}, {"email", "ali@shop.test"},
                         {"status", 1}, {"createdOn", createdOn}};
        QTest::newRow("two customers, one e-mail")
            << "customers" << ali << sara << "Customer Sara Ahmed" << "another customer has the e-mail ali@shop.test";
        // With both parts of the name gone, the row is named by its id.
        QJsonObject unnamed = sara;
        unnamed.remove(QStringLiteral("firstName"));
        unnamed.remove(QStringLiteral("lastName"));
        QTest::newRow("a customer without a name") << "customers" << ali << unnamed << "Customer #9101"
                                                   << "another customer has the e-mail ali@shop.test";
        // What is told of a row stays small whatever it holds: its name and value are cut.
        QJsonObject huge = sara;
        // The last name is still there, but lies far beyond the cut and so does not show in the
        // expected name.
        huge.insert(QStringLiteral("firstName"), QString(100000, QLatin1Char('x')));
        huge.insert(QStringLiteral("email"), QString(100000, QLatin1Char('y')));
        // Needs the same long e-mail in full, since the clash is on the whole value and not on its
        // shortened form.
        QJsonObject hugeFirst = ali;
        hugeFirst.insert(QStringLiteral("email"), QString(100000, QLatin1Char('y')));
        // The name comes to 80 characters: 9 for "Customer " with its space, 70 letters and the
        // ellipsis. The e-mail comes to 60: 59 letters and the ellipsis.
        QTest::newRow("a name and an e-mail of 100,000 letters")
            << "customers" << hugeFirst << huge << QStringLiteral("Customer ") + QString(70, QLatin1Char('x')) + QChar(0x2026)
            << QStringLiteral("another customer has the e-mail ") + QString(59, QLatin1Char('y')) + QChar(0x2026);
        // The e-mail is cut to 60 characters in the reason: an emoji there goes whole or not at all.
        const QString emailWithEmoji = QString(58, QLatin1Char('y')) + QString::fromUtf8("\xF0\x9F\x98\x80") +
                                       QStringLiteral("@shop.test");
        QJsonObject emojiFirst = ali;
        emojiFirst.insert(QStringLiteral("email"), emailWithEmoji);
        QJsonObject emojiSecond = sara;
        emojiSecond.insert(QStringLiteral("email"), emailWithEmoji);
        // The emoji takes two UTF-16 units and starts after 58 letters. With one place of the 60
        // kept for the ellipsis, just one of its units would fit, so it is dropped whole and 58
        // letters remain.
        QTest::newRow("an e-mail with an emoji at the cut")
            << "customers" << emojiFirst << emojiSecond << "Customer Sara Ahmed"
            << QStringLiteral("another customer has the e-mail ") + QString(58, QLatin1Char('y')) +
                   QChar(0x2026);
        // The e-mail is changed along with the id, so the repeated id is the one possible reason.
        QJsonObject again = sara;
        again.insert(QStringLiteral("id"), 9100);
        again.insert(QStringLiteral("email"), QStringLiteral("sara@shop.test"));
        QTest::newRow("one id twice") << "customers" << ali << again << "Customer Sara Ahmed"
                                      << "the backup has the id 9100 twice";
        const QJsonObject bilal{{"id", 31}, {"firstName", "Bilal"}, {"lastName", "Raza"}, {"empCode", "E-7"},
                                {"status", 1}, {"createdOn", createdOn}};
        // Has no last name, so the expected name also shows that nothing is left trailing after
        // the first.
        const QJsonObject zara{{"id", 32}, {"firstName", "Zara"}, {"empCode", "E-7"}, {"status", 1},
                               {"createdOn", createdOn}};
        QTest::newRow("two employees, one code")
            << "employees" << bilal << zara << "Employee Zara" << "another employee has the code E-7";
        // The code is made different so that it no longer clashes with Bilal's; what is left is a
        // text in status, where the other rows have a number, and the reason names that column.
        QJsonObject unfit = zara;
        unfit.insert(QStringLiteral("empCode"), QStringLiteral("E-8"));
        unfit.insert(QStringLiteral("status"), QStringLiteral("active"));
        QTest::newRow("a value that does not fit")
            << "employees" << bilal << unfit << "Employee Zara" << "a value does not fit its column (status)";
        // Products clash on the SKU, while their names and ids differ.
        const QJsonObject tea{{"id", 51}, {"name", "Tea"}, {"sku", "TEA-1"}, {"createdOn", createdOn}};
        const QJsonObject greenTea{{"id", 52}, {"name", "Green tea"}, {"sku", "TEA-1"}, {"createdOn", createdOn}};
        QTest::newRow("two products, one SKU")
            << "products" << tea << greenTea << "Product Green tea" << "another product has the SKU TEA-1";
    }

    // A long name is cut in the restore's result before the first character that would not fit
    // whole: "Customer " and the name, 80 characters at most.
    void aLongNameLeftOutIsCutBetweenWholeCharacters_data() {
        // The cases come from a shared helper, which is told the leading word and the limit
        // because the word takes up part of the length.
        addCutNameRows(QStringLiteral("Customer "), RowNames::nameLength);
    }

    // The two customers share an e-mail so that the second is left out and its name has to be
    // reported; the name itself plays no part in the clash.
    void aLongNameLeftOutIsCutBetweenWholeCharacters() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QJsonObject first{{"id", 9100},
                                {"firstName", "Ali"},
                                {"email", "ali@shop.test"},
                                {"status", 1},
                                {"createdOn", createdOn}};
        const QJsonObject second{{"id", 9101},
                                 {"firstName", name},
                                 {"email", "ali@shop.test"},
                                 {"status", 1},
                                 {"createdOn", createdOn}};
        owner.serveBackup(QJsonObject{{"customers", QJsonArray{first, second}}});
        SyncProvider restore(nullptr, owner.users());
        QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));
        // The size is checked before the first element is read, as reading it from an empty list
        // is not allowed.
        QCOMPARE(restore.lastSkippedRows().size(), 1);
        QCOMPARE(restore.lastSkippedRows().constFirst().name, shown);
    }

    // Qt Test pairs this with its data function by name, so the other test standing between them
    // makes no difference.
    void eachRowLeftOutIsNamedWithWhy() {
        QFETCH(QString, table);
        QFETCH(QJsonObject, first);
        QFETCH(QJsonObject, second);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        owner.serveBackup(QJsonObject{{table, QJsonArray{first, second}}});
        SyncProvider restore(nullptr, owner.users());
        QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));
        // Below the naming limit the total and the number of named rows agree; past it they part,
        // as the next test shows.
        QCOMPARE(restore.lastSkippedTotal(), 1);
        QCOMPARE(restore.lastSkippedRows().size(), 1);
        const BackupRebuild::SkippedRow skipped = restore.lastSkippedRows().constFirst();
        QCOMPARE(skipped.table, table);
        QCOMPARE(skipped.name, name);
        QCOMPARE(skipped.reason, reason);
    }

    // Past the first hundred, rows left out are counted, not named: what a restore keeps of them stays
    // small however many there are.
    void manyRowsLeftOutAreNamedUpToALimit() {
        QJsonArray customers;
        // All 250 share one e-mail, so the first is stored and the other 249 are left out.
        for (int i = 0; i < 250; ++i) {
            customers.append(QJsonObject{{"id", 5000 + i},
                                         {"firstName", QStringLiteral("Twin %1").arg(i)},
                                         {"email", "twin@shop.test"},
                                         {"status", 1},
                                         {"createdOn", createdOn}});
        }
        owner.serveBackup(QJsonObject{{"customers", customers}});
        SyncProvider restore(nullptr, owner.users());
        QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));
        QCOMPARE(restore.lastCounts().value(QStringLiteral("customers")), 1);
        QCOMPARE(restore.lastSkippedTotal(), 249);
        QCOMPARE(restore.lastSkippedRows().size(), BackupRebuild::namedSkippedLimit);
        // Twin 0 was stored, so the named rows start at Twin 1 and follow the order of the backup.
        QCOMPARE(restore.lastSkippedRows().constFirst().name, QStringLiteral("Customer Twin 1"));
        // Since naming starts at 1, the number in the last name equals the limit: with 100 named
        // rows they run from Twin 1 to Twin 100.
        QCOMPARE(restore.lastSkippedRows().constLast().name,
                 QStringLiteral("Customer Twin %1").arg(BackupRebuild::namedSkippedLimit));
    }

private:
    // Values go in as arguments bound to the placeholders; callers without placeholders leave the
    // list out.
    static qint64 count(const QString& sql, const QVariantList& arguments = {}) {
        return SqlRows::scalar(DatabaseService::db(), sql, arguments);
    }

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Holds on to the server fixture, so it has to be declared after it: members are built in this
    // order and destroyed in reverse.
    RestoringOwner owner{server, QStringLiteral("unique")};
};

// The moc include that follows is needed because the class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(RestoreUniqueValuesTest)
#include "restore_unique_values_test.moc"

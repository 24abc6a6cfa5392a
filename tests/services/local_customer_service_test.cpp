/*
 * Checks the customer store: unique e-mails, the link to the server, the newest-first list and the
 * merge of pulled customers into local ones. The list tests run once for each way of reading, in
 * one statement or in slices, and compare the service with rows read directly from the table. The
 * pull tests start from a local customer who shares an e-mail with a pulled one, since that is
 * where local data could be lost. Every test, and every data row of a test, begins with a reset
 * database and a fresh init of the service.
 */
#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"
#include "services/database/table_slices.h"
#include "services/local_customer_service.h"
#include "support/forced_failure.h"
#include "support/read_ways.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <optional>

namespace {
LocalCustomerService& customerStore() {
    return LocalCustomerService::instance();
}

// The last name is the same for everyone. The e-mail may be absent, a null string or a text, and
// the tests rely on the first two both meaning no address.
Customer customer(const QString& firstName, const std::optional<QString>& email) {
    Customer customer;
    customer.firstName = firstName;
    customer.lastName = QStringLiteral("Khan");
    customer.email = email;
    return customer;
}
} // namespace

class LocalCustomerServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    // The reset comes first, so that the service's init meets the new database and not the one
    // left by the previous test.
    void init() {
        env.resetDatabase();
        customerStore().init();
    }

    void customersWithoutEmail() {
        // One customer has a null string and the other no value at all. Both must be stored, so a
        // missing e-mail never counts as a duplicate of another missing one.
        customerStore().addCustomer(customer(QStringLiteral("Sana"), QString()));
        const qint64 second = customerStore().addCustomer(customer(QStringLiteral("Omar"), std::nullopt));
        QCOMPARE(customerStore().getAllCustomers().size(), 2);
        Customer edited = customerStore().getCustomerById(second).value();
        // Given as no value, the e-mail reads back as an empty string. The update below sends that
        // empty string back and must not run into the other customer without an address.
        QCOMPARE(edited.email, QString());
        edited.phone = QStringLiteral("0300");
        QCOMPARE(customerStore().updateCustomer(edited), 1);
        // Two rows without an address are stored at this point, yet asking for the empty one finds
        // nothing.
        QVERIFY(!customerStore().emailExists(QString()));
    }

    void emailsAreUniqueAndComparedExactly() {
        customerStore().addCustomer(customer(QStringLiteral("Sana"), QStringLiteral("sana@mail.pk")));
        QVERIFY_THROWS_EXCEPTION(
            AppError, customerStore().addCustomer(customer(QStringLiteral("Sana"), QStringLiteral("sana@mail.pk"))));
        QVERIFY(customerStore().emailExists(QStringLiteral("sana@mail.pk")));
        // The leading space is not trimmed away before the comparison.
        QVERIFY(!customerStore().emailExists(QStringLiteral(" sana@mail.pk")));
    }

    // Qt Test runs this first and then the test of the same name once per row. An invalid QVariant
    // stands for no server id.
    void serverIdIsNeverClearedByAnUpdate_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("kept");
        QTest::newRow("stored kept over none") << QVariant(12) << QVariant() << QVariant(12);
        QTest::newRow("stored kept over another") << QVariant(12) << QVariant(40) << QVariant(12);
        QTest::newRow("given written when none stored") << QVariant() << QVariant(40) << QVariant(40);
    }

    void serverIdIsNeverClearedByAnUpdate() {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, given);
        QFETCH(QVariant, kept);
        const qint64 id = customerStore().addCustomer(customer(QStringLiteral("Sana"), std::nullopt));
        // With nothing stored the link is left unset, which is the only case where the update may
        // write the given id.
        if (stored.isValid()) {
            customerStore().updateServerId(id, stored.toLongLong());
        }
        Customer edited = customerStore().getCustomerById(id).value();
        // This is the id the update receives. For the second row the record says 40 while the
        // table holds 12, and 12 must remain.
        edited.serverId = given.isValid() ? std::optional<qint64>(given.toLongLong()) : std::nullopt;
        customerStore().updateCustomer(edited);
        // Every data row has a valid kept value, so the conversion needs no check for a missing
        // one.
        QCOMPARE(customerStore().getCustomerById(id)->serverId, kept.toLongLong());
    }

    void missingRowsAndIds() {
        QVERIFY(!customerStore().getCustomerById(404));
        // A delete that matches nothing reports 0 rows and is no error, unlike the update of a
        // record without an id below, which throws.
        QCOMPARE(customerStore().deleteCustomer(404), 0);
        try {
            customerStore().updateCustomer(customer(QStringLiteral("Nobody"), std::nullopt));
            QFAIL("a customer without id must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Update customer failed: ")));
        }
    }

    // The whole list as each row reads alone, newest first, customers of one moment in the order
    // they were stored: read in one statement (on the interface thread's connection, or the reader's
    // with the log) and in slices (the reader of a file without it).
    void theListIsEveryRowNewestFirst_data() {
        addReadWays();
    }
    void theListIsEveryRowNewestFirst() {
        QFETCH(bool, inSlices);
        SQLite::Database& db = DatabaseService::instance().database();
        // Ties on the moment, NULL e-mails and pictures, statuses other than 0 and 1, a server id or
        // none, a moment in another form, a name in Urdu, and a row deleted since.
        db.exec("INSERT INTO customers (id, serverId, firstName, lastName, email, phone, address, city, state, "
                "country, postalCode, status, imagePath, createdOn, isSynced) VALUES "
                "(1, 71, 'Sana', 'Mir', 'sana@mail.pk', '0300', 'Mall Road 12', 'Lahore', 'Punjab', 'PK', '54000', "
                "1, '/p/sana.png', '2024-05-01T10:00:00.000', 1), "
                "(2, NULL, 'Omar', '', NULL, '', '', '', '', '', '', 0, NULL, '2024-05-01T10:00:00.000', 0), "
                "(3, NULL, 'Zara', 'Ali', 'zara@mail.pk', '0301', '', '', '', '', '', 2, NULL, "
                "'2024-04-30T09:00:00.000', 0), "
                "(4, 72, 'Bilal', 'Khan', NULL, '0302', '', '', '', '', '', 1, NULL, '2024-05-02T08:30:00.000', 1), "
                "(5, NULL, 'Gone', 'Away', NULL, '', '', '', '', '', '', 1, NULL, '2024-06-01T00:00:00.000', 0), "
                "(6, NULL, 'عائشہ', 'خان', NULL, '0303', '', '', '', '', '', 1, NULL, '2024-05-01T10:00:00.000', 0), "
                "(7, NULL, 'Hina', 'Raza', NULL, '', '', '', '', '', '', 1, NULL, '2024-05-01 11:15', 0)");
        // This row has the latest moment and would head the list if it were still read. Removing
        // it also leaves a gap in the ids, which reading in slices has to get over.
        db.exec("DELETE FROM customers WHERE id = 5");
        QList<QVariantMap> expected;
        // The moments are compared as text. Row 7 has a space where the others have a T, and a
        // space sorts lower, so it follows rows 1, 2 and 6 although its time is later. The order
        // is 4, then 1, 2 and 6, then 7, then 3.
        RowCursor rows(db, QStringLiteral("SELECT * FROM customers ORDER BY createdOn DESC"));
        while (rows.next()) {
            expected.append(Customer::fromSource(rows).toMap());
        }
        QCOMPARE(expected.size(), 6);
        // A named local, so that it lasts until the read below is done; a temporary would be
        // destroyed at the end of its own statement. The expected rows are collected before it
        // exists, so they are the same for both ways.
        const TableSlices::SlicesOnThisThread slices(inSlices);
        QList<QVariantMap> read;
        for (const Customer& each : customerStore().getAllCustomers()) {
            read.append(each.toMap());
        }
        // Comparing lists of maps checks the order and the field values in one go.
        QCOMPARE(read, expected);
    }

    void unreadableRowFailsTheRead_data() {
        addReadWays();
    }
    void unreadableRowFailsTheRead() {
        QFETCH(bool, inSlices);
        const TableSlices::SlicesOnThisThread slices(inSlices);
        // Inserted with SQL because the date is plain text that cannot be parsed. Both ways of
        // reading must report it with the same opening words and not skip the row.
        SqlRows::execute(
            DatabaseService::instance().database(),
            QStringLiteral("INSERT INTO customers (firstName, status, createdOn) VALUES ('Bad', 2, 'soon')"));
        try {
            customerStore().getAllCustomers();
            QFAIL("an unreadable date must fail the read");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Get customers failed: ")));
        }
    }

    void pullStoresNullEmailsAndKnownPictures() {
        // Shares its e-mail with the first server object and has a picture, which that object does
        // not mention.
        Customer local = customer(QStringLiteral("Sana"), QStringLiteral("sana@mail.pk"));
        local.imagePath = QStringLiteral("/pictures/sana.png");
        customerStore().addCustomer(local);
        // The three objects give the status as a text, a truth value and a number, and two of them
        // have a null e-mail, which must not make them duplicates of each other.
        const QList<QJsonObject> server{
            {{QStringLiteral("id"), 1},
             {QStringLiteral("firstName"), QStringLiteral("Sana")},
             {QStringLiteral("email"), QStringLiteral("sana@mail.pk")},
             {QStringLiteral("status"), QStringLiteral("1")},
             {QStringLiteral("createdOn"), QStringLiteral("2024-01-01T10:00:00.000")}},
            {{QStringLiteral("id"), 2},
             {QStringLiteral("firstName"), QStringLiteral("Omar")},
             {QStringLiteral("email"), QJsonValue::Null},
             {QStringLiteral("status"), true},
             {QStringLiteral("image"), QStringLiteral("omar.png")},
             {QStringLiteral("createdOn"), QStringLiteral("2024-01-01T11:00:00.000")}},
            {{QStringLiteral("id"), 3},
             {QStringLiteral("firstName"), QStringLiteral("Zara")},
             {QStringLiteral("email"), QJsonValue::Null},
             {QStringLiteral("status"), 1},
             {QStringLiteral("createdOn"), QStringLiteral("2024-01-01T12:00:00.000")}}};
        QList<Customer> pulled;
        for (const QJsonObject& object : server) {
            pulled.append(Customer::fromServerJson(object));
        }
        customerStore().insertFullCustomers(pulled);
        QList<Customer> all = customerStore().getAllCustomers();
        // One local customer and three pulled ones make 3 rows, not 4, because the pulled Sana
        // takes the place of the local one with the same e-mail.
        QCOMPARE(all.size(), 3);
        for (const Customer& stored : all) {
            QCOMPARE(stored.isSynced, 1);
            if (stored.serverId == 1) {
                // The server sent no picture for this customer, so the path known locally is
                // carried over. Omar's below comes from the server's image field.
                QCOMPARE(stored.imagePath, QStringLiteral("/pictures/sana.png"));
                QVERIFY(stored.status);
            } else if (stored.serverId == 2) {
                QCOMPARE(stored.imagePath, QStringLiteral("omar.png"));
                QCOMPARE(stored.email, QString());
                QVERIFY(stored.status); // a truth value true is the server's word for active too
            }
        }
        // An object with nothing but an id is refused while it is being parsed, before the store
        // is involved.
        QVERIFY_THROWS_EXCEPTION(AppError, Customer::fromServerJson(QJsonObject{{QStringLiteral("id"), 4}}));
    }

    void pullFailingMidwayKeepsTheTableAsItWas() {
        Customer local = customer(QStringLiteral("Sana"), QStringLiteral("sana@mail.pk"));
        // None of the pulled records has a phone, so finding this number at the end tells the
        // local row from its replacement.
        local.phone = QStringLiteral("0300-1111111");
        const qint64 localId = customerStore().addCustomer(local);
        QList<Customer> pulled;
        for (const auto& [serverId, name, email] :
             {std::tuple{1, "Sana", "sana@mail.pk"}, std::tuple{2, "Omar", "omar@mail.pk"},
              std::tuple{3, "Zara", "zara@mail.pk"}}) {
            Customer server = customer(QString::fromLatin1(name), QString::fromLatin1(email));
            server.serverId = serverId;
            pulled.append(server);
        }
        // The first pulled row replaces the local one by its e-mail; the second is refused.
        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("customers"),
                        QStringLiteral("NEW.serverId = 2"));

        QVERIFY_THROWS_EXCEPTION(AppError, customerStore().insertFullCustomers(pulled));

        const QList<Customer> all = customerStore().getAllCustomers();
        QCOMPARE(all.size(), 1);
        // The same id, phone and sync flag show that the replaced row itself is back. A row count
        // of 1 alone would also fit the pulled Sana having stayed in its place.
        QCOMPARE(all.first().id, localId);
        QCOMPARE(all.first().phone, QStringLiteral("0300-1111111"));
        QCOMPARE(all.first().isSynced, 0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(LocalCustomerServiceTest)
#include "local_customer_service_test.moc"

/*
 * Checks the supplier store against a real SQLite database: the order of the list, missing and
 * repeated e-mails, updates, and records pulled from the server. Qt Test calls init() before every
 * case and every data row, so each starts from a reset database and can compare whole row counts.
 * A case writes through the service or with plain SQL, then reads back, by the other road where
 * the service's own reading would hide a difference.
 */
#include "core/shell/app_error.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_supplier_service.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalSupplierService& supplierStore() {
    return LocalSupplierService::instance();
}

// The e-mail is optional so that a case can tell a missing one (nullopt) from an empty one (an
// empty QString). Last name and phone are the same for all.
Supplier supplier(const QString& firstName, const std::optional<QString>& email) {
    Supplier supplier;
    supplier.firstName = firstName;
    supplier.lastName = QStringLiteral("Traders");
    supplier.email = email;
    supplier.phone = QStringLiteral("042-111");
    return supplier;
}
} // namespace

class LocalSupplierServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        env.resetDatabase();
        // Comes after the reset, so that the service sets itself up on the database the case will
        // use.
        supplierStore().init();
    }

    // The list in the order "ORDER BY createdOn DESC" gives, ties in the order the rows were stored:
    // read by the database reader in one snapshot (one statement) and read on the interface thread's
    // connection (the table in slices, put in order here) alike.
    void listInTheOrderOfTheQuery() {
        SQLite::Database& db = DatabaseService::instance().database();
        // Compared as text, the third moment is a prefix of the first and therefore smaller, so
        // the two are no tie although they name the same second.
        const QStringList moments{QStringLiteral("2026-04-01T10:00:00.000"), QStringLiteral("2026-04-02T08:00:00.000"),
                                  QStringLiteral("2026-04-01T10:00:00"), QStringLiteral("2025-12-31T23:59:59.999")};
        // More suppliers than one slice holds, many made at the same moment.
        for (int n = 0; n < 400; ++n) {
            // With four moments, n * 7 % 4 runs 0, 3, 2, 1, 0 and so on: each moment gets 100
            // rows, and neighbouring rows never share one, so ties lie scattered through the
            // table.
            SqlRows::insert(db, QStringLiteral("suppliers"),
                            {{QStringLiteral("firstName"), QStringLiteral("S%1").arg(n)},
                             {QStringLiteral("lastName"), QStringLiteral("Traders")},
                             {QStringLiteral("createdOn"), moments.at((n * 7) % moments.size())}});
        }
        QList<qint64> expected;
        // The expected order comes from SQLite itself. The statement has no second sort key, so
        // the order within each 100 ties is whatever this query returns.
        for (const RowMap& row : SqlRows::query(db, QStringLiteral("SELECT id FROM suppliers ORDER BY createdOn DESC"))) {
            expected.append(row.value(QStringLiteral("id")).toLongLong());
        }
        const auto idsOf = [](const QList<Supplier>& suppliers) {
            QList<qint64> ids;
            for (const Supplier& supplier : suppliers) {
                // A supplier without an id becomes 0 and shows up as a mismatch instead of
                // throwing in the middle of the comparison.
                ids.append(supplier.id.value_or(0));
            }
            return ids;
        };
        // The snapshot flag is asked inside the callback, where the read happens, and travels back
        // beside the list. It is checked outside because QVERIFY leaves its function with a bare
        // return, which a lambda with a result cannot do.
        std::function<std::pair<bool, QList<Supplier>>(SQLite::Database&)> read = [](SQLite::Database& reader) {
            return std::pair(DatabaseReader::readsOneSnapshot(), supplierStore().readAllSuppliers(reader));
        };
        const auto [oneSnapshot, readThere] = runTask(DatabaseReader::read(std::move(read)));
        QVERIFY(oneSnapshot);
        QCOMPARE(idsOf(readThere), expected);
        QCOMPARE(idsOf(supplierStore().getAllSuppliers()), expected);
        QCOMPARE(readThere.first().createdOn, supplierStore().getAllSuppliers().first().createdOn);
    }

    void suppliersWithoutEmail_data() {
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty e-mail") << true;
        QTest::newRow("no e-mail") << false;
    }

    void suppliersWithoutEmail() {
        QFETCH(bool, empty);
        const std::optional<QString> email = empty ? std::optional<QString>(QString()) : std::nullopt;
        const qint64 first = supplierStore().addSupplier(supplier(QStringLiteral("Ali"), email));
        const qint64 second = supplierStore().addSupplier(supplier(QStringLiteral("Bilal"), email));
        // Were two missing e-mails taken as equal, the second supplier would collide with the
        // first.
        QVERIFY(first != second);
        // The column holds NULL in both data rows, yet reads back as an empty string.
        QCOMPARE(supplierStore().getSupplierById(second)->email, QString());
        Supplier edited = supplierStore().getSupplierById(first).value();
        edited.city = QStringLiteral("Lahore");
        QCOMPARE(supplierStore().updateSupplier(edited), 1);
        QVERIFY(!supplierStore().emailExists(QString()));
        // Asked in SQL because reading through the service shows NULL and empty text alike. The
        // count of 2 also covers the edited row: writing back its empty e-mail must store NULL
        // again.
        QCOMPARE(SqlRows::scalar(DatabaseService::instance().database(),
                                 QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE email IS NULL")),
                 2);
    }

    void repeatedEmailIsRefusedAndComparedExactly() {
        supplierStore().addSupplier(supplier(QStringLiteral("Ali"), QStringLiteral("ali@traders.pk")));
        try {
            supplierStore().addSupplier(supplier(QStringLiteral("Ali"), QStringLiteral("ali@traders.pk")));
            QFAIL("a repeated e-mail must fail");
        } catch (const AppError& error) {
            // Only the prefix naming the operation is compared; the words after it are left open.
            QVERIFY(error.message().startsWith(QStringLiteral("Add supplier failed: ")));
        }
        QVERIFY(supplierStore().emailExists(QStringLiteral("ali@traders.pk")));
        QVERIFY(!supplierStore().emailExists(QStringLiteral("Ali@traders.pk")));
    }

    void updateKeepsTheStoredServerId() {
        const qint64 id = supplierStore().addSupplier(supplier(QStringLiteral("Ali"), std::nullopt));
        // The row gets a server id and the synced mark first, so that the update below has
        // something to keep and something to take back.
        supplierStore().updateServerId(id, 12);
        supplierStore().updateSyncStatus(id);
        Supplier edited = supplier(QStringLiteral("Ali"), std::nullopt);
        // The edited record carries the local id but no server id. The stored 12 must survive,
        // while the synced mark falls back to 0 because the row has changed.
        edited.id = id;
        supplierStore().updateSupplier(edited);
        const Supplier stored = supplierStore().getSupplierById(id).value();
        QCOMPARE(stored.serverId, 12);
        QCOMPARE(stored.isSynced, 0);
        QCOMPARE(stored.fullName(), QStringLiteral("Ali Traders"));
        try {
            supplierStore().updateSupplier(supplier(QStringLiteral("Nobody"), std::nullopt));
            QFAIL("a supplier without id must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Update supplier failed: ")));
        }
    }

    void pullTakesStoredPicturesAndAllowsMissingEmails() {
        Supplier local = supplier(QStringLiteral("Ali"), QStringLiteral("ali@traders.pk"));
        local.imagePath = QStringLiteral("/pictures/ali.png");
        supplierStore().addSupplier(local);
        Supplier byServerId = supplier(QStringLiteral("Dawood"), std::nullopt);
        byServerId.imagePath = QStringLiteral("/pictures/dawood.png");
        const qint64 dawood = supplierStore().addSupplier(byServerId);
        supplierStore().updateServerId(dawood, 90);

        Supplier pulledAli = supplier(QStringLiteral("Ali"), QStringLiteral("ali@traders.pk"));
        pulledAli.serverId = 5;
        // An empty picture path in the pulled record shows whether the local picture is carried
        // over, by e-mail for Ali and by server id for Dawood.
        pulledAli.imagePath = QString();
        Supplier pulledDawood = supplier(QStringLiteral("Dawood"), std::nullopt);
        pulledDawood.serverId = 90;
        pulledDawood.imagePath = QString();
        Supplier noEmail = supplier(QStringLiteral("Ehsan"), std::nullopt);
        noEmail.serverId = 91;
        Supplier alsoNoEmail = supplier(QStringLiteral("Faraz"), QString());
        alsoNoEmail.serverId = 92;
        // Two local rows and four pulled records make 6; Ali's replaced row takes one away, which
        // leaves the 5 below.
        supplierStore().insertFullSuppliers({pulledAli, pulledDawood, noEmail, alsoNoEmail});

        const QList<Supplier> all = supplierStore().getAllSuppliers();
        QCOMPARE(all.size(), 5); // Ali replaced, Dawood's old row kept beside the pulled one
        for (const Supplier& stored : all) {
            if (stored.serverId == 5) {
                QCOMPARE(stored.imagePath, QStringLiteral("/pictures/ali.png"));
                QCOMPARE(stored.isSynced, 1);
            }
            // The synced mark singles out the pulled row, as Dawood's older row was given the same
            // server id.
            if (stored.serverId == 90 && stored.isSynced == 1) {
                QCOMPARE(stored.imagePath, QStringLiteral("/pictures/dawood.png"));
            }
        }
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(LocalSupplierServiceTest)
#include "local_supplier_service_test.moc"

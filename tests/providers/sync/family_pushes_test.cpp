#include "providers/sync/backup_families.h"
#include "providers/sync/family_pushes.h"
#include "services/database/database_schema.h"
#include "services/database/database_service.h"
#include "services/database/family_tables.h"
#include "services/database/sql_rows.h"
#include "support/test_environment.h"

#include <QSet>
#include <QtTest>

namespace {

// The tables of a new file whose rows carry their own sending flag.
QStringList tablesWithASendingFlag() {
    QStringList found;
    for (const QString& table : DatabaseSchema::allTables()) {
        for (const RowMap& column :
             SqlRows::query(DatabaseService::db(), QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            if (column.value(QStringLiteral("name")).toString() == QLatin1String("isSynced")) {
                found.append(table);
            }
        }
    }
    return found;
}

} // namespace

// The pushes beside the state holders and the tables beside the database name the same families, and
// every table that keeps a sending flag is one of theirs: a table missing from either would never be
// counted as waiting at sign-out, or would be lost by a restore.
class FamilyPushesTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() { env.resetDatabase(); }

    void bothHalvesNameTheSameFamiliesInOneOrder() {
        const QStringList order = FamilyPushes::order();
        QCOMPARE(order, FamilyTables::familyNames());
        QCOMPARE(QSet<QString>(order.cbegin(), order.cend()).size(), order.size());
    }

    // The count of unsent rows reads each sent table's flag; a table with the flag outside every
    // family would never be counted nor restored. The mobile load's service records keep the flag but
    // never reach the server.
    void everyTableWithASendingFlagBelongsToAFamily() {
        const QStringList flagged = tablesWithASendingFlag();
        for (const QString& table : FamilyTables::sentTables()) {
            QVERIFY2(flagged.contains(table), qPrintable(table));
        }
        QStringList ofFamilies;
        for (const FamilyTables::Family& family : FamilyTables::all()) {
            ofFamilies += FamilyTables::tablesOf(family.name);
        }
        for (const QString& table : flagged) {
            QVERIFY2(ofFamilies.contains(table) || table == QLatin1String("service_transactions"),
                     qPrintable(table));
        }
    }

    void everyTableOfAFamilyIsInTheSchemaAndTheRestore() {
        QStringList restored;
        for (const BackupFamily& family : BackupFamilies::all()) {
            restored.append(family.table);
        }
        restored.append(BackupFamilies::users().table);
        for (const FamilyTables::Family& family : FamilyTables::all()) {
            QVERIFY2(!family.tables.isEmpty(), qPrintable(family.name));
            for (const FamilyTables::Table& table : family.tables) {
                QVERIFY2(DatabaseSchema::allTables().contains(table.name), qPrintable(table.name));
                QVERIFY2(restored.contains(table.name), qPrintable(table.name));
                QVERIFY2(table.restoreRow, qPrintable(table.name));
            }
        }
        QCOMPARE(QSet<QString>(restored.cbegin(), restored.cend()).size(), restored.size());
    }
};

QTEST_GUILESS_MAIN(FamilyPushesTest)
#include "family_pushes_test.moc"

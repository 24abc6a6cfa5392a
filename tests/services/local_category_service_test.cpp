/*
 * Checks the category store: adding and listing, exact name lookup, updating, the wording of
 * errors and the bulk insert of a server list. Tests go through the one service instance on a
 * database that is reset before each of them. Plain SQL is used in two places where the service
 * will not do: to damage a stored date, and to count rows without reading them as categories.
 */
#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_category_service.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalCategoryService& categoryStore() {
    return LocalCategoryService::instance();
}

// The default moment is the time of the call, so a test that depends on the order of the list
// passes its own dates.
Category category(const QString& name, const QDateTime& createdOn = QDateTime::currentDateTime()) {
    Category c;
    c.name = name;
    c.createdOn = createdOn;
    return c;
}

qint64 categoryRows() {
    return SqlRows::scalar(DatabaseService::instance().database(),
                           QStringLiteral("SELECT COUNT(*) FROM categories"));
}
} // namespace

class LocalCategoryServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }

    void addListAndTestNames() {
        categoryStore().init();
        const QDateTime day(QDate(2026, 1, 1), QTime(9, 0));
        categoryStore().addCategory(category(QStringLiteral("Old"), day));
        // Carries a sync flag of 1 on purpose: the unsynced list must still hold both categories,
        // so adding ignores the flag. Its date is one day later, which puts it first in the list.
        Category inactive = category(QStringLiteral("New"), day.addDays(1));
        inactive.status = false;
        inactive.isSynced = 1;
        const qint64 id = categoryStore().addCategory(inactive);
        const QList<Category> all = categoryStore().getAllCategories();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.first().name, QStringLiteral("New")); // newest first
        QCOMPARE(all.first().status, false);
        QCOMPARE(categoryStore().getUnsyncedCategories().size(), 2);
        QCOMPARE(categoryStore().getCategoryById(id)->createdOn, day.addDays(1));
        QVERIFY(!categoryStore().getCategoryById(999));
        QVERIFY(categoryStore().categoryNameExists(QStringLiteral("Old")));
        // Differs from the stored name in case only and must not match.
        QVERIFY(!categoryStore().categoryNameExists(QStringLiteral("old")));
    }

    void updateWritesTheRecordsServerId() {
        const qint64 id = categoryStore().addCategory(category(QStringLiteral("Tea")));
        // Brings the row into the linked and synced state first; otherwise the cleared server id
        // and the flag back at 0 would prove nothing after the update.
        categoryStore().updateServerId(id, 8);
        categoryStore().updateSyncStatus(id);
        QCOMPARE(categoryStore().getCategoryById(id)->isSynced, 1);
        Category edited = *categoryStore().getCategoryById(id);
        edited.serverId.reset(); // a record without a server id clears the link
        edited.name = QStringLiteral("Green Tea");
        QCOMPARE(categoryStore().updateCategory(edited), 1);
        const Category stored = *categoryStore().getCategoryById(id);
        QCOMPARE(stored.name, QStringLiteral("Green Tea"));
        QVERIFY(!stored.serverId);
        QCOMPARE(stored.isSynced, 0);
        // Without an id no row can be matched, and the update reports 0 changed rows instead of
        // throwing.
        edited.id.reset();
        QCOMPARE(categoryStore().updateCategory(edited), 0);
        QCOMPARE(categoryStore().deleteCategory(id), 1);
    }

    void failuresCarryTheOperationsWords() {
        categoryStore().addCategory(category(QStringLiteral("Tea")));
        try {
            categoryStore().addCategory(category(QStringLiteral("Tea")));
            QFAIL("a duplicate name must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QLatin1String("Add category failed: ")));
        }
        // Written past the service, since the text is no date. The insert succeeded earlier, so
        // the failure can only come from reading the row back.
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE categories SET createdOn = 'whenever'"));
        try {
            categoryStore().getAllCategories();
            QFAIL("an unreadable row must fail the list");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QLatin1String("Get categories failed: ")));
        }
    }

    void serverListIsStoredWhole() {
        // Neither record has its sync flag set here; the value 1 found on each stored row comes
        // from the bulk insert.
        Category first = category(QStringLiteral("Tea"));
        first.serverId = 1;
        Category second = category(QStringLiteral("Snacks"));
        second.serverId = 2;
        second.status = false;
        categoryStore().insertFullCategories({first, second});
        const QList<Category> stored = categoryStore().getAllCategories();
        QCOMPARE(stored.size(), 2);
        for (const Category& c : stored) {
            QCOMPARE(c.isSynced, 1);
            QVERIFY(c.id && c.serverId);
        }
        QVERIFY(categoryStore().getUnsyncedCategories().isEmpty());

        // A name already stored (or twice in the list) stores none of the list.
        Category fresh = category(QStringLiteral("Dairy"));
        // The new name stands before the clashing one, so it could already be written when the
        // second fails. The count of 2 below shows that it was taken back.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 categoryStore().insertFullCategories({fresh, category(QStringLiteral("Tea"))}));
        // Here the clash lies inside the list itself, as Dairy is not in the table.
        QVERIFY_THROWS_EXCEPTION(AppError, categoryStore().insertFullCategories({fresh, fresh}));
        QCOMPARE(categoryRows(), 2);
        categoryStore().insertFullCategories({});
        QCOMPARE(categoryRows(), 2);
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocalCategoryServiceTest)
#include "local_category_service_test.moc"

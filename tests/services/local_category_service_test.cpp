#include "core/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_category_service.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalCategoryService& store() {
    return LocalCategoryService::instance();
}

Category category(const QString& name, const QDateTime& createdOn = QDateTime::currentDateTime()) {
    Category c;
    c.name = name;
    c.createdOn = createdOn;
    return c;
}

qint64 rows() {
    return SqlRows::scalar(DatabaseService::instance().database(),
                           QStringLiteral("SELECT COUNT(*) FROM categories"));
}
} // namespace

class LocalCategoryServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }

    void addListAndTestNames() {
        store().init();
        const QDateTime day(QDate(2026, 1, 1), QTime(9, 0));
        store().addCategory(category(QStringLiteral("Old"), day));
        Category inactive = category(QStringLiteral("New"), day.addDays(1));
        inactive.status = false;
        inactive.isSynced = 1;
        const qint64 id = store().addCategory(inactive);
        const QList<Category> all = store().getAllCategories();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.first().name, QStringLiteral("New")); // newest first
        QCOMPARE(all.first().status, false);
        QCOMPARE(store().getUnsyncedCategories().size(), 2);
        QCOMPARE(store().getCategoryById(id)->createdOn, day.addDays(1));
        QVERIFY(!store().getCategoryById(999));
        QVERIFY(store().categoryNameExists(QStringLiteral("Old")));
        QVERIFY(!store().categoryNameExists(QStringLiteral("old")));
    }

    void updateWritesTheRecordsServerId() {
        const qint64 id = store().addCategory(category(QStringLiteral("Tea")));
        store().updateServerId(id, 8);
        store().updateSyncStatus(id);
        QCOMPARE(store().getCategoryById(id)->isSynced, 1);
        Category edited = *store().getCategoryById(id);
        edited.serverId.reset(); // a record without a server id clears the link
        edited.name = QStringLiteral("Green Tea");
        QCOMPARE(store().updateCategory(edited), 1);
        const Category stored = *store().getCategoryById(id);
        QCOMPARE(stored.name, QStringLiteral("Green Tea"));
        QVERIFY(!stored.serverId);
        QCOMPARE(stored.isSynced, 0);
        edited.id.reset();
        QCOMPARE(store().updateCategory(edited), 0);
        QCOMPARE(store().deleteCategory(id), 1);
    }

    void failuresCarryTheOperationsWords() {
        store().addCategory(category(QStringLiteral("Tea")));
        try {
            store().addCategory(category(QStringLiteral("Tea")));
            QFAIL("a duplicate name must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QLatin1String("Add category failed: ")));
        }
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE categories SET createdOn = 'whenever'"));
        try {
            store().getAllCategories();
            QFAIL("an unreadable row must fail the list");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QLatin1String("Get categories failed: ")));
        }
    }

    void serverListIsStoredWhole() {
        Category first = category(QStringLiteral("Tea"));
        first.serverId = 1;
        Category second = category(QStringLiteral("Snacks"));
        second.serverId = 2;
        second.status = false;
        store().insertFullCategories({first, second});
        const QList<Category> stored = store().getAllCategories();
        QCOMPARE(stored.size(), 2);
        for (const Category& c : stored) {
            QCOMPARE(c.isSynced, 1);
            QVERIFY(c.id && c.serverId);
        }
        QVERIFY(store().getUnsyncedCategories().isEmpty());

        // A name already stored (or twice in the list) stores none of the list.
        Category fresh = category(QStringLiteral("Dairy"));
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 store().insertFullCategories({fresh, category(QStringLiteral("Tea"))}));
        QVERIFY_THROWS_EXCEPTION(AppError, store().insertFullCategories({fresh, fresh}));
        QCOMPARE(rows(), 2);
        store().insertFullCategories({});
        QCOMPARE(rows(), 2);
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocalCategoryServiceTest)
#include "local_category_service_test.moc"

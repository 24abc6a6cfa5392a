/*
 * Drives a shift's start, a sale, a cash entry and the shift's close through three holders that
 * all get the same permission test, and compares answers, error texts and stored row counts with a
 * table of rights. The refusal texts are checked on their own first, so the second test can use
 * TillRights::refusal as the expected error of each holder. The row counts are compared with 0 or
 * 1, so every data row relies on startCase() leaving these tables empty. The order within a row
 * matters: the shift opened first stays open through the sale and the cash entry and is the one
 * closed last.
 */
#include "core/localization/app_language.h"
#include "providers/cash_transaction_provider.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "providers/till_rights.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_cash_transaction_service.h"
#include "support/offline_till.h"
#include "support/product_rows.h"
#include "support/run_task.h"

#include <QScopeGuard>
#include <QSet>
#include <QtTest>

namespace {

// A permission test that grants exactly the "module:action" pairs given.
TillRights::PermissionTest granting(const QStringList& rights) {
    // The lambda keeps its own copy of this set, so the test stays usable when the caller's list
    // is gone. An empty list grants nothing; that is not the same as an empty PermissionTest ({}),
    // with which a shift must start below.
    const QSet<QString> held(rights.cbegin(), rights.cend());
    return [held](const QString& module, const QString& action) {
        return held.contains(module + QLatin1Char(':') + action);
    };
}

// The table name is joined to the SQL text because a name cannot be a bound value, so pass only
// literals from this code.
qint64 tillRightsRows(const char* table) {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
}

} // namespace

// The till's holders ask the signed-in account's rights, as the server asks them, before they store
// anything: a refusal names the missing right and leaves no row behind (a row the server refuses
// would wait for ever).
class TillRightsTest : public QObject {
    Q_OBJECT

    OfflineTill offline;
    const qint64 cashier = OfflineTill::cashier;

private slots:
    void initTestCase() { offline.install(); }
    void init() { offline.startCase(); }

    // The refusal names the missing right as the users screen's permission matrix shows it (the
    // module's title and the action as its header), in the window's language.
    void refusalNamesTheRight_data() {
        // The action travels as an int and is cast back in the test body, so the enum need not be
        // a type that QFETCH knows.
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("sell") << false << int(TillRights::Action::sell)
                              << "You don't have permission to make sales. Missing right: Sales (Add).";
        QTest::newRow("start a shift")
            << false << int(TillRights::Action::startShift)
            << "You don't have permission to start a shift. Missing right: Cash Register (Add).";
        QTest::newRow("close a shift")
            << false << int(TillRights::Action::closeShift)
            << "You don't have permission to close a shift. Missing right: Cash Register (Edit).";
        // Cash entries and starting a shift both end in "Cash Register (Add)"; only the first
        // sentence tells them apart, so a mix-up of the two actions shows here.
        QTest::newRow("cash in or out")
            << false << int(TillRights::Action::cashEntry)
            << "You don't have permission to record cash in or out. Missing right: Cash Register (Add).";
        QTest::newRow("sell, in Urdu") << true << int(TillRights::Action::sell)
                                       << "آپ کو فروخت کرنے کی اجازت نہیں ہے۔ درکار اجازت: فروخت (شامل کریں)۔";
        QTest::newRow("start a shift, in Urdu")
            << true << int(TillRights::Action::startShift)
            << "آپ کو شفٹ شروع کرنے کی اجازت نہیں ہے۔ درکار اجازت: کیش رجسٹر (شامل کریں)۔";
        QTest::newRow("close a shift, in Urdu")
            << true << int(TillRights::Action::closeShift)
            << "آپ کو شفٹ بند کرنے کی اجازت نہیں ہے۔ درکار اجازت: کیش رجسٹر (ترمیم کریں)۔";
        QTest::newRow("cash in or out, in Urdu")
            << true << int(TillRights::Action::cashEntry)
            << "آپ کو کیش اِن یا کیش آؤٹ درج کرنے کی اجازت نہیں ہے۔ درکار اجازت: کیش رجسٹر (شامل کریں)۔";
    }

    void refusalNamesTheRight() {
        QFETCH(bool, urdu);
        QFETCH(int, action);
        QFETCH(QString, refusal);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        // A failing QCOMPARE returns from the function at once, so the reset sits in a guard.
        // Without it a failed Urdu row would leave Urdu set for the test function that follows.
        const auto english = qScopeGuard([] { Lang::setCurrent(AppLanguage::en); });
        const auto asked = static_cast<TillRights::Action>(action);
        QCOMPARE(TillRights::refusal(granting({}), asked), std::optional<QString>(refusal));
        // Granting just the pair that rightFor names must lift the refusal, which ties the two
        // functions together: a right named by one and asked differently by the other fails here.
        const TillRights::Right right = TillRights::rightFor(asked);
        QCOMPARE(TillRights::refusal(granting({right.module + QLatin1Char(':') + right.action}), asked),
                 std::optional<QString>());
        // The view right alone is no right to act.
        QVERIFY(TillRights::refusal(granting({right.module + QStringLiteral(":view")}), asked));
    }

    // Each action of the till against the rights held: what is allowed is stored, what is not is
    // refused with nothing stored.
    void holdersAskTheirRights_data() {
        // The rows spell out the mapping: "sales:add" sells, "cash_register:add" starts a shift
        // and moves cash, "cash_register:edit" closes a shift. anyTillRight is true as soon as one
        // of the three is held; view rights do not count.
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("mayStart");
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<bool>("maySell");
        QTest::addColumn<bool>("mayMoveCash");
        QTest::addColumn<bool>("anyTillRight");
        QTest::newRow("every till right") << QStringList{"sales:add", "cash_register:add", "cash_register:edit"}
                                          << true << true << true << true << true;
        QTest::newRow("products only") << QStringList{"products:view", "products:add", "products:edit"} << false
                                       << false << false << false << false;
        QTest::newRow("view rights only") << QStringList{"sales:view", "cash_register:view"} << false << false
                                          << false << false << false;
        QTest::newRow("the drawer, not sales")
            << QStringList{"cash_register:add"} << true << false << false << true << true;
        QTest::newRow("closing only") << QStringList{"cash_register:edit"} << false << true << false << false
                                      << true;
        QTest::newRow("sales only") << QStringList{"sales:add"} << false << false << true << false << true;
    }

    void holdersAskTheirRights() {
        QFETCH(QStringList, rights);
        QFETCH(bool, mayStart);
        QFETCH(bool, mayClose);
        QFETCH(bool, maySell);
        QFETCH(bool, mayMoveCash);
        QFETCH(bool, anyTillRight);
        const TillRights::PermissionTest test = granting(rights);
        QCOMPARE(TillRights::anyTillRight(test), anyTillRight);

        ShiftProvider shifts;
        shifts.init();
        shifts.setPermissionTest(test);
        QCOMPARE(runTask(shifts.startShift(cashier, QStringLiteral("Ali"), Money::fromWhole(1000))), mayStart);
        QCOMPARE(tillRightsRows("shifts"), mayStart ? 1 : 0);
        if (!mayStart) {
            QCOMPARE(shifts.error(), TillRights::refusal(test, TillRights::Action::startShift));
            // A shift started by an account that may, to be closed by this one.
            shifts.setPermissionTest({});
            QVERIFY(runTask(shifts.startShift(cashier, QStringLiteral("Ali"), Money::fromWhole(1000))));
            // The account's own rights come back before the close at the end. Otherwise the close
            // would be judged by the empty test and the rows without "cash_register:edit" would
            // fail.
            shifts.setPermissionTest(test);
        }

        PosProvider till;
        till.setPermissionTest(test);
        till.addToCart(storeShopProduct(QStringLiteral("Tea")));
        // The cart takes the product whatever the rights are. saleRefusal() can be asked before
        // the sale is tried, and placeOrder() must come to the same answer.
        QCOMPARE(till.saleRefusal().has_value(), !maySell);
        QCOMPARE(till.placeOrder(cashier).has_value(), maySell);
        QCOMPARE(tillRightsRows("orders"), maySell ? 1 : 0);
        // A refused sale keeps its cart, here the one tea, while a stored sale empties it.
        QCOMPARE(till.itemCount(), maySell ? 0 : 1);
        if (!maySell) {
            QCOMPARE(till.error(), till.saleRefusal());
        }
        // The push may go on after placeOrder() has answered. It is waited out so that none of it
        // is still running when the holder is destroyed.
        QTRY_VERIFY(!till.isPushing());

        CashTransactionProvider cash;
        cash.setPermissionTest(test);
        // The entry below carries no user id of its own; the holder has to fill it from this
        // source, which the stored row's userId shows.
        cash.setUserIdSource([this]() -> std::optional<qint64> { return cashier; });
        CashTransaction entry;
        entry.type = QString::fromLatin1(CashTransactionProvider::cashOut);
        entry.amount = Money::fromWhole(500);
        entry.createdOn = QDateTime::currentDateTime();
        QCOMPARE(runTask(cash.add(entry)), mayMoveCash);
        QCOMPARE(tillRightsRows("cash_transactions"), mayMoveCash ? 1 : 0);
        if (mayMoveCash) {
            QCOMPARE(LocalCashTransactionService::instance().getAll().first().userId, std::optional<qint64>(cashier));
        } else {
            QCOMPARE(cash.error(), TillRights::refusal(test, TillRights::Action::cashEntry));
        }
        QTRY_VERIFY(!cash.isPushing());

        QCOMPARE(runTask(shifts.closeShift()), mayClose);
        QCOMPARE(shifts.activeShift().has_value(), !mayClose);
        // The holder's active shift and the database row are checked separately: after a refused
        // close both must still show the shift as open, after an allowed one neither may.
        QCOMPARE(SqlRows::scalar(DatabaseService::db(),
                                 QStringLiteral("SELECT COUNT(*) FROM shifts WHERE status = 'active'")),
                 mayClose ? 0 : 1);
        if (!mayClose) {
            QCOMPARE(shifts.error(), TillRights::refusal(test, TillRights::Action::closeShift));
        }
        QTRY_VERIFY(!shifts.isPushing());
    }
};

QTEST_GUILESS_MAIN(TillRightsTest)
#include "till_rights_test.moc"

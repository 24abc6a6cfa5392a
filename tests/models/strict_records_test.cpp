// The records whose readers are strict: a number given as text, or a date that does not parse,
// fails the read; and the cash entry, which is lenient with its amount.
#include "core/shell/app_error.h"
#include "models/cash_transaction.h"
#include "models/category.h"
#include "models/customer.h"
#include "models/generated_barcode.h"
#include "models/order.h"
#include "models/shift_model.h"
#include "models/supplier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// Unparsable text gives an empty map and no error. The literals passed in must therefore be valid
// JSON, or a read would be refused for its missing fields instead of for the reason in its name.
QVariantMap fromJson(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// Same as above for the readers that take a JSON object, the form in which server data is read.
QJsonObject objectOf(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// The items are a JSON array kept as text inside the row, hence the doubled escapes. Shipping,
// round-off, status and the customer are left out because orderDefaultsAndRoundTrip relies on
// their defaults.
const QByteArray orderJson =
    "{\"id\": 3, \"orderNumber\": \"ORD-1\", \"createdOn\": \"2026-01-02T10:00:00.000\", "
    "\"items\": \"[{\\\"productId\\\": 1, \\\"quantity\\\": 2}]\", \"totalAmount\": 250.5}";
// History from the server uses snake_case keys, while a shift's row uses camelCase. The times are
// in UTC, with and without milliseconds.
const QByteArray shiftJson =
    R"({"id": 9, "user_id": 2, "user_name": "Ali", "cash_in_hand": 500, )"
    R"("start_time": "2026-01-02T04:00:00.000Z", "created_at": "2026-01-02T04:00:00Z", "status": "active"})";
// Reads that must fail, each with its name.
const QList<std::pair<const char*, std::function<void()>>> refusedReads{
    {"category without name",
     [] {
         // The other fields are valid here and in the reads below, so that the one named fault is
         // what makes the read fail.
         Category::fromMap(fromJson(R"({"createdOn": "2026-01-01T00:00:00.000", "status": 1})"));
     }},
    {"category with a bad date",
     [] {
         Category::fromMap(fromJson(R"({"name": "Tea", "createdOn": "soon", "status": 1})"));
     }},
    {"category id as text",
     [] {
         Category::fromMap(fromJson(R"({"id": "1", "name": "Tea", "createdOn": "2026-01-01T00:00:00.000"})"));
     }},
    {"barcode price as text",
     [] {
         // Starts from a row that toMap has written and spoils a single column, so that the
         // remaining columns are as the reader expects them.
         QVariantMap row = GeneratedBarcode().toMap();
         row.insert(QStringLiteral("price"), QStringLiteral("12"));
         GeneratedBarcode::fromMap(row);
     }},
    {"barcode with a NULL column",
     [] {
         QVariantMap row = GeneratedBarcode().toMap();
         // The key stays in the row with a null value, which is how a NULL column arrives.
         row.insert(QStringLiteral("companyName"), QVariant());
         GeneratedBarcode::fromMap(row);
     }},
    {"order amount as text",
     [] {
         QVariantMap order = fromJson(orderJson);
         order.insert(QStringLiteral("tax"), QStringLiteral("5"));
         Order::fromMap(order);
     }},
    {"order items as an array",
     [] {
         // Even an empty array is refused: the items must come as text that holds JSON.
         Order::fromMap(
             fromJson(R"({"orderNumber": "A", "createdOn": "2026-01-02T10:00:00.000", "items": []})"));
     }},
    {"order items not JSON",
     [] {
         // The items are text here, but the array in it is cut off.
         Order::fromMap(
             fromJson(R"({"orderNumber": "A", "createdOn": "2026-01-02T10:00:00.000", "items": "[{"})"));
     }},
    {"order without number",
     [] {
         Order::fromMap(fromJson(R"({"createdOn": "2026-01-02T10:00:00.000"})"));
     }},
    {"shift cash as text",
     [] {
         // Goes through fromJson and toMap to get a valid row. The column spoiled next is
         // cashInHand, not the cash_in_hand of the JSON; under the wrong key the good value would
         // stay and nothing would throw.
         QVariantMap row = ShiftModel::fromJson(objectOf(shiftJson)).toMap();
         row.insert(QStringLiteral("cashInHand"), QStringLiteral("500"));
         ShiftModel::fromMap(row);
     }},
    {"shift history without status",
     [] {
         QJsonObject shift = objectOf(shiftJson);
         shift.remove(QStringLiteral("status"));
         ShiftModel::fromJson(shift);
     }},
    {"shift history without user",
     [] {
         QJsonObject shift = objectOf(shiftJson);
         shift.remove(QStringLiteral("user_id"));
         ShiftModel::fromJson(shift);
     }},
    {"cash entry with a bad date",
     [] {
         // The amount is readable, so it is the date that fails: the leniency of a cash entry
         // covers its amount but not a date that is given and unreadable.
         CashTransaction::fromMap(fromJson(R"({"type": "cash_in", "amount": 5, "createdOn": "never"})"));
     }},
};
} // namespace

class StrictRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void refusedValues_data() {
        QTest::addColumn<int>("index");
        // The table carries an index into the list, and the read itself runs only in
        // refusedValues, where the exception is caught. The name of the read becomes the name of
        // the row.
        for (int i = 0; i < refusedReads.size(); ++i) {
            QTest::newRow(refusedReads.at(i).first) << i;
        }
    }

    void refusedValues() {
        QFETCH(int, index);
        QVERIFY_THROWS_EXCEPTION(AppError, refusedReads.at(index).second());
    }

    // A customer's or supplier's status from the server: any truth value that reads true is active.
    // The server's id is kept as the server id, beside no local id; an email not sent stays unset.
    void contactStatusFromTheServer_data() {
        // Holds a raw piece of JSON, so a text value must bring its own quotes.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("active");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("text 1") << QByteArray("\"1\"") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("text true") << QByteArray("\"true\"") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("text false") << QByteArray("\"false\"") << false;
        // Not every non-zero number counts as true: 2 is inactive, as is null.
        QTest::newRow("2") << QByteArray("2") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }

    void contactStatusFromTheServer() {
        QFETCH(QByteArray, status);
        QFETCH(bool, active);
        const QByteArray json = R"({"id": 5, "firstName": "Amna", "name": "Amna Traders", "createdOn": )"
                                R"("2024-01-02T03:04:05.000Z", "status": )" +
                                status + "}";
        const Customer customer = Customer::fromServerJson(objectOf(json));
        const Supplier supplier = Supplier::fromServerJson(objectOf(json));
        // Both records are checked through their common base, so customer and supplier must give
        // the same answers to the same JSON.
        const QList<const Contact*> reads{&customer, &supplier};
        for (const Contact* read : reads) {
            QCOMPARE(read->status, active);
            QCOMPARE(read->serverId, 5);
            QVERIFY(!read->id);
            QVERIFY(!read->email);
        }
    }

    void categoryStatus_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("fromRow");
        QTest::addColumn<bool>("fromServer");
        QTest::newRow("1") << QByteArray("1") << true << true;
        // The row reader accepts just the number 1, while the server reader also takes it as text.
        QTest::newRow("text 1") << QByteArray("\"1\"") << false << true;
        QTest::newRow("0") << QByteArray("0") << false << false;
        QTest::newRow("text 0") << QByteArray("\"0\"") << false << false;
        // Unlike for contacts, a boolean true does not make a category active, in either reader.
        QTest::newRow("true") << QByteArray("true") << false << false;
    }

    void categoryStatus() {
        QFETCH(QByteArray, status);
        QFETCH(bool, fromRow);
        QFETCH(bool, fromServer);
        const QByteArray json =
            R"({"id": 5, "name": "Tea", "createdOn": "2026-01-01T00:00:00.000", "status": )" + status + "}";
        // The same JSON goes through both readers, so a difference in the result comes from the
        // reader alone.
        QCOMPARE(Category::fromMap(fromJson(json)).status, fromRow);
        const Category server = Category::fromServerJson(objectOf(json));
        QCOMPARE(server.status, fromServer);
        QCOMPARE(server.serverId, 5);
        // The id sent by the server becomes the server id and the local one stays unset. A record
        // that comes from the server counts as synced.
        QVERIFY(!server.id);
        QCOMPARE(server.isSynced, 1);
    }

    void orderDefaultsAndRoundTrip() {
        const Order order = Order::fromMap(fromJson(orderJson));
        // Amounts missing from the row are zero, a missing status is "pending", and a missing
        // payment method is empty text rather than unset.
        QCOMPARE(order.shipping, Money());
        QCOMPARE(order.roundoff, Money());
        QCOMPARE(order.status, QStringLiteral("pending"));
        QCOMPARE(order.paymentMethod, QString());
        QVERIFY(!order.userId && !order.customerId && !order.customerName);
        QCOMPARE(order.items.size(), 1);
        QCOMPARE(order.items.first().quantity(), 2);

        // Writing and reading again must rebuild the items from their text, and 250.5 must come
        // back as exactly 25,050 minor units.
        const Order back = Order::fromMap(order.toMap());
        QCOMPARE(back.items, order.items);
        QCOMPARE(back.totalAmount, Money::fromMinorUnits(25050));
        QCOMPARE(back.createdOn, order.createdOn);
        // An order without items is allowed and gives an empty list; only items in the wrong form
        // are refused.
        QVERIFY(Order::fromMap(fromJson(R"({"orderNumber": "B", "createdOn": "2026-01-02T10:00:00.000"})"))
                    .items.isEmpty());
    }

    void shiftFromHistory() {
        const ShiftModel shift = ShiftModel::fromJson(objectOf(shiftJson));
        // The id in the history is the server's. The shift has no local id yet and is already
        // synced.
        QCOMPARE(shift.serverId, 9);
        QVERIFY(!shift.id);
        QCOMPARE(shift.isSynced, 1);
        QCOMPARE(shift.userName, QStringLiteral("Ali"));
        QVERIFY(!shift.endTime);
        // A time in UTC is kept as the same instant and written in local time.
        QCOMPARE(shift.startTime.toUTC(), QDateTime(QDate(2026, 1, 2), QTime(4, 0), Qt::UTC));
        const QVariantMap row = shift.toMap();
        // No trailing Z means that the row holds local time. Reading it back must then give the
        // same instant, which the next check confirms.
        QVERIFY(!row.value(QStringLiteral("startTime")).toString().endsWith(QLatin1Char('Z')));
        QCOMPARE(ShiftModel::fromMap(row).startTime, shift.startTime);

        QJsonObject unnamed = objectOf(shiftJson);
        // A missing user name is tolerated and reads as empty, although a missing user id or
        // status fails the read.
        unnamed.remove(QStringLiteral("user_name"));
        QCOMPARE(ShiftModel::fromJson(unnamed).userName, QString());

        // The changes are filled by position: a new id of 12, no new server id, and a sync flag of
        // 0. The one left out keeps its old value, 9.
        const ShiftModel copy = shift.copyWith({std::optional<qint64>(12), std::nullopt, 0});
        QCOMPARE(copy.id, 12);
        QCOMPARE(copy.serverId, 9);
        QCOMPARE(copy.isSynced, 0);
        QCOMPARE(copy.userName, shift.userName);
    }

    // Cash amounts may come as text from the server.
    void cashAmounts_data() {
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << QByteArray("250.5") << 250.5;
        QTest::newRow("text") << QByteArray("\"250.50\"") << 250.5;
        // Text that is no number gives 0 and does not fail the read, and so does null.
        QTest::newRow("junk text") << QByteArray("\"lots\"") << 0.0;
        QTest::newRow("null") << QByteArray("null") << 0.0;
    }

    void cashAmounts() {
        QFETCH(QByteArray, amount);
        QFETCH(double, expected);
        QCOMPARE(
            CashTransaction::fromMap(fromJson(R"({"type": "cash_in", "amount": )" + amount + "}")).amount,
            Money::fromDouble(expected));
    }

    void cashDefaults() {
        // An entry without a date gets the time of the read. One second is taken off to leave room
        // for a time stored with less precision.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const CashTransaction entry =
            CashTransaction::fromMap(fromJson(R"({"id": 3, "amount": 5, "isSynced": null})"));
        // A null sync flag counts as synced, but a 0 that is really there must be kept, as the
        // last check shows; otherwise an unsent entry would look sent.
        QCOMPARE(entry.isSynced, 1);
        QCOMPARE(entry.type, QString());
        QVERIFY(entry.createdOn >= before);
        QVERIFY(!entry.note);
        QCOMPARE(CashTransaction::fromMap(fromJson(R"({"isSynced": 0})")).isSynced, 0);
    }
};

QTEST_GUILESS_MAIN(StrictRecordsTest)
#include "strict_records_test.moc"

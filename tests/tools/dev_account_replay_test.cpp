/*
 * Runs a development account server through a fixture and sends it real API requests, checking
 * that repeated, refused, failed and dropped requests leave the right rows behind. A typical test
 * posts through the helper functions, compares the status or body, then lists the resource again
 * to count what was stored. The server and the account counter live as long as the test object,
 * while init clears the faults and signs in a new shop, so row counts start from zero. State kept
 * by the server outside a shop, such as the release, has to be put back by the test that sets it.
 */
#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "support/dev_server_fixture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// Runs the request to its end before returning, so calls made one after another reach the server
// in that order. An HTTP refusal such as 409 or 503 comes back as a response with its status,
// which is what the tests compare. A connection that breaks surfaces as a TransportError exception
// instead.
ApiResponse post(const QString& path, const QJsonObject& body, const QString& token,
                 const QString& key = {}) {
    ApiRequest request = ApiRequest::post(ApiConstants::url(path)).json(body).bearer(token);
    // An empty key means the request goes out without one, which the "no key" row relies on.
    if (!key.isEmpty()) {
        request.idempotencyKey(key);
    }
    return runTask(ApiClient::send(request));
}

// Without a token the request carries no bearer, as the release tests need, since they read as a
// client that is not signed in.
ApiResponse get(const QString& path, const QString& token = {}) {
    ApiRequest request = ApiRequest::get(ApiConstants::url(path));
    if (!token.isEmpty()) {
        request.bearer(token);
    }
    return runTask(ApiClient::send(request));
}

QJsonObject cashEntry(double amount) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("in")},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("note"), QStringLiteral("float")}};
}

// Builds the body of a shift close. An undefined shiftId leaves the member out altogether, while 0
// or a string is sent as it stands, so a test can tell a missing id from a bad one.
QJsonObject closing(double closingCash, const QJsonValue& shiftId) {
    QJsonObject body{{QStringLiteral("closingCash"), closingCash}, {QStringLiteral("cashSales"), 0}};
    if (!shiftId.isUndefined()) {
        body.insert(QStringLiteral("shiftId"), shiftId);
    }
    return body;
}
} // namespace

// Qt Test calls the private slots as tests, with init before and cleanup after each function and
// each data row. A slot ending in _data supplies the rows for the slot of the same name.
class DevAccountReplayTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        server.faults().clear();
        // The counter goes up before it is used, so the first account gets 1 and the next 2. The
        // server outlives a single test, so a fixed address would meet the account of an earlier
        // one.
        shop = server.createAccount(QStringLiteral("owner%1@shop.test").arg(++accounts),
                                    QStringLiteral("secret12"));
    }

    void cleanup() { ApiClient::setTimeLimit(ApiClient::defaultTimeLimit); }

    void repeatedKeysAnswerTheFirstResult_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("stored");
        QTest::newRow("same key twice") << QStringList{"k1", "k1"} << 1;
        QTest::newRow("two keys") << QStringList{"k1", "k2"} << 2;
        // Two equal empty strings are not a repeated key: both posts must be stored, hence 2.
        QTest::newRow("no key") << QStringList{"", ""} << 2;
    }

    void repeatedKeysAnswerTheFirstResult() {
        QFETCH(QStringList, keys);
        QFETCH(int, stored);
        const ApiResponse first =
            post(QStringLiteral("/finance/cash"), cashEntry(100), shop.token, keys.at(0));
        const ApiResponse second =
            post(QStringLiteral("/finance/cash"), cashEntry(100), shop.token, keys.at(1));
        QCOMPARE(first.status, 200);
        QCOMPARE(second.status, 200);
        // Checks both directions at once. With "k1" twice the bodies must be equal, and with "k1"
        // and "k2" stored is 2, so the bodies must differ even though the same entry was sent.
        QCOMPARE(first.body == second.body, stored == 1);
        QCOMPARE(get(QStringLiteral("/finance/cash"), shop.token).json().toArray().size(), stored);
    }

    void keysBelongToOneShop() {
        // Takes its number from the same counter as init, so the two addresses cannot collide.
        const auto other = server.createAccount(QStringLiteral("other%1@shop.test").arg(++accounts),
                                                QStringLiteral("secret12"));
        post(QStringLiteral("/finance/cash"), cashEntry(5), shop.token, QStringLiteral("same"));
        post(QStringLiteral("/finance/cash"), cashEntry(7), other.token, QStringLiteral("same"));
        const QJsonArray theirs = get(QStringLiteral("/finance/cash"), other.token).json().toArray();
        QCOMPARE(theirs.size(), 1);
        // The amounts differ so that a mix-up would show: if the key were shared between shops,
        // the second post would be answered from the entry of 5 and this shop would have no row of
        // 7.
        QCOMPARE(theirs.first().toObject().value(QStringLiteral("amount")).toDouble(), 7.0);
    }

    void serverFailuresAreNotKept() {
        DevFault fault;
        fault.status = 503;
        // The fault covers one request, so the first post gets 503 and the second, with the same
        // key, reaches the normal handling.
        fault.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/cash"), fault);
        QCOMPARE(
            post(QStringLiteral("/finance/cash"), cashEntry(1), shop.token, QStringLiteral("retry")).status,
            503);
        QCOMPARE(
            post(QStringLiteral("/finance/cash"), cashEntry(1), shop.token, QStringLiteral("retry")).status,
            200);
        // One row from two posts: the failed one left nothing behind.
        QCOMPARE(get(QStringLiteral("/finance/cash"), shop.token).json().toArray().size(), 1);
    }

    // A key is kept only with what was carried out: a refused create may come again under its key
    // once what refused it is gone, and a key sent with another request is refused.
    void keysKeepOnlyWhatWasCarriedOut() {
        const QJsonObject tea{{QStringLiteral("name"), QStringLiteral("Tea")},
                              {QStringLiteral("status"), QStringLiteral("1")}};
        const ApiResponse first = post(QStringLiteral("/categories"), tea, shop.token, QStringLiteral("a"));
        QCOMPARE(first.status, 200);
        // A new key does not get around the name check: "Tea" already exists from key "a", so this
        // is a refusal and not a replay.
        const ApiResponse refused = post(QStringLiteral("/categories"), tea, shop.token, QStringLiteral("b"));
        QCOMPARE(refused.status, 422);
        const qint64 firstId = first.jsonObject().value(QStringLiteral("id")).toInteger();
        // Removes the category directly in the store, in the server's own context. The next post
        // depends on this being finished when inServer returns.
        server.inServer([&](DevAccountServer& dev) { dev.store().remove(shop.id, "categories", firstId); });
        const ApiResponse again = post(QStringLiteral("/categories"), tea, shop.token, QStringLiteral("b"));
        QCOMPARE(again.status, 200);
        // A different id shows that a new category was created under "b", rather than the answer
        // to "a" being given again.
        QVERIFY(again.jsonObject().value(QStringLiteral("id")).toInteger() != firstId);

        // The same request with its members in another order is the same request.
        const QJsonObject reordered{{QStringLiteral("status"), QStringLiteral("1")},
                                    {QStringLiteral("name"), QStringLiteral("Tea")}};
        QCOMPARE(post(QStringLiteral("/categories"), reordered, shop.token, QStringLiteral("b")).body,
                 again.body);
        QJsonObject renamed = tea;
        renamed.insert(QStringLiteral("name"), QStringLiteral("Green tea"));
        const ApiResponse reused = post(QStringLiteral("/categories"), renamed, shop.token, QStringLiteral("b"));
        QCOMPARE(reused.status, 422);
        // The duplicate name earlier was also answered with 422, so the message is what tells the
        // two refusals apart.
        QCOMPARE(reused.jsonObject().value(QStringLiteral("message")).toString(),
                 QStringLiteral("Idempotency-Key reused with another request"));
        // The first category was removed, "b" created one, and the replay and the reused key added
        // none, which leaves 1.
        QCOMPARE(get(QStringLiteral("/categories"), shop.token).json().toArray().size(), 1);
    }

    void batchElementsAreStoredOncePerClientKey() {
        const auto label = [](const char* value, const char* clientKey) {
            QJsonObject row{{QStringLiteral("barcodeValue"), QString::fromLatin1(value)}};
            // A null clientKey leaves the member out, giving an element that has nothing to be
            // matched by.
            if (clientKey != nullptr) {
                row.insert(QStringLiteral("clientKey"), QString::fromLatin1(clientKey));
            }
            return row;
        };
        const QJsonArray first =
            post(QStringLiteral("/barcodes/bulk"),
                 {{QStringLiteral("barcodes"), QJsonArray{label("A", "c1"), label("B", "c2")}}}, shop.token)
                .jsonObject()
                .value(QStringLiteral("ids"))
                .toArray();
        // Neither batch has an idempotency key, so the only thing that can tie the second "B" to
        // the first is its clientKey "c2".
        const QJsonArray second =
            post(QStringLiteral("/barcodes/bulk"),
                 {{QStringLiteral("barcodes"),
                   QJsonArray{label("B", "c2"), label("C", "c3"), label("D", nullptr)}}},
                 shop.token)
                .jsonObject()
                .value(QStringLiteral("ids"))
                .toArray();
        // The answer holds one id per element sent, in the order sent, including the element that
        // was already stored. The index comparisons below rest on that.
        QCOMPARE(second.size(), 3);
        QCOMPARE(second.at(0), first.at(1));
        QVERIFY(second.at(1) != first.at(0) && second.at(1) != first.at(1));
        // Five elements were sent in the two batches, but B counts once: A, B, C and D make 4.
        QCOMPARE(get(QStringLiteral("/barcodes"), shop.token).json().toArray().size(), 4);
    }

    void aDroppedAnswerStillWrites() {
        DevFault fault;
        // The row is written first and the connection dropped afterwards, so the client sees a
        // failure for work that was done.
        fault.dropAfterWrite = true;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/cash"), fault);
        bool transportFailed = false;
        try {
            // The network layer may send it again on its own when the connection closes.
            post(QStringLiteral("/finance/cash"), cashEntry(40), shop.token, QStringLiteral("lost"));
        } catch (const TransportError&) {
            transportFailed = true;
        }
        QVERIFY(transportFailed);
        // The fault must be gone before the resend, or that answer could be dropped as well.
        server.faults().clear();
        // Sent again with its key: the row written before the drop is the answer, not a second row.
        const ApiResponse again =
            post(QStringLiteral("/finance/cash"), cashEntry(40), shop.token, QStringLiteral("lost"));
        QCOMPARE(again.status, 200);
        const QJsonArray rows = get(QStringLiteral("/finance/cash"), shop.token).json().toArray();
        QCOMPARE(rows.size(), 1);
        // Matching ids prove that the answer describes the stored row; the count alone would not
        // show that.
        QCOMPARE(again.jsonObject().value(QStringLiteral("id")),
                 rows.first().toObject().value(QStringLiteral("id")));
    }

    void aCloseClosesOnlyTheShiftItNames() {
        const ApiResponse first = post(QStringLiteral("/shifts/open"), {{QStringLiteral("cashInHand"), 10}},
                                       shop.token, QStringLiteral("open-1"));
        const qint64 firstId = first.jsonObject().value(QStringLiteral("id")).toInteger();
        // Naming the shift by id is what lets a late or repeated close be told apart from a close
        // of the shift now open.
        const ApiResponse closed = post(QStringLiteral("/shifts/close"), closing(50, firstId), shop.token,
                                        QStringLiteral("close-1"));
        QCOMPARE(closed.status, 200);
        const ApiResponse second = post(QStringLiteral("/shifts/open"), {{QStringLiteral("cashInHand"), 20}},
                                        shop.token, QStringLiteral("open-2"));
        const qint64 secondId = second.jsonObject().value(QStringLiteral("id")).toInteger();

        // The first close sent again (its answer was lost): its first answer, the new shift untouched.
        const ApiResponse resent = post(QStringLiteral("/shifts/close"), closing(50, firstId), shop.token,
                                        QStringLiteral("close-1"));
        QCOMPARE(resent.body, closed.body);
        // The same close under a new key: refused, nothing changes.
        QCOMPARE(
            post(QStringLiteral("/shifts/close"), closing(50, firstId), shop.token, QStringLiteral("close-x"))
                .status,
            409);
        // An open sent again: the same shift, not a second one.
        QCOMPARE(post(QStringLiteral("/shifts/open"), {{QStringLiteral("cashInHand"), 20}}, shop.token,
                      QStringLiteral("open-2"))
                     .jsonObject()
                     .value(QStringLiteral("id"))
                     .toInteger(),
                 secondId);

        const QJsonArray history = get(QStringLiteral("/shifts/history"), shop.token).json().toArray();
        QCOMPARE(history.size(), 2);
        // The history lists the newest shift first, so index 0 is the second shift and index 1 the
        // first.
        const QJsonObject latest = history.at(0).toObject();
        QCOMPARE(latest.value(QStringLiteral("id")).toInteger(), secondId);
        QCOMPARE(latest.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
        // Still 50 from the first close, after both the replay and the refused attempt.
        QCOMPARE(history.at(1).toObject().value(QStringLiteral("closing_cash")).toDouble(), 50.0);
    }

    // A shift closed only because the next one was opened takes its own close's figures when it comes.
    void aCloseAfterTheNextOpenSetsItsFigures() {
        const qint64 first =
            post(QStringLiteral("/shifts/open"), {{QStringLiteral("cashInHand"), 10}}, shop.token)
                .jsonObject()
                .value(QStringLiteral("id"))
                .toInteger();
        // Opening a second shift closes the first without any closing figures of its own.
        post(QStringLiteral("/shifts/open"), {{QStringLiteral("cashInHand"), 20}}, shop.token);
        QCOMPARE(post(QStringLiteral("/shifts/close"), closing(75, first), shop.token, QStringLiteral("c1"))
                     .status,
                 200);
        const QJsonArray history = get(QStringLiteral("/shifts/history"), shop.token).json().toArray();
        // The late close reached the older shift at index 1 with its 75, and the check below shows
        // that the newer one stayed open.
        QCOMPARE(history.at(1).toObject().value(QStringLiteral("closing_cash")).toDouble(), 75.0);
        QCOMPARE(history.at(0).toObject().value(QStringLiteral("status")).toString(),
                 QStringLiteral("active"));
        // Closed by its own close now: another close is refused.
        QCOMPARE(post(QStringLiteral("/shifts/close"), closing(99, first), shop.token, QStringLiteral("c2"))
                     .status,
                 409);
    }

    void closesThatNameNoUsableShift_data() {
        QTest::addColumn<QJsonValue>("shiftId");
        QTest::addColumn<int>("status");
        // A well-formed id that matches no shift gives 404, whereas a string or zero is rejected
        // as input with 422, even when the string reads as a number.
        QTest::newRow("unknown id") << QJsonValue(999999) << 404;
        QTest::newRow("not a number") << QJsonValue(QStringLiteral("1")) << 422;
        QTest::newRow("zero") << QJsonValue(0) << 422;
        QTest::newRow("none: the open shift") << QJsonValue(QJsonValue::Undefined) << 200;
    }

    void closesThatNameNoUsableShift() {
        QFETCH(QJsonValue, shiftId);
        QFETCH(int, status);
        // A shift is open in every row, so a refusal comes from the id sent and not from there
        // being nothing to close.
        post(QStringLiteral("/shifts/open"), {{QStringLiteral("cashInHand"), 10}}, shop.token);
        QCOMPARE(post(QStringLiteral("/shifts/close"), closing(12, shiftId), shop.token).status, status);
    }

    void aSeededShareRepeatsItsFaults() {
        // Returns the statuses of 16 requests made one by one under the given seed. Setting the
        // share again starts the sequence over, and clearing it afterwards keeps the faults out of
        // later requests.
        const auto statuses = [this](quint32 seed) {
            DevFault failing;
            failing.status = 502;
            server.faults().setRandomShare(seed, 0.5, {failing});
            QList<int> seen;
            for (int i = 0; i < 16; ++i) {
                seen.append(get(QStringLiteral("/finance/cash"), shop.token).status);
            }
            server.faults().clear();
            return seen;
        };
        const QList<int> first = statuses(7);
        QCOMPARE(statuses(7), first);
        // Both outcomes must occur, otherwise two equal lists would prove nothing: a share that
        // never failed would also repeat itself.
        QVERIFY(first.contains(502));
        QVERIFY(first.contains(200));
        QVERIFY(statuses(8) != first);
    }

    void theLatestReleaseAndItsFiles() {
        // With no release set the answer is 404, which holds only if no earlier test left one on
        // the shared server.
        QCOMPARE(get(QStringLiteral("/updates/latest")).status, 404);
        DevRelease release;
        release.version = QStringLiteral("1.2.3");
        release.fileName = QStringLiteral("setup.exe");
        release.installer = QByteArray("MZ installer bytes");
        release.signature = QByteArray("c2lnbmF0dXJl");
        release.forceUpdate = 1;
        server.inServer([&release](DevAccountServer& dev) { dev.setRelease(release); });

        const QJsonObject data =
            get(QStringLiteral("/updates/latest")).jsonObject().value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("version")).toString(), QStringLiteral("1.2.3"));
        QCOMPARE(data.value(QStringLiteral("force_update")).toInt(), 1);
        const QString url = data.value(QStringLiteral("download_url")).toString();
        QCOMPARE(url, ApiConstants::url(QStringLiteral("/updates/files/setup.exe")));
        // The download address is already complete, so it is requested as given; the get helper
        // would build a second address around it.
        QCOMPARE(runTask(ApiClient::send(ApiRequest::get(url))).body, release.installer);
        QCOMPARE(runTask(ApiClient::send(ApiRequest::get(url + QStringLiteral(".sig")))).body,
                 release.signature);
        // Only the release's own file name and its .sig are expected to be served, so another name
        // under the same path gives 404.
        QCOMPARE(get(QStringLiteral("/updates/files/other.exe")).status, 404);
        // Takes the release away again, because init resets the faults and the shop but not this.
        server.inServer([](DevAccountServer& dev) { dev.setRelease(std::nullopt); });
    }

private:
    // Members are built in this order and destroyed in reverse, so the environment is in place
    // before the server starts and outlasts it.
    TestEnvironment env;
    DevServerFixture server;
    DevServerFixture::SignedIn shop;
    int accounts = 0;
};

// Gives the tests a core application with an event loop and no GUI. The moc include after it is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(DevAccountReplayTest)
#include "dev_account_replay_test.moc"

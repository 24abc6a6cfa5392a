/*
 * Runs a CustomerProvider through loading, filtering, pushing, adding, editing and deleting
 * customers, against a local customer table and a development server whose answers can be
 * replaced, delayed or held back. init() empties the database, the preferences and the token, so a
 * case that needs the server signs in first and gets an account of its own. Rows that depend on
 * order are stored with fixed creation times, and results are read from the table, the provider's
 * lists, the deletion queue and the server's own store. The overlap cases start a coroutine, wait
 * until its request is in flight and then change or push the same row.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/preferences.h"
#include "core/values/iso_date_time.h"
#include "providers/customer_filter.h"
#include "providers/customer_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_customer_service.h"
#include "services/local_pending_delete_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/held_answer.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The same store the provider writes to. Cases use it to read a result apart from the held lists,
// and to change the table without the provider noticing.
LocalCustomerService& customerRows() {
    return LocalCustomerService::instance();
}

// By default the e-mail is absent, not empty. Any number of rows may lack one, while a repeated
// address is refused by the store, so a case storing several customers can leave it out.
Customer customerNamed(const QString& firstName, const QString& lastName = QStringLiteral("Khan"),
                     const std::optional<QString>& email = std::nullopt, const QString& phone = QString(),
                     bool active = true) {
    Customer customer;
    customer.firstName = firstName;
    customer.lastName = lastName;
    customer.email = email;
    customer.phone = phone;
    customer.status = active;
    customer.createdOn = QDateTime::currentDateTime();
    return customer;
}

// A row written straight to the store, created at the given minute of a fixed day (later is newer).
qint64 storeCustomerAt(Customer customer, int minute) {
    // Replaces the current time set by customerNamed(): rows made in the same instant would leave
    // the newest-first order undecided. The minute must stay within 0 to 59 to give a valid time.
    customer.createdOn = QDateTime(QDate(2026, 3, 1), QTime(9, minute));
    return customerRows().addCustomer(customer);
}

// Keeps the order of the list, so one comparison checks both which customers are there and how
// they are sorted.
QStringList customerFirstNames(const QList<Customer>& customers) {
    QStringList names;
    for (const Customer& customer : customers) {
        names.append(customer.firstName);
    }
    return names;
}

// Looks for /customers anywhere in the path, so requests for a single customer, whose path ends
// with an id, are counted as well. The PUT and DELETE counts need that.
QList<DevRecordedRequest> customerRequests(const QList<DevRecordedRequest>& all, const QString& method) {
    QList<DevRecordedRequest> found;
    for (const DevRecordedRequest& request : all) {
        if (request.method == method && request.path.contains(QLatin1String("/customers"))) {
            found.append(request);
        }
    }
    return found;
}

// Reduces each entry to entity and server id, so the whole queue can be compared at once. Entries
// of any entity are returned, so one queued under a wrong name would show up too.
QList<std::pair<QString, qint64>> queuedCustomerDeletes() {
    QList<std::pair<QString, qint64>> queued;
    for (const PendingDelete& entry : LocalPendingDeleteService::instance().getAll()) {
        queued.append({entry.entity, entry.serverId});
    }
    return queued;
}

} // namespace

// Cases start online but signed out. Those that talk to the server call signIn() first and keep
// the owner's id for looking into the server's store.
class CustomerProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Counts over all cases and is not reset by init(), because the server lives as long as this
    // object and needs a new address for each account.
    int accounts = 0;

    // Creates a shop and stores its token, which is what makes the provider count as signed in.
    // The returned id selects this shop's rows in the server's store.
    DevServerFixture::SignedIn signIn() {
        const DevServerFixture::SignedIn owner = server.createAccount(
            QStringLiteral("owner%1@shop.test").arg(++accounts), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
        return owner;
    }

    // Reads the server's store on the server's side and not through its API, so neither the
    // recorded requests nor an active fault is touched. The lambda must have run before inServer()
    // returns, since rows is returned right after it.
    QJsonArray customersOnServer(qint64 ownerId) {
        QJsonArray rows;
        server.inServer([&](DevAccountServer& s) { rows = s.store().list(ownerId, QStringLiteral("customers")); });
        return rows;
    }

    // Customers put on the server as if another computer had sent them.
    void putOnServer(qint64 ownerId, const QStringList& names, const std::optional<QString>& email = std::nullopt) {
        server.inServer([&](DevAccountServer& s) {
            for (const QString& name : names) {
                QJsonObject row{{QStringLiteral("firstName"), name},
                                {QStringLiteral("lastName"), QStringLiteral("Ali")},
                                {QStringLiteral("status"), 1},
                                {QStringLiteral("createdOn"), QStringLiteral("2026-02-01T10:00:00.000")}};
                // The key is sent with an explicit null instead of being left out. The first-pull
                // case relies on this when it expects an empty e-mail here.
                row.insert(QStringLiteral("email"), email ? QJsonValue(*email) : QJsonValue(QJsonValue::Null));
                s.store().insert(ownerId, QStringLiteral("customers"), row);
            }
        });
    }

private slots:
    // Runs once before the first case, so no provider is created before the fake monitor is in
    // place.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // Brings back the state cases may have changed: table, preferences, token, connection, faults,
    // request log and time limit. The customer service is initialised only after the database was
    // replaced.
    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        runTask(TokenStore::clear());
        monitor->setConnected(true);
        server.faults().clear();
        server.clearRequests();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        customerRows().init();
    }

    // Also runs after a failed case. A failing check returns from the test method at once, so a
    // reset written further down in the method may not be reached.
    void cleanup() { ApiClient::setTimeLimit(ApiClient::defaultTimeLimit); }

    // ---- Filter ----

    void filter_data() {
        // The rows refer to the four customers stored in filter(), of whom only Omar is inactive.
        // The expected names are listed in display order.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("shown");
        // Newest first: Zara, Omar, Bilal, Sana.
        QTest::newRow("everyone") << "" << "All" << QStringList{"Zara", "Omar", "Bilal", "Sana"};
        QTest::newRow("active only") << "" << "Active" << QStringList{"Zara", "Bilal", "Sana"};
        QTest::newRow("inactive only") << "" << "Inactive" << QStringList{"Omar"};
        // The status is compared exactly: "active" is not "Active" and matches no customer,
        // instead of being read as All.
        QTest::newRow("unknown status lets nobody through") << "" << "active" << QStringList{};
        QTest::newRow("empty status lets nobody through") << "" << "" << QStringList{};
        QTest::newRow("name in any case") << "SANA" << "All" << QStringList{"Sana"};
        QTest::newRow("last name") << "qure" << "All" << QStringList{"Omar"};
        QTest::newRow("e-mail in any case") << "@MAIL.PK" << "All" << QStringList{"Zara", "Sana"};
        QTest::newRow("digits in the phone") << "0321" << "All" << QStringList{"Bilal"};
        // Names and e-mail are compared without regard to case, the phone as typed: "EXT" finds
        // Omar's "0333 EXT 5", "ext" does not.
        QTest::newRow("phone letters as typed") << "EXT" << "All" << QStringList{"Omar"};
        QTest::newRow("phone letters in another case") << "ext" << "All" << QStringList{};
        // All four customers have an "a" in their name, so it is the status that leaves only Omar.
        QTest::newRow("search and status together") << "a" << "Inactive" << QStringList{"Omar"};
        QTest::newRow("nobody matches") << "xyz" << "All" << QStringList{};
    }

    void filter() {
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(QStringList, shown);
        // Offline, so the load reads only what is stored below and nothing is pulled.
        monitor->setConnected(false);
        storeCustomerAt(customerNamed("Sana", "Khan", QStringLiteral("sana@mail.pk"), "0300 1234567"), 1);
        storeCustomerAt(customerNamed("Bilal", "Ahmed", std::nullopt, "0321 7654321"), 2);
        // Omar has an empty e-mail and Bilal none at all. Neither may match an e-mail search.
        storeCustomerAt(customerNamed("Omar", "Qureshi", QString(), "0333 EXT 5", false), 3);
        storeCustomerAt(customerNamed("Zara", "Malik", QStringLiteral("ZARA@Mail.pk"), "0345"), 4);
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        holder.setSelectedStatus(status);
        holder.setSearchQuery(search);
        QCOMPARE(customerFirstNames(holder.filteredCustomers()), shown);
        QCOMPARE(holder.searchQuery(), search);
        QCOMPARE(holder.selectedStatus(), status);
        QCOMPARE(holder.customers().size(), 4); // the count never follows the filter
    }

    // Typing narrows from the last result; deleting letters, changing the status or the list widens
    // again: every step must show what a fresh filter shows.
    void typingMatchesAFreshFilter() {
        monitor->setConnected(false);
        const QStringList names{"Ali", "Alia", "Aliya", "Salman", "Bilal", "Kamal", "Noor"};
        int minute = 0;
        for (const QString& name : names) {
            // The phones run from 03000 to 03006, and minutes 0, 3 and 6 make Ali, Salman and Noor
            // inactive, so the steps below can narrow by name, phone and status.
            storeCustomerAt(customerNamed(name, "Shah", std::nullopt, QStringLiteral("0300%1").arg(minute), minute % 3 != 0),
                          minute);
            ++minute;
        }
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        // A second provider on the same rows that serves as the reference.
        CustomerProvider fresh;
        runTask(fresh.loadCustomers());
        const QList<std::pair<QString, QString>> steps{
            {"a", "All"},   {"al", "All"},    {"ali", "All"},    {"aliy", "All"},   {"ali", "All"},
            {"ali", "Active"}, {"alia", "Active"}, {"al", "Inactive"}, {"", "Inactive"}, {"0300", "All"},
            {"03001", "All"}, {"0300", "All"}, {"SHAH", "All"}, {"sh", "All"}};
        // Some steps move against the last result: "03001" leaves Alia alone, and going back to
        // "0300" must bring all seven again. A filter that only searched its last result would
        // stay at one.
        for (const auto& [search, status] : steps) {
            holder.setSelectedStatus(status);
            holder.setSearchQuery(search);
            fresh.setSelectedStatus(status);
            fresh.setSearchQuery(search);
            // Forces a full run over the whole list. Without it the reference might narrow step by
            // step like the holder and show the same wrong result.
            fresh.filterCustomers();
            QCOMPARE(customerFirstNames(holder.filteredCustomers()), customerFirstNames(fresh.filteredCustomers()));
        }
    }

    // A long list compares each row's folded key instead of every field: the answer must stay the
    // one of the fields compared case-insensitively, for letters whose case is not plain ASCII too,
    // and a search text must not run from one field into the next.
    void searchKeyAnswersAsTheFields_data() {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("found");
        QTest::newRow("plain") << "Sana" << "Khan" << "" << "" << "ANA" << true;
        // "ak" would be found where Sana and Khan meet if the key joined its fields without
        // anything between them.
        QTest::newRow("across first and last name") << "Sana" << "Khan" << "" << "" << "ak" << false;
        QTest::newRow("across the blank of the full name") << "Sana" << "Khan" << "" << "" << "a k" << false;
        QTest::newRow("across last name and e-mail") << "Sana" << "Khan" << "x@y.pk" << "" << "nx" << false;
        // Folding turns one character into one character. "s" finds Straße through its capital S,
        // but ß is not widened to ss, so "SS" finds nothing. The ligature row below rests on the
        // same rule.
        QTest::newRow("sharp s") << QString::fromUtf8("Straße") << "" << "" << "" << "s" << true;
        QTest::newRow("sharp s is not ss") << QString::fromUtf8("Straße") << "" << "" << "" << "SS" << false;
        QTest::newRow("capital sharp s") << QString::fromUtf8("STRAẞE") << "" << "" << "" << QString::fromUtf8("ß") << true;
        // Sigma has two small forms, σ inside a word and ς at its end. Both must meet the capital
        // Σ, so lowering the case of each side alone would not do.
        QTest::newRow("final sigma") << QString::fromUtf8("Οδυσσεύς") << "" << "" << "" << QString::fromUtf8("ΣΕΎΣ") << true;
        // İ and ı are letters of their own and do not fold to a plain i. In "Işık" the ş differs
        // from s as well, so "ISI" cannot match.
        QTest::newRow("dotted capital I") << QString::fromUtf8("İlhan") << "" << "" << "" << "il" << false;
        QTest::newRow("dotless i") << QString::fromUtf8("Işık") << "" << "" << "" << "ISI" << false;
        // The Kelvin sign is a separate character that folds to an ordinary k, so it matches a
        // typed k.
        QTest::newRow("kelvin sign") << QString::fromUtf8("\u212Aamal") << "" << "" << "" << "kam" << true;
        QTest::newRow("urdu letters") << QString::fromUtf8("عائشہ") << "" << "" << "" << QString::fromUtf8("ائش") << true;
        // These letters take two QChar units each. Folding each unit by itself would leave 𐐀 and 𐐨
        // different.
        QTest::newRow("outside the basic plane") << QString::fromUtf8("𐐀bc") << "" << "" << "" << QString::fromUtf8("𐐨B") << true;
        QTest::newRow("ligature") << QString::fromUtf8("ﬁn") << "" << "" << "" << "fi" << false;
        QTest::newRow("e-mail in capitals") << "Ali" << "" << "ALI@MAIL.PK" << "" << "@mail" << true;
        // The match starts at the second letter. After "Aa" the third letter is another a where a
        // b is wanted, so the search must step on by one letter and not skip what it has read.
        QTest::newRow("a repeated first letter") << "Aaab" << "" << "" << "" << "AAB" << true;
        QTest::newRow("at the very end") << "Sana" << "" << "x@y.pk" << "" << "PK" << true;
        QTest::newRow("longer than the field") << "Sana" << "" << "" << "" << "Sanaa" << false;
        QTest::newRow("the phone as typed") << "Sana" << "" << "" << "0300 EXT 5" << "EXT" << true;
        QTest::newRow("the phone in another case") << "Sana" << "" << "" << "0300 EXT 5" << "ext" << false;
        // Searches for a null character, which no field here holds. Whatever parts the fields
        // inside the key must not be reported as a match.
        QTest::newRow("a separator typed") << "Sana" << "Khan" << "" << "" << QString(QChar(0)) << false;
    }

    void searchKeyAnswersAsTheFields() {
        QFETCH(QString, firstName);
        QFETCH(QString, lastName);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, search);
        QFETCH(bool, found);
        // An empty cell stands for a customer without e-mail, so it is turned into an absent value
        // and not an empty one.
        const Customer customer =
            customerNamed(firstName, lastName, email.isEmpty() ? std::nullopt : std::optional<QString>(email), phone);
        const CustomerFilter filter(search, QStringLiteral("All"));
        // The first check compares the fields themselves and the second goes through the prepared
        // key. Both must give the expected value, so a change to one way cannot drift from the
        // other.
        QCOMPARE(filter.passes(customer), found);
        QCOMPARE(filter.passes(customer, CustomerFilter::searchKeyOf(customer)), found);
    }

    // The till's choice opens on everyone whatever the back office chose.
    void showEveryoneClearsBothChoices() {
        monitor->setConnected(false);
        storeCustomerAt(customerNamed("Sana"), 1);
        storeCustomerAt(customerNamed("Omar", "Ali", std::nullopt, QString(), false), 2);
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        holder.setSelectedStatus(QStringLiteral("Inactive"));
        // Inactive alone would still show Omar. Together with a text nobody has the list is empty,
        // so both choices must be reset before the two customers return.
        holder.setSearchQuery(QStringLiteral("zzz"));
        QCOMPARE(holder.filteredCount(), 0);
        holder.showEveryone();
        QCOMPARE(holder.searchQuery(), QString());
        QCOMPARE(holder.selectedStatus(), QStringLiteral("All"));
        QCOMPARE(customerFirstNames(holder.filteredCustomers()), (QStringList{"Omar", "Sana"}));
    }

    // ---- Load ----

    void loadWithoutServerLeavesAnEmptyRegister_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("offline") << false << true;
        QTest::newRow("signed out") << true << false;
    }

    void loadWithoutServerLeavesAnEmptyRegister() {
        QFETCH(bool, online);
        QFETCH(bool, signedIn);
        // The offline row has a customer waiting on the server, so an empty register there means
        // that the load did not ask.
        if (signedIn) {
            putOnServer(signIn().id, {"Remote"});
        }
        monitor->setConnected(online);
        // Clears what signing in may have recorded, because the check below wants no request of
        // any kind and not only none for customers.
        server.clearRequests();
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        QVERIFY(server.requests().isEmpty());
        QVERIFY(holder.customers().isEmpty());
        QCOMPARE(holder.filteredCount(), 0);
        QVERIFY(!holder.errorMessage());
        QVERIFY(!holder.isLoading());
    }

    // An empty table is filled from the server once; the pulled rows are synced with their server ids
    // and the server's picture reference.
    void firstLoadPullsTheServersList() {
        const qint64 owner = signIn().id;
        putOnServer(owner, {"Sana", "Omar"});
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        QCOMPARE(holder.customers().size(), 2);
        for (const Customer& customer : holder.customers()) {
            QCOMPARE(customer.isSynced, 1);
            QVERIFY(customer.serverId.has_value());
            // The fallback "none" tells an absent e-mail from an empty one: the server's null must
            // arrive as a present, empty text.
            QCOMPARE(customer.email.value_or(QStringLiteral("none")), QString());
        }
        server.clearRequests();
        runTask(holder.loadCustomers());
        QVERIFY(customerRequests(server.requests(), "GET").isEmpty()); // the table holds rows now
    }

    // The pull depends on the table being empty and not on having pulled before. A shop without
    // customers therefore asks on each load: two loads, two GETs.
    void emptyServerListIsAskedForAgain() {
        signIn();
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        runTask(holder.loadCustomers());
        QCOMPARE(customerRequests(server.requests(), "GET").size(), 2);
        QVERIFY(holder.customers().isEmpty());
    }

    // Two loads that both found the table empty store the server's list once: customers without
    // e-mail would otherwise be there twice.
    void twoLoadsOnAnEmptyTableStoreOneCopy() {
        const qint64 owner = signIn().id;
        putOnServer(owner, {"Sana", "Omar", "Bilal"});
        // The delay lets both loads find the table empty and send their request before either
        // answer is stored.
        server.faults().set("GET", "/customers", fault(0, {}, 150));
        CustomerProvider screen;
        CustomerProvider till;
        QCoro::Task<void> first = screen.loadCustomers();
        QCoro::Task<void> second = till.loadCustomers();
        runTask(std::move(first));
        runTask(std::move(second));
        // Two GETs prove that the loads really overlapped. Were there only one, the row count
        // below would say nothing about duplicates.
        QCOMPARE(customerRequests(server.requests(), "GET").size(), 2);
        QCOMPARE(customerRows().getAllCustomers().size(), 3);
        QCOMPARE(screen.customers().size(), 3);
        QCOMPARE(till.customers().size(), 3);
    }

    // A customer deleted here while offline does not come back with the next pull.
    void pullLeavesOutQueuedDeletions() {
        const qint64 owner = signIn().id;
        putOnServer(owner, {"Sana", "Omar"});
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        // Copied out of the list, since the deletion below changes it. The iterator is
        // dereferenced unchecked, which holds because the pull has just brought Omar.
        const Customer omar = *std::find_if(holder.customers().cbegin(), holder.customers().cend(),
                                            [](const Customer& c) { return c.firstName == QLatin1String("Omar"); });
        // Offline, so that both deletions are queued and do not reach the server.
        monitor->setConnected(false);
        QVERIFY(runTask(holder.deleteCustomer(*omar.id)));
        const Customer sana = holder.customers().constFirst();
        QVERIFY(runTask(holder.deleteCustomer(*sana.id)));
        QCOMPARE(queuedCustomerDeletes().size(), 2);
        monitor->setConnected(true);
        runTask(holder.loadCustomers()); // the table is empty: pulls again
        QVERIFY(holder.customers().isEmpty());
        // The server still has both customers, so the empty list above comes from the queue and
        // not from an empty answer.
        QCOMPARE(customersOnServer(owner).size(), 2);
    }

    void failedPullKeepsTheListsAndSetsNoError() {
        signIn();
        monitor->setConnected(false);
        const qint64 id = storeCustomerAt(customerNamed("Sana"), 1);
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        QCOMPARE(holder.customers().size(), 1);
        // Deleted past the provider: the table is now empty, so the next load tries to pull, while
        // the provider still holds Sana from before.
        customerRows().deleteCustomer(id);
        monitor->setConnected(true);
        server.faults().set("GET", "/customers", fault(500));
        LogCapture log;
        runTask(holder.loadCustomers());
        QVERIFY(log.mentions(QStringLiteral("Remote fetch failed: Failed to fetch customers")));
        // The table is empty at this point, so the name can only come from the list kept from the
        // earlier load. The failed pull is logged but not shown as an error.
        QCOMPARE(customerFirstNames(holder.customers()), QStringList{"Sana"});
        QVERIFY(!holder.errorMessage());
    }

    void unreadableRowFailsTheLoad() {
        monitor->setConnected(false);
        storeCustomerAt(customerNamed("Sana"), 1);
        // The first load must succeed, so that there is a list to keep when the second one fails.
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        // Makes the stored creation date unreadable. This load fails in the local table, so unlike
        // a failed pull it does set an error.
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE customers SET createdOn = 'yesterday'"));
        runTask(holder.loadCustomers());
        QVERIFY(holder.errorMessage().has_value());
        QVERIFY2(holder.errorMessage()->startsWith(QStringLiteral("Failed to load customers: Get customers failed: ")),
                 qPrintable(*holder.errorMessage()));
        QCOMPARE(customerFirstNames(holder.customers()), QStringList{"Sana"});
        QVERIFY(!holder.isLoading());
    }

    // ---- Add and push: what the server's answer to a create does to the row ----

    void createAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("timesOut");
        QTest::addColumn<QVariant>("serverId"); // invalid: the row stays unsynced without one
        QTest::newRow("integer id") << 200 << QByteArray(R"({"id":7})") << false << QVariant(7);
        // Only a whole JSON number counts as a server id: 7 is stored, while "7", 7.5 and a
        // missing id leave the row unsynced although the status is 200.
        QTest::newRow("no id") << 200 << QByteArray("{}") << false << QVariant();
        QTest::newRow("id as text") << 200 << QByteArray(R"({"id":"7"})") << false << QVariant();
        QTest::newRow("id with a fraction") << 200 << QByteArray(R"({"id":7.5})") << false << QVariant();
        QTest::newRow("server error") << 500 << QByteArray() << false << QVariant();
        // The status column is not used here; the answer is held back until the client has given
        // up.
        QTest::newRow("time-out") << 0 << QByteArray() << true << QVariant();
    }

    void createAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, timesOut);
        QFETCH(QVariant, serverId);
        signIn();
        // Called once per pass with that pass's own HeldAnswer. Clearing the faults first keeps
        // the answer of the earlier pass from being used again.
        auto answer = [&](const HeldAnswer& late) {
            server.faults().clear();
            if (timesOut) {
                // A short limit makes the client give up while the answer is still held, without
                // waiting for the default one.
                ApiClient::setTimeLimit(std::chrono::milliseconds(100));
                server.faults().set("POST", "/customers", late.on());
            } else {
                server.faults().set("POST", "/customers", fault(status, body));
            }
        };
        CustomerProvider holder;
        // The same answer is tried through both ways of sending, so the add and the push cannot
        // come to treat it differently.
        for (const bool throughPush : {false, true}) {
            HeldAnswer late;
            answer(late);
            // Through the add (online), or stored offline and sent by the push.
            monitor->setConnected(!throughPush);
            Customer customer = customerNamed(throughPush ? "Pushed" : "Added");
            QVERIFY(runTask(holder.addCustomer(customer)));
            // addCustomer() writes the new local id into the object passed to it, whatever the
            // server answers. The rest of the pass finds the row by that id.
            QVERIFY(customer.id.has_value());
            if (throughPush) {
                monitor->setConnected(true);
                runTask(holder.syncUnsyncedCustomers());
            }
            // Restored before the held answer is released, so that the short limit does not cut
            // off anything that follows.
            ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
            late.release(server); // the held answer goes by
            // Lets the event loop run once, so a late answer would be handled before the row is
            // read. The row must not take a server id from a request that was given up.
            QTest::qWait(0);
            const Customer row = *customerRows().getCustomerById(*customer.id);
            if (serverId.isValid()) {
                QCOMPARE(row.serverId.value_or(-1), serverId.toLongLong());
                QCOMPARE(row.isSynced, 1);
            } else {
                QVERIFY2(!row.serverId.has_value(), throughPush ? "push" : "add");
                QCOMPARE(row.isSynced, 0);
            }
            // In the failing rows this customer is still unsynced. Left in the table, it would be
            // sent again by the push of the second pass.
            customerRows().deleteCustomer(*customer.id);
        }
    }

    // Three customers added offline reach the server once each, with their server ids, however many
    // pushes run at the same time.
    void concurrentPushesSendEachRowOnce() {
        const qint64 owner = signIn().id;
        // Stored offline, the three rows stay unsynced and are left for the pushes.
        monitor->setConnected(false);
        CustomerProvider holder;
        for (const QString name : {"Sana", "Omar", "Bilal"}) {
            Customer customer = customerNamed(name);
            QVERIFY(runTask(holder.addCustomer(customer)));
        }
        monitor->setConnected(true);
        server.faults().set("POST", "/customers", fault(0, {}, 60));
        QCoro::Task<void> first = holder.syncUnsyncedCustomers();
        // True without running the event loop: the started coroutine has already marked the push
        // before it first suspends.
        QVERIFY(holder.isPushing());
        QCoro::Task<void> second = holder.syncUnsyncedCustomers();
        runTask(std::move(second));
        QVERIFY(!holder.isPushing()); // the second waited for the first
        runTask(std::move(first));
        runTask(holder.syncUnsyncedCustomers()); // nothing left to send
        // Counts over all three calls of the push. If the second had listed the rows while the
        // first was still sending, there would be up to six.
        QCOMPARE(customerRequests(server.requests(), "POST").size(), 3);
        QCOMPARE(customersOnServer(owner).size(), 3);
        runTask(holder.loadCustomers());
        for (const Customer& customer : holder.customers()) {
            QCOMPARE(customer.isSynced, 1);
            QVERIFY(customer.serverId.has_value());
        }
    }

    // A push started while an add is still sending its row leaves that row to the add.
    void pushLeavesARowBeingAddedAlone() {
        const qint64 owner = signIn().id;
        CustomerProvider holder;
        // Keeps the add's request open while the push below starts and ends.
        server.faults().set("POST", "/customers", fault(0, {}, 150));
        Customer customer = customerNamed("Sana");
        QCoro::Task<bool> adding = holder.addCustomer(customer);
        // Runs the event loop until the add has really sent its request, so that the push meets a
        // row that is stored, unsynced and on its way.
        QVERIFY(QTest::qWaitFor([] { return ApiClient::requestsInFlight() > 0; }));
        runTask(holder.syncUnsyncedCustomers());
        QVERIFY(runTask(std::move(adding)));
        // A push that took the row as merely unsynced would post it again, giving two POSTs and
        // two copies of Sana on the server.
        QCOMPARE(customerRequests(server.requests(), "POST").size(), 1);
        QCOMPARE(customersOnServer(owner).size(), 1);
        QCOMPARE(customerRows().getCustomerById(*customer.id)->isSynced, 1);
    }

    // A row edited while its create was on its way: the create's answer is followed by an update with
    // the edit in the same push, and the row counts as synced only then.
    void rowEditedDuringItsCreateIsUpdatedAfterIt() {
        const qint64 owner = signIn().id;
        // Stored offline first, so that the create belongs to the push and not to the add.
        monitor->setConnected(false);
        CustomerProvider holder;
        Customer customer = customerNamed("Sana");
        QVERIFY(runTask(holder.addCustomer(customer)));
        monitor->setConnected(true);
        server.faults().set("POST", "/customers", fault(0, {}, 150));
        QCoro::Task<void> push = holder.syncUnsyncedCustomers();
        QVERIFY(QTest::qWaitFor([] { return ApiClient::requestsInFlight() > 0; }));
        // A copy from before the create's answer, so it has no server id. The server id must still
        // be in the row at the end and not be wiped by this edit.
        Customer edited = customer;
        edited.phone = QStringLiteral("0300 1112223");
        QVERIFY(runTask(holder.updateCustomer(edited)));
        runTask(std::move(push));
        const Customer row = *customerRows().getCustomerById(*customer.id);
        QVERIFY(row.serverId.has_value());
        QCOMPARE(row.isSynced, 1);
        // The POST left with the old data and the PUT brings the phone number. Without the PUT the
        // row would count as synced while the server lacked the edit.
        QCOMPARE(customerRequests(server.requests(), "POST").size(), 1);
        QCOMPARE(customerRequests(server.requests(), "PUT").size(), 1);
        const QJsonArray onServer = customersOnServer(owner);
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer.first().toObject().value(QStringLiteral("phone")).toString(), QStringLiteral("0300 1112223"));
    }

    // A row deleted while its create was on its way: the server's new copy is queued for deletion.
    void rowDeletedDuringItsCreateIsQueued() {
        signIn();
        monitor->setConnected(false);
        CustomerProvider holder;
        Customer customer = customerNamed("Sana");
        QVERIFY(runTask(holder.addCustomer(customer)));
        monitor->setConnected(true);
        // A fixed answer with a known id, so the entry expected in the queue can be written down.
        server.faults().set("POST", "/customers", fault(200, R"({"id":4242})", 150));
        QCoro::Task<void> push = holder.syncUnsyncedCustomers();
        QVERIFY(QTest::qWaitFor([] { return ApiClient::requestsInFlight() > 0; }));
        // The row has no server id at this moment, so the deletion has nothing to queue. Only the
        // create's answer brings the id, and the push must then see that the row is gone.
        QVERIFY(runTask(holder.deleteCustomer(*customer.id)));
        runTask(std::move(push));
        QVERIFY(customerRows().getAllCustomers().isEmpty());
        QCOMPARE(queuedCustomerDeletes(), (QList<std::pair<QString, qint64>>{{"customer", 4242}}));
    }

    void pushFailureOfOneRowGoesOnWithTheNext() {
        const qint64 owner = signIn().id;
        monitor->setConnected(false);
        CustomerProvider holder;
        for (const QString name : {"Sana", "Omar"}) {
            Customer customer = customerNamed(name);
            QVERIFY(runTask(holder.addCustomer(customer)));
        }
        monitor->setConnected(true);
        DevFault once = fault(500);
        // Limits the fault to a single request: the first POST gets the 500, the next one the
        // server's own answer. That gives two POSTs but one customer on the server.
        once.times = 1;
        server.faults().set("POST", "/customers", once);
        LogCapture log;
        runTask(holder.syncUnsyncedCustomers());
        QCOMPARE(customerRequests(server.requests(), "POST").size(), 2);
        QCOMPARE(customersOnServer(owner).size(), 1);
        // Only the start and the end of the line are compared, so the test does not depend on
        // which customer was sent first.
        QVERIFY(std::any_of(log.lines().cbegin(), log.lines().cend(), [](const QString& line) {
            return line.startsWith(QStringLiteral("Sync failed for ")) &&
                   line.endsWith(QStringLiteral(": Failed to create customer"));
        }));
    }

    // Checks the two conditions one after the other: first offline, then online without a token,
    // which init() has cleared. The row must still be waiting after both.
    void pushOfflineOrSignedOutSendsNothing() {
        monitor->setConnected(false);
        CustomerProvider holder;
        Customer customer = customerNamed("Sana");
        QVERIFY(runTask(holder.addCustomer(customer)));
        runTask(holder.syncUnsyncedCustomers());
        monitor->setConnected(true); // online, but nobody signed in
        runTask(holder.syncUnsyncedCustomers());
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(customerRows().getCustomerById(*customer.id)->isSynced, 0);
    }

    // A load turns such a failure into an error message, but the push lets it out of the
    // coroutine, so its caller has to expect an exception.
    void pushRaisesWhenTheRowsCannotBeListed() {
        signIn();
        monitor->setConnected(false);
        CustomerProvider holder;
        Customer customer = customerNamed("Sana");
        QVERIFY(runTask(holder.addCustomer(customer)));
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE customers SET createdOn = 'yesterday'"));
        monitor->setConnected(true);
        QVERIFY(failureOf(holder.syncUnsyncedCustomers()).startsWith(QStringLiteral("Get unsynced customers failed: ")));
        QVERIFY(server.requests().isEmpty());
        // The push mark must fall when an exception ends the push as well, not only after a normal
        // run.
        QVERIFY(!holder.isPushing());
    }

    // ---- Add ----

    void addStoresTheCustomerAsTyped() {
        monitor->setConnected(false);
        CustomerProvider holder;
        QSignalSpy resets(&holder, &CustomerProvider::filteredReset);
        // Blanks around the name and an empty last name are stored unchanged; the add does not
        // trim or refuse them.
        Customer customer = customerNamed("  Sana ", "", QString(), "0300");
        QVERIFY(runTask(holder.addCustomer(customer)));
        QVERIFY(customer.id.has_value());
        const Customer row = *customerRows().getCustomerById(*customer.id);
        QCOMPARE(row.firstName, QStringLiteral("  Sana "));
        QCOMPARE(row.isSynced, 0);
        QVERIFY(!row.serverId.has_value());
        QCOMPARE(customerFirstNames(holder.customers()), QStringList{"  Sana "});
        // Asks only that the filtered list was announced as new. How many times is not fixed.
        QVERIFY(resets.count() > 0);
        // Any number of customers without e-mail.
        Customer second = customerNamed("Omar");
        QVERIFY(runTask(holder.addCustomer(second)));
        QCOMPARE(holder.customers().size(), 2);
    }

    void addRefusedByTheStore() {
        monitor->setConnected(false);
        CustomerProvider holder;
        Customer first = customerNamed("Sana", "Khan", QStringLiteral("sana@mail.pk"));
        QVERIFY(runTask(holder.addCustomer(first)));
        // Same first name, other last name, same e-mail: it is the repeated e-mail that the store
        // refuses.
        Customer twin = customerNamed("Sana", "Bibi", QStringLiteral("sana@mail.pk"));
        QVERIFY(!runTask(holder.addCustomer(twin)));
        // The caller's object stays without an id, so a refused customer cannot be mistaken for a
        // stored one.
        QVERIFY(!twin.id.has_value());
        QVERIFY(holder.errorMessage()->startsWith(QStringLiteral("Failed to add customer: Add customer failed: ")));
        QCOMPARE(customerRows().getAllCustomers().size(), 1);
        // The next write clears the error.
        Customer other = customerNamed("Omar");
        QVERIFY(runTask(holder.addCustomer(other)));
        QVERIFY(!holder.errorMessage());
    }

    // An add to a loaded register puts the new row where a fresh load and filter would, without
    // reading the whole table again: newest first (also when created between older rows), in the
    // filtered list only when it passes the search and status.
    void addToALoadedRegisterPlacesTheRow_data() {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QStringList>("shown");
        // Stored: Kamal 9:40, Noor 9:30, Salma 9:20, Ali 9:10; filter "al", active.
        QTest::newRow("newest, passes") << "Walk" << 50 << true
                                        << QStringList{"Walk", "Kamal", "Noor", "Salma", "Ali"}
                                        << QStringList{"Walk", "Kamal", "Salma", "Ali"};
        // At 9:25 Halima belongs between Noor (9:30) and Salma (9:20). Noor does not match "al",
        // so in the filtered list she stands between Kamal and Salma.
        QTest::newRow("between older rows, passes") << "Halima" << 25 << true
                                                    << QStringList{"Kamal", "Noor", "Halima", "Salma", "Ali"}
                                                    << QStringList{"Kamal", "Halima", "Salma", "Ali"};
        QTest::newRow("oldest, passes") << "Alvi" << 5 << true
                                        << QStringList{"Kamal", "Noor", "Salma", "Ali", "Alvi"}
                                        << QStringList{"Kamal", "Salma", "Ali", "Alvi"};
        // Zeb matches neither by first nor by last name. The full list gets the row at 9:35, while
        // the filtered one stays as it was.
        QTest::newRow("misses the search") << "Zeb" << 35 << true
                                           << QStringList{"Kamal", "Zeb", "Noor", "Salma", "Ali"}
                                           << QStringList{"Kamal", "Salma", "Ali"};
        // Alina matches "al" but is inactive, so the status alone keeps her out of the filtered
        // list.
        QTest::newRow("misses the status") << "Alina" << 15 << false
                                           << QStringList{"Kamal", "Noor", "Salma", "Alina", "Ali"}
                                           << QStringList{"Kamal", "Salma", "Ali"};
    }

    void addToALoadedRegisterPlacesTheRow() {
        QFETCH(QString, firstName);
        QFETCH(int, minute);
        QFETCH(bool, active);
        QFETCH(QStringList, all);
        QFETCH(QStringList, shown);
        monitor->setConnected(false);
        storeCustomerAt(customerNamed("Ali"), 10);
        storeCustomerAt(customerNamed("Salma"), 20);
        storeCustomerAt(customerNamed("Noor"), 30);
        storeCustomerAt(customerNamed("Kamal"), 40);
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        holder.setSelectedStatus(QStringLiteral("Active"));
        holder.setSearchQuery(QStringLiteral("al"));
        // Shah does not contain "al", so the first name alone decides whether the search lets the
        // row through.
        Customer added = customerNamed(firstName, QStringLiteral("Shah"), std::nullopt, QString(), active);
        added.createdOn = QDateTime(QDate(2026, 3, 1), QTime(9, minute));
        QVERIFY(runTask(holder.addCustomer(added)));
        QCOMPARE(customerFirstNames(holder.customers()), all);
        QCOMPARE(customerFirstNames(holder.filteredCustomers()), shown);
        QVERIFY(!holder.isLoading());
        // The held row is the stored one, with its id.
        for (const Customer& listed : holder.customers()) {
            // The held row needs the id given by the store. Without it a later edit taken from
            // this list would be refused.
            if (listed.firstName == firstName) {
                QCOMPARE(listed.id, added.id);
            }
        }
        // Typing on from here still narrows correctly.
        holder.setSearchQuery(QStringLiteral("ali"));
        // "ali" extends "al", so the holder may narrow from the filtered list the row was just
        // placed in. Halima contains "ali" and must still be there. The new provider reads the
        // table and shows what is right.
        CustomerProvider fresh;
        runTask(fresh.loadCustomers());
        fresh.setSelectedStatus(QStringLiteral("Active"));
        fresh.setSearchQuery(QStringLiteral("ali"));
        QCOMPARE(customerFirstNames(holder.filteredCustomers()), customerFirstNames(fresh.filteredCustomers()));
    }

    // An add to a register that was never loaded shows the whole table, not the new row alone.
    void addToAnUnloadedRegisterLoadsIt() {
        monitor->setConnected(false);
        storeCustomerAt(customerNamed("Ali"), 10);
        // Not loaded on purpose: an empty held list here means that the table was not read yet,
        // not that it has no rows.
        CustomerProvider holder;
        Customer added = customerNamed("Sana");
        QVERIFY(runTask(holder.addCustomer(added)));
        QCOMPARE(customerFirstNames(holder.customers()), (QStringList{"Sana", "Ali"}));
    }

    // ---- Update ----

    void updateKeepsIdentityAndPatchesItsRow() {
        monitor->setConnected(false);
        storeCustomerAt(customerNamed("Sana"), 1);
        const qint64 id = storeCustomerAt(customerNamed("Omar"), 2);
        // Gives the row a server id, as if it had been sent before, so the test can see whether an
        // edit loses it.
        customerRows().updateServerId(id, 55);
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        QSignalSpy resets(&holder, &CustomerProvider::filteredReset);
        QSignalSpy patched(&holder, &CustomerProvider::filteredRowChanged);
        Customer edited = holder.customers().constFirst();
        edited.firstName = QStringLiteral("Umar");
        // The server id is dropped and the next line changes the creation time. The update must
        // ignore both and keep the stored 55 and 9:02, or the row would lose its place and its
        // link to the server.
        edited.serverId.reset();
        edited.createdOn = QDateTime::currentDateTime();
        QVERIFY(runTask(holder.updateCustomer(edited)));
        const Customer row = *customerRows().getCustomerById(id);
        QCOMPARE(row.firstName, QStringLiteral("Umar"));
        QCOMPARE(row.serverId.value_or(-1), 55);
        QCOMPARE(row.createdOn, QDateTime(QDate(2026, 3, 1), QTime(9, 2)));
        QCOMPARE(row.isSynced, 0);
        QCOMPARE(customerFirstNames(holder.customers()), (QStringList{"Umar", "Sana"}));
        // The row still passes the filter in the same place, so one change signal for row 0 is
        // enough and the list is not announced as new.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(patched.count(), 1);
        QCOMPARE(patched.first().first().toInt(), 0);

        // An edit that takes the row out of the filtered ones rebuilds them.
        holder.setSelectedStatus(QStringLiteral("Active"));
        // Choosing the status may itself announce a new list, so the count starts only after it.
        resets.clear();
        edited = holder.customers().constFirst();
        edited.status = false;
        QVERIFY(runTask(holder.updateCustomer(edited)));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(customerFirstNames(holder.filteredCustomers()), QStringList{"Sana"});
    }

    void updateRefusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        // The texts are only the beginning of the expected message. For the taken e-mail it ends
        // where the store's own reason begins.
        QTest::newRow("no local id") << "no id" << "Failed to update customer: the customer has no id";
        QTest::newRow("row deleted meanwhile") << "deleted" << "Customer not found";
        QTest::newRow("e-mail of another row") << "taken" << "Failed to update customer: Update customer failed: ";
    }

    void updateRefusals() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        monitor->setConnected(false);
        storeCustomerAt(customerNamed("Omar", "Ali", QStringLiteral("omar@mail.pk")), 1);
        const qint64 id = storeCustomerAt(customerNamed("Sana"), 2);
        CustomerProvider holder;
        runTask(holder.loadCustomers());
        // Taken from the table, so the copy is valid in everything except the one thing the branch
        // below spoils.
        Customer edited = *customerRows().getCustomerById(id);
        if (kind == QLatin1String("no id")) {
            edited.id.reset();
        } else if (kind == QLatin1String("deleted")) {
            // Deleted past the provider, which still lists the customer. The refusal must
            // therefore come from the table.
            customerRows().deleteCustomer(id);
        } else {
            edited.email = QStringLiteral("omar@mail.pk");
        }
        QVERIFY(!runTask(holder.updateCustomer(edited)));
        QVERIFY2(holder.errorMessage() && holder.errorMessage()->startsWith(error), qPrintable(*holder.errorMessage()));
    }

    // Online: a sent row is updated on the server; a failed update still succeeds here and waits.
    void updateOnline_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("synced");
        QTest::newRow("accepted") << 200 << 1;
        QTest::newRow("refused") << 500 << 0;
    }

    void updateOnline() {
        QFETCH(int, status);
        QFETCH(int, synced);
        const qint64 owner = signIn().id;
        CustomerProvider holder;
        Customer customer = customerNamed("Sana");
        QVERIFY(runTask(holder.addCustomer(customer)));
        // Makes sure that the add reached the server. Without a server id the later edit would not
        // be sent as a PUT and the test would check something else.
        QCOMPARE(customerRows().getCustomerById(*customer.id)->isSynced, 1);
        // The accepted row sets no fault and lets the server handle the update itself, so its
        // store really changes.
        if (status != 200) {
            server.faults().set("PUT", "/customers/{id}", fault(status));
        }
        LogCapture log;
        Customer edited = *customerRows().getCustomerById(*customer.id);
        edited.city = QStringLiteral("Lahore");
        QVERIFY(runTask(holder.updateCustomer(edited)));
        QCOMPARE(customerRows().getCustomerById(*customer.id)->isSynced, synced);
        QCOMPARE(holder.customers().constFirst().isSynced, synced);
        // After a refusal the server still has the customer without a city, and reading that value
        // as text gives an empty string.
        QCOMPARE(customersOnServer(owner).first().toObject().value(QStringLiteral("city")).toString(),
                 status == 200 ? QStringLiteral("Lahore") : QString());
        QCOMPARE(log.mentions(QStringLiteral("Failed to update customer")), status != 200);
    }

    // ---- Delete ----

    void deleteCases_data() {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("serverStatus");
        QTest::addColumn<int>("deleteCalls");
        QTest::addColumn<bool>("queued");
        QTest::newRow("never sent") << false << true << 200 << 0 << false;
        // The queue is needed when the server has the row and was not told. Offline no request is
        // made; in the last row one is made and fails, and the deletion is queued all the same.
        QTest::newRow("sent, offline") << true << false << 200 << 0 << true;
        QTest::newRow("sent, online") << true << true << 200 << 1 << false;
        QTest::newRow("sent, server fails") << true << true << 500 << 1 << true;
    }

    void deleteCases() {
        QFETCH(bool, sent);
        QFETCH(bool, online);
        QFETCH(int, serverStatus);
        QFETCH(int, deleteCalls);
        QFETCH(bool, queued);
        const qint64 owner = signIn().id;
        // The connection during the add decides whether the customer gets a server id. It is set
        // for the deletion only after that.
        monitor->setConnected(sent);
        CustomerProvider holder;
        Customer customer = customerNamed("Sana");
        QVERIFY(runTask(holder.addCustomer(customer)));
        // Read before the deletion, because the row that holds the id is gone afterwards and the
        // queue entry is compared with it.
        const std::optional<qint64> serverId = customerRows().getCustomerById(*customer.id)->serverId;
        QCOMPARE(serverId.has_value(), sent);
        monitor->setConnected(online);
        if (serverStatus != 200) {
            server.faults().set("DELETE", "/customers/{id}", fault(serverStatus));
        }
        // Leaves out the requests of signing in and adding, so that only those of the deletion are
        // counted.
        server.clearRequests();
        QVERIFY(runTask(holder.deleteCustomer(*customer.id)));
        QCOMPARE(customerRequests(server.requests(), "DELETE").size(), deleteCalls);
        QVERIFY(!customerRows().getCustomerById(*customer.id));
        QVERIFY(holder.customers().isEmpty()); // a queued deletion is not pulled back
        QCOMPARE(queuedCustomerDeletes().isEmpty(), !queued);
        if (queued) {
            QCOMPARE(queuedCustomerDeletes(), (QList<std::pair<QString, qint64>>{{"customer", *serverId}}));
        }
        // The server ends up empty in two ways: the customer was never sent, or the DELETE reached
        // it and was accepted. In the other rows it still holds one.
        QCOMPARE(customersOnServer(owner).isEmpty(), !sent || (online && serverStatus == 200));
    }

    void deleteOfAMissingRowSucceedsAndAStoreFailureDoesNot() {
        monitor->setConnected(false);
        CustomerProvider holder;
        // No row has this id. What the caller wants is already so, and the deletion reports
        // success without an error.
        QVERIFY(runTask(holder.deleteCustomer(404)));
        QVERIFY(!holder.errorMessage());
        const qint64 id = storeCustomerAt(customerNamed("Sana"), 1);
        // With a server id and no connection, the deletion has to queue an entry. Without it the
        // empty queue checked below would prove nothing.
        customerRows().updateServerId(id, 31);
        // From here on, deleting from the customers table fails, so the store's error path runs on
        // a row that exists.
        failDeletesFrom(DatabaseService::instance().database(), QStringLiteral("customers"));
        QVERIFY(!runTask(holder.deleteCustomer(id)));
        QVERIFY(holder.errorMessage()->startsWith(QStringLiteral("Failed to delete customer: ")));
        QVERIFY(customerRows().getCustomerById(id).has_value());
        QVERIFY(queuedCustomerDeletes().isEmpty()); // taken back with the failed deletion
    }

    // No log line of the register holds a customer's phone, e-mail or address.
    void logsHoldNoContactDetails() {
        signIn();
        LogCapture log;
        CustomerProvider holder;
        // The contact details hold fragments that appear nowhere else, so finding one in a log
        // line can only mean that the details were logged.
        Customer customer = customerNamed("Sana", "Khan", QStringLiteral("sana.private@mail.pk"), "0300 9998887");
        customer.address = QStringLiteral("House 12, Secret Street");
        // The server's error text repeats the e-mail. A log line that passed on the server's
        // message would therefore give it away as well.
        server.faults().set("POST", "/customers", fault(500, R"({"message":"bad sana.private@mail.pk"})"));
        QVERIFY(runTask(holder.addCustomer(customer)));
        runTask(holder.syncUnsyncedCustomers());
        server.faults().clear();
        // The fault is gone, so this push succeeds and gives the row a server id. The update below
        // can then be sent and fail in its own way.
        runTask(holder.syncUnsyncedCustomers());
        Customer edited = *customerRows().getCustomerById(*customer.id);
        server.faults().set("PUT", "/customers/{id}", fault(500));
        QVERIFY(runTask(holder.updateCustomer(edited)));
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(QLatin1String("sana.private")) && !line.contains(QLatin1String("9998887")) &&
                         !line.contains(QLatin1String("Secret Street")),
                     qPrintable(line));
        }
        // Shows that the failing add did write to the log. Without it the loop above would also
        // pass if nothing had been logged.
        QVERIFY(log.mentions(QStringLiteral("Customer sync failed: ")));
    }
};

QTEST_MAIN(CustomerProviderTest)
#include "customer_provider_test.moc"

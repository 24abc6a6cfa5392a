#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_customer_service.h"
#include "support/forced_failure.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalCustomerService& customerStore() {
    return LocalCustomerService::instance();
}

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
    void init() {
        env.resetDatabase();
        customerStore().init();
    }

    void customersWithoutEmail() {
        customerStore().addCustomer(customer(QStringLiteral("Sana"), QString()));
        const qint64 second = customerStore().addCustomer(customer(QStringLiteral("Omar"), std::nullopt));
        QCOMPARE(customerStore().getAllCustomers().size(), 2);
        Customer edited = customerStore().getCustomerById(second).value();
        QCOMPARE(edited.email, QString());
        edited.phone = QStringLiteral("0300");
        QCOMPARE(customerStore().updateCustomer(edited), 1);
        QVERIFY(!customerStore().emailExists(QString()));
    }

    void emailsAreUniqueAndComparedExactly() {
        customerStore().addCustomer(customer(QStringLiteral("Sana"), QStringLiteral("sana@mail.pk")));
        QVERIFY_THROWS_EXCEPTION(
            AppError, customerStore().addCustomer(customer(QStringLiteral("Sana"), QStringLiteral("sana@mail.pk"))));
        QVERIFY(customerStore().emailExists(QStringLiteral("sana@mail.pk")));
        QVERIFY(!customerStore().emailExists(QStringLiteral(" sana@mail.pk")));
    }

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
        if (stored.isValid()) {
            customerStore().updateServerId(id, stored.toLongLong());
        }
        Customer edited = customerStore().getCustomerById(id).value();
        edited.serverId = given.isValid() ? std::optional<qint64>(given.toLongLong()) : std::nullopt;
        customerStore().updateCustomer(edited);
        QCOMPARE(customerStore().getCustomerById(id)->serverId, kept.toLongLong());
    }

    void missingRowsAndIds() {
        QVERIFY(!customerStore().getCustomerById(404));
        QCOMPARE(customerStore().deleteCustomer(404), 0);
        try {
            customerStore().updateCustomer(customer(QStringLiteral("Nobody"), std::nullopt));
            QFAIL("a customer without id must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Update customer failed: ")));
        }
    }

    void unreadableRowFailsTheRead() {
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
        Customer local = customer(QStringLiteral("Sana"), QStringLiteral("sana@mail.pk"));
        local.imagePath = QStringLiteral("/pictures/sana.png");
        customerStore().addCustomer(local);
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
        QCOMPARE(all.size(), 3);
        for (const Customer& stored : all) {
            QCOMPARE(stored.isSynced, 1);
            if (stored.serverId == 1) {
                QCOMPARE(stored.imagePath, QStringLiteral("/pictures/sana.png"));
                QVERIFY(stored.status);
            } else if (stored.serverId == 2) {
                QCOMPARE(stored.imagePath, QStringLiteral("omar.png"));
                QCOMPARE(stored.email, QString());
                QVERIFY(stored.status); // a truth value true is the server's word for active too
            }
        }
        QVERIFY_THROWS_EXCEPTION(AppError, Customer::fromServerJson(QJsonObject{{QStringLiteral("id"), 4}}));
    }

    void pullFailingMidwayKeepsTheTableAsItWas() {
        Customer local = customer(QStringLiteral("Sana"), QStringLiteral("sana@mail.pk"));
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
        QCOMPARE(all.first().id, localId);
        QCOMPARE(all.first().phone, QStringLiteral("0300-1111111"));
        QCOMPARE(all.first().isSynced, 0);
    }
};

QTEST_GUILESS_MAIN(LocalCustomerServiceTest)
#include "local_customer_service_test.moc"

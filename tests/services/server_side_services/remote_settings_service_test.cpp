/*
 * Checks the client that saves the shop's settings in four sections, business, receipt, tax and
 * security, and reads them back as one copy. The first tests work on what the server really
 * stores, each with accounts of its own so that their settings do not mix. The table-driven ones
 * plant an answer for a route and check how the client reports it: as true or false, as settings
 * or none, or as an error. The time limit belongs to ApiClient and not to a test, so init puts it
 * back before each test and row.
 */
#include "core/network/api_client.h"
#include "core/shell/app_error.h"
#include "services/local_settings_service.h"
#include "services/server_side_services/remote_settings_service.h"
#include "support/dev_server_fixture.h"
#include "support/held_answer.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// Sets four of the eight form fields and leaves whatsapp, email, website and ntn unset. The logo
// path is a file on this computer, which the form must not carry.
Settings business() {
    Settings settings;
    // The quotes must come through the multipart form unchanged; the name is compared again after
    // it is read back.
    settings.companyName = QStringLiteral("Corner \"Shop\"");
    settings.logoPath = QStringLiteral("/home/owner/logo.png");
    settings.tagline = QStringLiteral("Everything, every day");
    settings.phone = QStringLiteral("0300-1234567");
    settings.address = QStringLiteral("12 Mall Road");
    return settings;
}

// One object serves the receipt, tax and security saves, each of which sends its own part. Flags
// are set to both true and false, while showTaxBreakdown stays unset, so that false and unset can
// be told apart in what is sent.
Settings receiptAndTax() {
    Settings settings;
    settings.printerType = QStringLiteral("thermal80");
    settings.showLogo = true;
    settings.showAddress = false;
    settings.showPhone = true;
    settings.footerMessage = QStringLiteral("Thank you");
    settings.currency = QStringLiteral("Rs");
    settings.currencyPosition = QStringLiteral("before");
    settings.taxPercent = 12.5;
    settings.enableTax = true;
    settings.rounding = QStringLiteral("nearest");
    settings.posPin = QStringLiteral("0000");
    return settings;
}
} // namespace

class RemoteSettingsServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        server.faults().clear();
        server.clearRequests();
        // A time-out row lowers the limit to 300 ms. Without this reset the rows and tests after
        // it would run with that limit too.
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        // sectionsEndToEnd writes through LocalSettingsService, so the local database is reset as
        // well.
        env.resetDatabase();
    }

    // Reads an account without settings, saves the four sections, reads them together, stores that
    // copy locally and then saves one section again. The order matters, as the later checks rely
    // on what the earlier saves left behind.
    void sectionsEndToEnd() {
        const auto owner =
            server.createAccount(QStringLiteral("owner@shop.test"), QStringLiteral("secret12"));
        // A new account gives settings that are empty, not the absent value that stands for an
        // unreadable answer in readAnswers.
        const std::optional<Settings> none = runTask(RemoteSettingsService::getSettings(owner.token));
        QVERIFY(none.has_value() && none->isEmpty());

        QVERIFY(runTask(RemoteSettingsService::saveBusiness(business(), owner.token)));
        const DevRecordedRequest form = server.requests().last();
        // The business section travels as a multipart form, while the bodies of the other sections
        // are JSON.
        QVERIFY(form.header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(form.header("Authorization"), ("Bearer " + owner.token).toUtf8());
        // All eight names must be in the form, also those of the four fields that business()
        // leaves unset. On failure QVERIFY2 prints the name that is missing.
        for (const char* field :
             {"companyName", "tagline", "phone", "whatsapp", "email", "website", "address", "ntn"}) {
            QVERIFY2(form.body.contains(QByteArray("name=\"") + field + "\""), field);
        }
        // Neither the path nor the file name may leave this computer, and without a "filename="
        // the form holds no file part either.
        QVERIFY(!form.body.contains("logoPath"));
        QVERIFY(!form.body.contains("logo.png"));
        QVERIFY(!form.body.contains("filename="));

        QVERIFY(runTask(RemoteSettingsService::saveReceipt(receiptAndTax(), owner.token)));
        const QJsonObject receipt = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(receipt.value(QStringLiteral("showLogo")), QJsonValue(true));
        QCOMPARE(receipt.value(QStringLiteral("showAddress")), QJsonValue(false));
        // An unset flag goes out as an explicit null. A key left out would read as undefined, for
        // which isNull() is false.
        QVERIFY(receipt.value(QStringLiteral("showTaxBreakdown")).isNull());
        QVERIFY(runTask(RemoteSettingsService::saveTax(receiptAndTax(), owner.token)));
        QCOMPARE(QJsonDocument::fromJson(server.requests().last().body)
                     .object()
                     .value(QStringLiteral("taxPercent")),
                 QJsonValue(12.5));
        QVERIFY(runTask(RemoteSettingsService::saveSecurity(receiptAndTax(), owner.token)));

        // The copy read back holds every section; the flags the program sent as booleans stay true.
        const Settings stored = *runTask(RemoteSettingsService::getSettings(owner.token));
        QCOMPARE(stored.companyName, business().companyName);
        // A field that was unset when the form was sent comes back as an empty text, not as an
        // absent value.
        QCOMPARE(stored.whatsapp, std::optional<QString>(QString()));
        QVERIFY(!stored.logoPath.has_value());
        QCOMPARE(stored.showLogo, std::optional<bool>(true));
        QCOMPARE(stored.showAddress, std::optional<bool>(false));
        QCOMPARE(stored.enableTax, std::optional<bool>(true));
        QCOMPARE(stored.taxPercent, std::optional<double>(12.5));
        // The PIN has to stay a text from end to end, as a number would lose the zeros in front.
        QCOMPARE(stored.posPin, std::optional<QString>(QStringLiteral("0000")));
        // The last request is the read, which carries this header although it is a GET.
        QCOMPARE(server.requests().last().header("Content-Type"), QByteArray("application/json"));

        // Stored here, the logo path of this computer survives the server's copy.
        LocalSettingsService::instance().saveBusiness(business());
        // The business section was saved locally just before, so a logo path is already there when
        // the server's copy, which has none, is written over it.
        LocalSettingsService::instance().insertFullSettings(stored);
        const Settings local = *LocalSettingsService::instance().getSettings();
        QCOMPARE(local.logoPath, business().logoPath);
        QCOMPARE(local.showLogo, std::optional<bool>(true));
        // Storing the server's copy also marks the local settings as synced.
        QCOMPARE(local.isSynced, std::optional<qint64>(1));

        // A later section leaves the others as they were.
        Settings tax;
        tax.taxPercent = 5;
        QVERIFY(runTask(RemoteSettingsService::saveTax(tax, owner.token)));
        const Settings after = *runTask(RemoteSettingsService::getSettings(owner.token));
        QCOMPARE(after.taxPercent, std::optional<double>(5));
        // The tax section is replaced as a whole. The earlier tax save was given the currency
        // "Rs", and this one leaves it unset, so it is gone afterwards.
        QVERIFY(!after.currency.has_value());
        QCOMPARE(after.companyName, business().companyName);
        QCOMPARE(after.showLogo, std::optional<bool>(true));
    }

    // The current PIN is an optional last argument. Left out, it is sent as null with its key in
    // place; given, it is sent as the text. A fresh account makes the first save the one that sets
    // the PIN.
    void securityCarriesTheCurrentPin() {
        const auto owner = server.createAccount(QStringLiteral("pin@shop.test"), QStringLiteral("secret12"));
        QVERIFY(runTask(RemoteSettingsService::saveSecurity(receiptAndTax(), owner.token)));
        QJsonObject sent = QJsonDocument::fromJson(server.requests().last().body).object();
        QVERIFY(sent.contains(QStringLiteral("currentPin")));
        QVERIFY(sent.value(QStringLiteral("currentPin")).isNull());
        QCOMPARE(sent.value(QStringLiteral("posPin")).toString(), QStringLiteral("0000"));
        QVERIFY(runTask(
            RemoteSettingsService::saveSecurity(receiptAndTax(), owner.token, QStringLiteral("0000"))));
        sent = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(sent.value(QStringLiteral("currentPin")).toString(), QStringLiteral("0000"));
    }

    // The new PIN and the current one differ, so a failure shows which of them was logged. Neither
    // 4321 nor 9876 occurs in the values of business(), so a logged form cannot match by chance.
    void thePinNeverReachesTheLog() {
        const auto owner = server.createAccount(QStringLiteral("log@shop.test"), QStringLiteral("secret12"));
        // The capture has to exist before the calls whose lines it is to hold.
        LogCapture log;
        Settings settings = business();
        settings.posPin = QStringLiteral("4321");
        QVERIFY(runTask(RemoteSettingsService::saveSecurity(settings, owner.token, QStringLiteral("9876"))));
        // The same settings, PIN included, go through the business save too, and the read brings
        // the stored PIN back, so these two paths are covered as well.
        QVERIFY(runTask(RemoteSettingsService::saveBusiness(settings, owner.token)));
        QVERIFY(runTask(RemoteSettingsService::getSettings(owner.token)).has_value());
        // These two lines must be found first: with an empty log the checks for absent texts below
        // would pass without proving anything.
        QVERIFY(log.mentions(QStringLiteral("Business body: ")));
        QVERIFY(log.mentions(QStringLiteral("Security status: 200")));
        QVERIFY(!log.mentions(QStringLiteral("4321")));
        QVERIFY(!log.mentions(QStringLiteral("9876")));
        QVERIFY(!log.mentions(owner.token));
    }

    void staffReadsButDoesNotWrite() {
        const auto owner =
            server.createAccount(QStringLiteral("rw-owner@shop.test"), QStringLiteral("secret12"));
        // The last argument ties the staff account to the owner, whose settings it then reads with
        // its own token.
        const auto staff =
            server.createAccount(QStringLiteral("rw-staff@shop.test"), QStringLiteral("secret12"),
                                 QStringLiteral("staff"), owner.id);
        QVERIFY(runTask(RemoteSettingsService::saveBusiness(business(), owner.token)));
        QCOMPARE(runTask(RemoteSettingsService::getSettings(staff.token))->companyName,
                 business().companyName);
        // A refused save answers false and does not raise. The settings sent are empty, so if one
        // were accepted the company name read below would have changed.
        QVERIFY(!runTask(RemoteSettingsService::saveBusiness(Settings(), staff.token)));
        QVERIFY(!runTask(RemoteSettingsService::saveSecurity(Settings(), staff.token)));
        QCOMPARE(runTask(RemoteSettingsService::getSettings(owner.token))->companyName,
                 business().companyName);
    }

    // Four sections with five answers each make 20 rows. Only the status 200 counts as saved; even
    // 201 gives false.
    void saveAnswers_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("late");       // answered only after the client gave up
        QTest::addColumn<QString>("outcome"); // "true", "false" or "timeout"
        for (const char* section : {"business", "receipt", "tax", "security"}) {
            QTest::addRow("%s 200 with any body", section) << section << 200 << false << "true";
            QTest::addRow("%s 201", section) << section << 201 << false << "false";
            QTest::addRow("%s 422", section) << section << 422 << false << "false";
            QTest::addRow("%s 500", section) << section << 500 << false << "false";
            // The status 0 is a placeholder, because the client gives up before it has an answer
            // to judge.
            QTest::addRow("%s time-out", section) << section << 0 << true << "timeout";
        }
    }

    void saveAnswers() {
        QFETCH(QString, section);
        QFETCH(int, status);
        QFETCH(bool, late);
        QFETCH(QString, outcome);
        // Declared outside the condition, so that it lives until save() has ended.
        HeldAnswer lateAnswer;
        // HTML in every row, so a client that tried to parse the body would fail the rows that
        // expect true.
        const DevFault answer = fault(status, "<html>not read</html>");
        // The section is also the end of the route, for example "/settings/tax".
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/settings/") + section,
                            late ? lateAnswer.on(answer) : answer);
        if (late) {
            ApiClient::setTimeLimit(300ms);
        }
        const Settings settings = receiptAndTax();
        const QString token = QStringLiteral("t");
        // Wrapped in a lambda so that the call can run inside the macro that expects an exception
        // as well as in a plain comparison. A section not named in a condition is security.
        const auto save = [&]() {
            if (section == QLatin1String("business")) {
                return runTask(RemoteSettingsService::saveBusiness(settings, token));
            }
            if (section == QLatin1String("receipt")) {
                return runTask(RemoteSettingsService::saveReceipt(settings, token));
            }
            if (section == QLatin1String("tax")) {
                return runTask(RemoteSettingsService::saveTax(settings, token));
            }
            return runTask(RemoteSettingsService::saveSecurity(settings, token));
        };
        if (outcome == QLatin1String("timeout")) {
            QVERIFY_THROWS_EXCEPTION(TimeoutError, save());
        } else {
            QCOMPARE(save(), outcome == QLatin1String("true"));
        }
    }

    // Statuses other than 200 raise, while a 200 whose body cannot be read as settings gives no
    // value. One value of the wrong kind is enough to lose the whole copy.
    void readAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("late");       // answered only after the client gave up
        QTest::addColumn<QString>("outcome"); // "read", "nothing", "raise" or "timeout"
        // The tax is accepted as a text, "12.5" becoming 12.5, and a flag as a number or a
        // boolean: 1 and true are true, 0 is false.
        QTest::newRow("text tax, flag 1, flag true")
            << 200 << QByteArray(R"({"taxPercent":"12.5","showLogo":1,"enableTax":true,"showPhone":0})")
            << false << "read";
        QTest::newRow("401") << 401 << QByteArray(R"({"message":"Unauthenticated."})") << false << "raise";
        QTest::newRow("500 HTML") << 500 << QByteArray("<html></html>") << false << "raise";
        QTest::newRow("200 HTML") << 200 << QByteArray("<html></html>") << false << "nothing";
        // Even an empty array is not taken for empty settings.
        QTest::newRow("200 array") << 200 << QByteArray("[]") << false << "nothing";
        QTest::newRow("name as number") << 200 << QByteArray(R"({"companyName":5})") << false << "nothing";
        // Text is accepted for the tax only if it is a number, so "high" spoils the copy where
        // "12.5" does not.
        QTest::newRow("tax a word") << 200 << QByteArray(R"({"taxPercent":"high"})") << false << "nothing";
        QTest::newRow("time-out") << 0 << QByteArray() << true << "timeout";
    }

    void readAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, late);
        QFETCH(QString, outcome);
        HeldAnswer lateAnswer;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/settings"),
                            late ? lateAnswer.on(fault(status, body)) : fault(status, body));
        if (late) {
            ApiClient::setTimeLimit(300ms);
        }
        if (outcome == QLatin1String("timeout")) {
            QVERIFY_THROWS_EXCEPTION(TimeoutError,
                                     runTask(RemoteSettingsService::getSettings(QStringLiteral("t"))));
            return;
        }
        if (outcome == QLatin1String("raise")) {
            try {
                runTask(RemoteSettingsService::getSettings(QStringLiteral("t")));
                QFAIL("no error");
            } catch (const AppError& error) {
                // The text is the same for the 401 and the 500 and holds nothing of the body.
                QCOMPARE(error.message(), QStringLiteral("Failed to fetch settings"));
            }
            return;
        }
        const std::optional<Settings> settings =
            runTask(RemoteSettingsService::getSettings(QStringLiteral("t")));
        // Only the outcomes "read" and "nothing" get this far, the others having returned above.
        QCOMPARE(settings.has_value(), outcome == QLatin1String("read"));
        if (settings) {
            // These values belong to the single row whose outcome is "read"; a second such row
            // would have to carry the same ones.
            QCOMPARE(settings->taxPercent, std::optional<double>(12.5));
            QCOMPARE(settings->showLogo, std::optional<bool>(true));
            QCOMPARE(settings->enableTax, std::optional<bool>(true));
            QCOMPARE(settings->showPhone, std::optional<bool>(false));
        }
    }

private:
    // Declared before the server, so it is set up first and torn down last.
    TestEnvironment env;
    DevServerFixture server;
};

QTEST_GUILESS_MAIN(RemoteSettingsServiceTest)
#include "remote_settings_service_test.moc"

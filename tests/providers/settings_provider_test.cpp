/*
 * Runs the settings provider against a local database, a development server and a connectivity
 * monitor the tests can switch. A test usually puts values into the provider's edit copy, saves or
 * loads, and then compares the edit copy, the saved copy and the stored row, and at times the
 * requests the server recorded. The row's isSynced flag is the thread through many of them: 0
 * means something still waits to be sent, 1 means the server has it. init() resets the state the
 * tests share, but not the server's accounts, so each sign-in uses an address of its own.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/preferences.h"
#include "core/values/currency_format.h"
#include "providers/settings_provider.h"
#include "services/database/database_service.h"
#include "services/local_settings_service.h"
#include "services/restore_gate.h"
#include "services/server_side_services/remote_settings_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/held_answer.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/server_calls.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Reads the row through the local service, past both copies the provider holds, so a test can tell
// what was written from what is only in memory. It is empty while nothing is stored; callers that
// dereference it at once rely on an earlier save or load in the same test.
std::optional<Settings> storedRow() {
    return LocalSettingsService::instance().getSettings();
}

// What is asked of the settings while a restore runs.
enum class Asked { nothing, load, refusedSave };

// Sets three fields and leaves the others, such as the tagline, without a value, so passing this
// edit to updateBusiness() does not touch them.
SettingsProvider::BusinessEdit business(const QString& name) {
    SettingsProvider::BusinessEdit edit;
    edit.companyName = name;
    edit.phone = QStringLiteral("042-1234567");
    edit.address = QStringLiteral("12 Mall Road");
    return edit;
}
} // namespace

// Makes Asked usable as a column of test data. The macro specializes a Qt template, so it has to
// stand at global scope, outside the unnamed namespace, and before the first addColumn<Asked>().
Q_DECLARE_METATYPE(Asked)

class SettingsProviderTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. The tests then switch the connection on this one monitor,
    // which is why init() puts it back online.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // Qt Test calls this before each data row as well, not only before each test function, so the
    // rows of one table cannot see each other's stored settings, token, faults or requests.
    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        runTask(TokenStore::clear());
        monitor->setConnected(true);
        server.faults().clear();
        server.clearRequests();
    }

    // With neither a row nor a server to ask, a load still ends with a value: settings that are
    // present but empty. Nothing is written for them, so a first start leaves no row of defaults
    // behind.
    void firstStartOfflineStoresNothing() {
        monitor->setConnected(false);
        SettingsProvider settings;
        settings.init();
        runTask(settings.loadSettings());
        QVERIFY(settings.settings().has_value());
        QVERIFY(settings.settings()->isEmpty());
        QVERIFY(!storedRow().has_value());
        QVERIFY(!settings.isSetupComplete());
        QVERIFY(settings.editCopy().isEmpty());
        QVERIFY(!settings.isLoading());
    }

    // An unset field must stay unset on its way to the server and back. The default appears only
    // in the copy made for showing.
    void emptyTableTakesTheServersCopyAsSent() {
        signIn(QStringLiteral("copy@shop.test"));
        {
            // The writer lives in its own scope, so it is gone before the database is reset and
            // the second provider starts with nothing held in memory.
            SettingsProvider writer;
            writer.init();
            writer.updateBusiness(business(QStringLiteral("Corner Shop")));
            QVERIFY(runTask(writer.saveBusiness()));
        }
        // Drops the local row while the account and its token remain, so the name checked below
        // can only have come from the server.
        env.resetDatabase();
        SettingsProvider settings;
        settings.init();
        runTask(settings.loadSettings());
        QCOMPARE(settings.settings()->companyName, std::optional<QString>(QStringLiteral("Corner Shop")));
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(1));
        // The logo switch was never saved. shownCopy() lays the default true over it, while the
        // edit copy and the saved copy keep it without a value, so "never stored" and "stored as
        // true" stay distinct.
        QVERIFY(!settings.editCopy().showLogo.has_value());
        QCOMPARE(settings.shownCopy().showLogo, std::optional<bool>(true));
        QVERIFY(!settings.settings()->showLogo.has_value());
    }

    // The blank name is three spaces, so a plain emptiness check would not be enough. The PIN of
    // four zeros guards against reading the PIN as a number, where it would look like no PIN at
    // all. An empty PIN here means that updateSecurity() is not called.
    void setupTests_data() {
        QTest::addColumn<QString>("companyName");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("complete");
        QTest::newRow("all there") << QStringLiteral("Corner Shop") << QStringLiteral("1234") << true;
        QTest::newRow("four zeros count as a PIN") << QStringLiteral("Corner Shop") << QStringLiteral("0000") << true;
        QTest::newRow("blank name") << QStringLiteral("   ") << QStringLiteral("1234") << false;
        QTest::newRow("no PIN") << QStringLiteral("Corner Shop") << QString() << false;
    }

    // The same answer is asked twice: isRequiredComplete() before anything is saved, from the edit
    // copy, and isSetupComplete() after the save. saveAll() has to succeed for the incomplete rows
    // too, so it does not itself refuse a setup with something missing.
    void setupTests() {
        QFETCH(QString, companyName);
        QFETCH(QString, pin);
        QFETCH(bool, complete);
        monitor->setConnected(false);
        SettingsProvider settings;
        settings.init();
        settings.updateBusiness(business(companyName));
        SettingsProvider::ReceiptEdit receipt;
        receipt.printerType = QStringLiteral("80mm");
        settings.updateReceipt(receipt);
        if (!pin.isEmpty()) {
            settings.updateSecurity(pin);
        }
        QCOMPARE(settings.isRequiredComplete(), complete);
        QVERIFY(runTask(settings.saveAll()));
        QCOMPARE(settings.isSetupComplete(), complete);
    }

    // The fields are compared as ints in a QList, which Qt Test can compare and print without the
    // enum being registered. Their order counts: a missing company name is expected ahead of a
    // missing PIN.
    void missingRequired_data() {
        QTest::addColumn<QString>("companyName");
        QTest::addColumn<QString>("printerType");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QList<int>>("missing");
        using Field = SettingsProvider::RequiredField;
        QTest::newRow("all there") << "Corner Shop"
                                   << "80mm Thermal"
                                   << "1234" << QList<int>{};
        // QString() is a null string, and the test then makes no receipt edit at all. The printer
        // type stays unset and the default shown on the page satisfies the requirement.
        QTest::newRow("no printer stored: the one shown counts")
            << "Corner Shop" << QString() << "1234" << QList<int>{};
        // A single space is not null, so it does reach the edit copy. It replaces the default
        // shown and counts as missing.
        QTest::newRow("blank printer") << "Corner Shop"
                                       << " "
                                       << "1234" << QList<int>{int(Field::printerType)};
        QTest::newRow("blank name, no PIN")
            << "  "
            << "80mm Thermal" << QString() << QList<int>{int(Field::companyName), int(Field::posPin)};
    }

    // Nothing is initialized, loaded or saved here: missingRequired() works from the edit copy
    // alone.
    void missingRequired() {
        QFETCH(QString, companyName);
        QFETCH(QString, printerType);
        QFETCH(QString, pin);
        QFETCH(QList<int>, missing);
        SettingsProvider settings;
        settings.updateBusiness(business(companyName));
        // isNull() and not isEmpty(): only a null string stands for "no edit made", while a blank
        // or empty one is a value the user typed.
        if (!printerType.isNull()) {
            SettingsProvider::ReceiptEdit receipt;
            receipt.printerType = printerType;
            settings.updateReceipt(receipt);
        }
        if (!pin.isEmpty()) {
            settings.updateSecurity(pin);
        }
        QList<int> found;
        for (SettingsProvider::RequiredField field : settings.missingRequired()) {
            found.append(int(field));
        }
        QCOMPARE(found, missing);
        QCOMPARE(settings.isRequiredComplete(), missing.isEmpty());
    }

    // The first column is a keyword that the test turns into a stored row, not a value that is
    // stored itself. A phone without an address, or a tax without a currency, opens nothing, so
    // the first three rows expect the same four options locked.
    void lockedOptions_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QList<int>>("locked");
        using Option = SettingsProvider::LockedOption;
        QTest::newRow("nothing saved") << "none"
                                       << QList<int>{int(Option::printer), int(Option::logo),
                                                     int(Option::phoneAndAddress), int(Option::taxBreakdown)};
        QTest::newRow("phone without address")
            << "phone"
            << QList<int>{int(Option::printer), int(Option::logo), int(Option::phoneAndAddress),
                          int(Option::taxBreakdown)};
        QTest::newRow("tax without a currency saved")
            << "tax, no currency"
            << QList<int>{int(Option::printer), int(Option::logo), int(Option::phoneAndAddress),
                          int(Option::taxBreakdown)};
        QTest::newRow("everything") << "all" << QList<int>{};
    }

    // The options locked by the saved settings; what is only in the edit copy unlocks none.
    void lockedOptions() {
        QFETCH(QString, saved);
        QFETCH(QList<int>, locked);
        monitor->setConnected(false);
        Settings row;
        // "all" goes through two steps: the tax fields are set here with those of "tax, no
        // currency", and the next block adds the currency and the rest. "phone" stops after its
        // one field.
        if (saved == QLatin1String("phone")) {
            row.phone = QStringLiteral("042-1234567");
        } else if (saved != QLatin1String("none")) {
            row.currencyPosition = QStringLiteral("Before Amount");
            row.taxPercent = 5;
            row.enableTax = true;
        }
        if (saved == QLatin1String("all")) {
            row.phone = QStringLiteral("042-1234567");
            row.address = QStringLiteral("12 Mall Road");
            row.printerType = QStringLiteral("A4 Printer");
            row.logoPath = QStringLiteral("/tmp/logo_1.jpg");
            row.currency = QStringLiteral("SAR");
        }
        // For "none" the table stays without a row, which is a different start from a row whose
        // fields are unset.
        if (saved != QLatin1String("none")) {
            LocalSettingsService::instance().init();
            LocalSettingsService::instance().saveAllSections(row);
        }
        SettingsProvider settings;
        settings.init();
        runTask(settings.loadSettings());
        // This edit carries both a phone and an address, made after the load and never saved. If
        // the edit copy counted, phoneAndAddress would drop out of the expected list in the first
        // three rows.
        settings.updateBusiness(business(QStringLiteral("Corner Shop")));
        QList<int> found;
        for (SettingsProvider::LockedOption option : settings.lockedOptions()) {
            found.append(int(option));
        }
        QCOMPARE(found, locked);
    }

    // The first-setup save stores what the page shows for every field never stored.
    void theFirstSetupSaveStoresWhatThePageShows() {
        monitor->setConnected(false);
        SettingsProvider settings;
        settings.init();
        runTask(settings.loadSettings());
        settings.updateBusiness(business(QStringLiteral("Corner Shop")));
        settings.updateSecurity(QStringLiteral("1234"));
        QVERIFY(runTask(settings.saveAll()));
        const Settings stored = *storedRow();
        // The edits named only the business fields and the PIN, so for the other fields this holds
        // only if saveAll() filled in the shown defaults before writing.
        QCOMPARE(stored.sectionColumns(), settings.shownCopy().sectionColumns());
        // The values are also checked one by one, because the comparison above would still pass if
        // a default were missing from both sides.
        QCOMPARE(stored.printerType, std::optional<QString>(QStringLiteral("80mm Thermal")));
        QCOMPARE(stored.showLogo, std::optional<bool>(true));
        QCOMPARE(stored.footerMessage,
                 std::optional<QString>(QStringLiteral("Thank you for shopping with us!")));
        QCOMPARE(stored.currency, std::optional<QString>(QStringLiteral("PKR")));
        QCOMPARE(stored.taxPercent, std::optional<double>(0));
        QCOMPARE(stored.enableTax, std::optional<bool>(false));
        QCOMPARE(stored.rounding, std::optional<QString>(QStringLiteral("No Rounding")));
    }

    // A card's save leaves what was typed into the other cards in the edit copy, unsaved; the saved
    // card's fields are the stored ones.
    void aCardsSaveKeepsWhatTheOtherCardsHold() {
        monitor->setConnected(false);
        SettingsProvider settings;
        settings.init();
        runTask(settings.loadSettings());
        // The name and the tax rate are typed but not saved. They are the markers that must
        // survive the receipt's save in the edit copy and stay out of the row.
        settings.updateBusiness(business(QStringLiteral("Corner Shop")), false);
        SettingsProvider::TaxEdit tax;
        tax.taxPercent = 7.5;
        settings.updateTax(tax, false);
        SettingsProvider::ReceiptEdit receipt;
        // A value that is present but empty: the user cleared the footer. It must be stored as an
        // empty text and must not fall back to "never set", which would bring the default message
        // back on the page.
        receipt.footerMessage = QString();
        receipt.printerType = QStringLiteral("A4 Printer");
        settings.updateReceipt(receipt);
        QVERIFY(runTask(settings.saveReceipt()));
        const Settings stored = *storedRow();
        // Compares with an optional that holds an empty string, not with an empty optional. Qt
        // treats null and empty strings as equal, so either form may come back from the database,
        // but a missing value would fail.
        QCOMPARE(stored.footerMessage, std::optional<QString>(QString()));
        QVERIFY(!stored.companyName && !stored.taxPercent);
        QCOMPARE(settings.editCopy().companyName, std::optional<QString>(QStringLiteral("Corner Shop")));
        QCOMPARE(settings.editCopy().taxPercent, std::optional<double>(7.5));
        QCOMPARE(settings.editCopy().printerType, std::optional<QString>(QStringLiteral("A4 Printer")));
        // The save created the row, so the edit copy has to take over its id even though other
        // cards are still unsaved in it.
        QCOMPARE(settings.editCopy().id, stored.id);
        QCOMPARE(*settings.settings(), stored);

        // A second card is saved in between to show that the typed name outlasts more than one
        // save. The business save after it then stores that name without another edit, and the tax
        // rate still waits in the edit copy.
        settings.updateSecurity(QStringLiteral("1234"));
        QVERIFY(runTask(settings.saveSecurity()));
        QCOMPARE(settings.editCopy().companyName, std::optional<QString>(QStringLiteral("Corner Shop")));
        QVERIFY(runTask(settings.saveBusiness()));
        QCOMPARE(storedRow()->companyName, std::optional<QString>(QStringLiteral("Corner Shop")));
        QCOMPARE(settings.editCopy().taxPercent, std::optional<double>(7.5));
        QVERIFY(!storedRow()->taxPercent);
    }

    // A field without a value in an edit means "leave it", and a field with an empty string means
    // "clear it". Setting only the tagline therefore keeps the name, and the last edit empties it.
    void editsKeepWhatTheyDoNotName() {
        SettingsProvider settings;
        settings.updateBusiness(business(QStringLiteral("Corner Shop")));
        SettingsProvider::BusinessEdit onlyTagline;
        onlyTagline.tagline = QStringLiteral("Open late");
        settings.updateBusiness(onlyTagline);
        QCOMPARE(settings.editCopy().companyName, std::optional<QString>(QStringLiteral("Corner Shop")));
        SettingsProvider::BusinessEdit emptied;
        emptied.companyName = QString();
        settings.updateBusiness(emptied);
        QCOMPARE(settings.editCopy().companyName, std::optional<QString>(QString()));
    }

    // Two edits before a save: the PIN set by the first edit is the one sent as the current PIN.
    void securitySaveSendsThePinBeforeTheLastEdit() {
        signIn(QStringLiteral("pin@shop.test"));
        SettingsProvider settings;
        settings.init();
        settings.updateSecurity(QStringLiteral("1111"));
        QVERIFY(runTask(settings.saveSecurity()));
        settings.updateSecurity(QStringLiteral("2222"));
        settings.updateSecurity(QStringLiteral("3333"));
        // The body read below is that of the last recorded request, so the test needs the security
        // section to be the last thing this save sends.
        server.clearRequests();
        QVERIFY(runTask(settings.saveSecurity()));
        const QJsonObject sent = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(sent.value(QStringLiteral("posPin")).toString(), QStringLiteral("3333"));
        QCOMPARE(sent.value(QStringLiteral("currentPin")).toString(), QStringLiteral("2222"));
        // The next save carries no current PIN until the PIN is edited again.
        QVERIFY(runTask(settings.saveSecurity()));
        // QJsonValue::isNull() is false for a key that is absent, so this asks for a currentPin
        // that is sent as an explicit null. A body that could not be parsed would fail here as
        // well.
        QVERIFY(QJsonDocument::fromJson(server.requests().last().body).object().value(QStringLiteral("currentPin")).isNull());
    }

    // Being offline is no failure for a section save: it returns true, the saved copy takes the
    // new name, and the flag at 0 leaves the row for a later sync.
    void sectionSaveOfflineKeepsTheRowUnsent() {
        monitor->setConnected(false);
        SettingsProvider settings;
        settings.init();
        settings.updateBusiness(business(QStringLiteral("Offline Shop")));
        QVERIFY(runTask(settings.saveBusiness()));
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(0));
        QCOMPARE(settings.settings()->companyName, std::optional<QString>(QStringLiteral("Offline Shop")));
    }

    void sectionSaveTimingOutFailsButKeepsTheLocalWrite() {
        signIn(QStringLiteral("slow@shop.test"));
        // The answer is held back for good, so the limit is cut to 200 ms to let the request time
        // out quickly.
        ApiClient::setTimeLimit(std::chrono::milliseconds(200));
        HeldAnswer slow;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/settings/tax"), slow.on());
        SettingsProvider settings;
        settings.init();
        SettingsProvider::TaxEdit tax;
        tax.currency = QStringLiteral("Rs");
        settings.updateTax(tax);
        const bool saved = runTask(settings.saveTax());
        // The limit is shared by later requests, and a failing QVERIFY returns from the function
        // at once. It is therefore put back before the first check, with the result kept in a
        // local variable.
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        // A section save reports an unanswered server as a failure, although its local write
        // stands. saveAll() differs: in saveAllFailingBetweenSections() it returns true in the
        // same situation.
        QVERIFY(!saved);
        QVERIFY(settings.errorMessage()->startsWith(QLatin1String("Save failed: ")));
        QCOMPARE(storedRow()->currency, std::optional<QString>(QStringLiteral("Rs")));
        QVERIFY(!settings.isSaving());
        // What the rest of the program reads is the stored row, not yet sent.
        QCOMPARE(settings.settings()->currency, std::optional<QString>(QStringLiteral("Rs")));
        QCOMPARE(settings.settings()->isSynced, std::optional<qint64>(0));
    }

    // Whatever a screen wrote with the saved currency is written again when a save changes its symbol
    // or its place (currencyChanged); a save that leaves them as they were tells nothing of the kind.
    void theCurrencyChangesOnlyWithAnotherForm_data() {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("told");
        // The count is measured from a default CurrencyFormat, for which Rs before the amount is
        // the form already in use. USD changes the symbol, After Amount changes the place, and the
        // third row changes neither although a tax save does take place.
        QTest::newRow("another symbol") << "USD"
                                        << "Before Amount" << 1;
        QTest::newRow("the symbol after the amount") << "Rs"
                                                     << "After Amount" << 1;
        QTest::newRow("the same symbol and place saved") << "Rs"
                                                         << "Before Amount" << 0;
        // An empty currency tells the test to save the business section instead of the tax
        // section.
        QTest::newRow("another section saved") << QString() << QString() << 0;
    }

    void theCurrencyChangesOnlyWithAnotherForm() {
        QFETCH(QString, currency);
        QFETCH(QString, position);
        QFETCH(int, told);
        monitor->setConnected(false);
        // The saved format is static and outlives the provider, so it is set to the default at the
        // start. The guard does the same at the end, also when a failed check leaves the function
        // early.
        CurrencyFormat::setSaved(CurrencyFormat());
        const auto asAtFirst = qScopeGuard([] { CurrencyFormat::setSaved(CurrencyFormat()); });
        SettingsProvider settings;
        settings.init();
        runTask(settings.loadSettings());
        // The spy starts after the load, so a signal sent while loading would not be counted as
        // one from the save.
        QSignalSpy changes(&settings, &SettingsProvider::currencyChanged);
        if (currency.isEmpty()) {
            settings.updateBusiness(business(QStringLiteral("Corner Shop")));
            QVERIFY(runTask(settings.saveBusiness()));
        } else {
            SettingsProvider::TaxEdit tax;
            tax.currency = currency;
            tax.currencyPosition = position;
            settings.updateTax(tax);
            QVERIFY(runTask(settings.saveTax()));
        }
        QCOMPARE(changes.count(), told);
    }

    void taxPercentOutsideTheRangeIsNeverStored_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("viaSaveAll");
        // Both save paths have to refuse, so the flag picks between them. 100.5 lies just above
        // the limit and would slip through if the percentage were cut to a whole number before the
        // check.
        QTest::newRow("below 0, tax save") << -5.0 << false;
        QTest::newRow("above 100, tax save") << 150.0 << false;
        QTest::newRow("above 100, first-setup save") << 100.5 << true;
    }

    // The server refuses such a percentage: stored, the row could never be sent.
    void taxPercentOutsideTheRangeIsNeverStored() {
        QFETCH(double, percent);
        QFETCH(bool, viaSaveAll);
        // The function runs anew for each data row. The static counter lives on between the runs
        // and gives range1, range2 and range3 as addresses.
        static int accounts = 0;
        signIn(QStringLiteral("range%1@shop.test").arg(++accounts));
        SettingsProvider settings;
        settings.init();
        settings.updateBusiness(business(QStringLiteral("Range Shop")));
        SettingsProvider::TaxEdit tax;
        tax.taxPercent = percent;
        settings.updateTax(tax);
        // The provider is online and signed in, so an empty request list after this point shows
        // that the refusal came before anything was sent, not that sending was impossible.
        server.clearRequests();
        QVERIFY(!runTask(viaSaveAll ? settings.saveAll() : settings.saveTax()));
        QCOMPARE(settings.errorMessage(),
                 std::optional<QString>(QStringLiteral("Save failed: Tax % must be between 0 and 100")));
        // The business edit was valid, yet with saveAll() it is not stored either: the percentage
        // has to be checked before the first section is written.
        QVERIFY(!storedRow().has_value());
        QVERIFY(server.requests().isEmpty());
        QVERIFY(!settings.isSaving());
    }

    // The push marks the row and the saved copy sent, unless the row was saved again while its
    // sections were on their way.
    void pushMarksTheRowSentUnlessSavedMeanwhile_data() {
        QTest::addColumn<bool>("savedMeanwhile");
        QTest::newRow("nothing saved meanwhile") << false;
        QTest::newRow("saved while sending") << true;
    }

    void pushMarksTheRowSentUnlessSavedMeanwhile() {
        QFETCH(bool, savedMeanwhile);
        signIn(QStringLiteral("push%1@shop.test").arg(savedMeanwhile));
        SettingsProvider settings;
        settings.init();
        // The save is made offline so that the row starts unsent, with the flag at 0, and the sync
        // below has something to push.
        monitor->setConnected(false);
        settings.updateBusiness(business(QStringLiteral("First Name")));
        QVERIFY(runTask(settings.saveBusiness()));
        QCOMPARE(settings.settings()->isSynced, std::optional<qint64>(0));
        monitor->setConnected(true);
        HeldAnswer held;
        // Security is the last of the sections to be sent. Holding its answer gives a moment when
        // the server has received the sections but the sync has not yet marked the row.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/settings/security"), held.on());
        // Once the last section reached the server, while its answer is held back: saved again (or
        // not), then the answer goes.
        QTimer meanwhile;
        // Declared after the held answer, so it is destroyed before it and its slot cannot run on
        // an answer that is gone.
        meanwhile.setInterval(5);
        // Polls every 5 ms while the sync waits in the event loop. Until the security request is
        // on record it returns and tries again; saving earlier would not test a save made while
        // the last section is under way.
        QObject::connect(&meanwhile, &QTimer::timeout, [this, &meanwhile, &held, savedMeanwhile] {
            const QList<DevRecordedRequest> sent = server.requests();
            if (std::none_of(sent.cbegin(), sent.cend(), [](const DevRecordedRequest& request) {
                    return request.path == QLatin1String("/settings/security");
                })) {
                return;
            }
            // Stopped before the rest, so the second save and the release happen once.
            meanwhile.stop();
            if (savedMeanwhile) {
                // Writes through the local service and not the provider, so the sync can only
                // learn of the newer name from the row itself, not from the provider's own state.
                Settings later = *LocalSettingsService::instance().getSettings();
                later.companyName = QStringLiteral("Second Name");
                LocalSettingsService::instance().saveBusiness(later);
            }
            held.release(server);
        });
        meanwhile.start();
        // Created after the offline save, so it sees only what the sync announces.
        QSignalSpy changed(&settings, &SettingsProvider::changed);
        runTask(settings.syncUnsyncedSettings());
        // With a save in between, both flags have to stay 0: marking the row sent would leave
        // "Second Name" on this computer for good. Without one, both become 1.
        const qint64 sent = savedMeanwhile ? 0 : 1;
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(sent));
        QCOMPARE(settings.settings()->isSynced, std::optional<qint64>(sent));
        // The signal goes with the change of the flag: it is expected when the saved copy turned
        // to sent, and must be absent when nothing in that copy changed.
        QCOMPARE(changed.isEmpty(), savedMeanwhile);
    }

    // The row carries four sections under one flag: it is marked sent only when nothing in it was
    // waiting, so a section saved offline is never lost behind a later accepted one.
    void rowIsMarkedSentOnlyWhenNothingElseWaits() {
        signIn(QStringLiteral("flag@shop.test"));
        SettingsProvider settings;
        settings.init();
        monitor->setConnected(false);
        settings.updateBusiness(business(QStringLiteral("Waiting Shop")));
        QVERIFY(runTask(settings.saveBusiness()));
        monitor->setConnected(true);
        SettingsProvider::TaxEdit tax;
        tax.currency = QStringLiteral("Rs");
        settings.updateTax(tax);
        // The server accepts the tax section, but the business section from the offline save still
        // waits. The shared flag therefore stays 0 until the sync below has sent the rest.
        QVERIFY(runTask(settings.saveTax()));
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(0));

        runTask(settings.syncUnsyncedSettings());
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(1));
        SettingsProvider::ReceiptEdit receipt;
        receipt.footerMessage = QStringLiteral("Thank you");
        settings.updateReceipt(receipt);
        // Now nothing was waiting before the save, so one accepted section is enough to leave the
        // flag at 1.
        QVERIFY(runTask(settings.saveReceipt()));
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(1));
    }

    void refusedSectionsLeaveTheRowUnsent_data() {
        QTest::addColumn<bool>("viaSaveAll");
        QTest::newRow("first-setup save") << true;
        QTest::newRow("background flush") << false;
    }

    void refusedSectionsLeaveTheRowUnsent() {
        QFETCH(bool, viaSaveAll);
        signIn(QStringLiteral("refused%1@shop.test").arg(viaSaveAll));
        DevFault refused;
        // Unlike a held answer, this one comes at once, as a server error, so the refusal is
        // tested without a timeout.
        refused.status = 500;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/settings/receipt"), refused);
        SettingsProvider settings;
        settings.init();
        settings.updateBusiness(business(QStringLiteral("Refused Shop")));
        if (viaSaveAll) {
            // The save counts as done although the receipt section was refused; what remains of
            // the refusal is the flag at 0.
            QVERIFY(runTask(settings.saveAll()));
        } else {
            // Puts the row in the table without the provider trying to send it, so the sync makes
            // the first attempt. Only business fields were edited, yet the refused receipt section
            // must still hold the flag at 0.
            LocalSettingsService::instance().saveBusiness(settings.editCopy());
            runTask(settings.syncUnsyncedSettings());
        }
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(0));
        // With the fault gone, the same row has to go through on the next sync, without any new
        // edit or save.
        server.faults().clear();
        runTask(settings.syncUnsyncedSettings());
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(1));
    }

    // A wrong PIN at the lock asks the server for its copy: a PIN changed on another computer comes
    // in, but a PIN changed here and not yet sent is kept (and no old one comes back).
    void refreshFromTheServerKeepsUnsentChanges_data() {
        QTest::addColumn<bool>("changedHereOffline");
        QTest::newRow("changed on another computer") << false;
        QTest::newRow("changed here, not yet sent") << true;
    }

    void refreshFromTheServerKeepsUnsentChanges() {
        QFETCH(bool, changedHereOffline);
        signIn(QStringLiteral("refresh%1@shop.test").arg(changedHereOffline));
        SettingsProvider settings;
        settings.init();
        settings.updateSecurity(QStringLiteral("1111"));
        QVERIFY(runTask(settings.saveSecurity()));
        // Both rows of the table start from a PIN that the server has too and a row marked as
        // sent. Without that, the first case would look like an unsent change and the refresh
        // would refuse.
        runTask(settings.syncUnsyncedSettings());
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(1));
        QString expected;
        if (changedHereOffline) {
            monitor->setConnected(false);
            settings.updateSecurity(QStringLiteral("2222"));
            QVERIFY(runTask(settings.saveSecurity()));
            monitor->setConnected(true);
            expected = QStringLiteral("2222");
        } else {
            // Plays the other computer: a copy of the row with a new PIN goes straight to the
            // server, with 1111 as the current PIN. The local row and the provider still hold 1111
            // until the refresh.
            Settings elsewhere = *storedRow();
            elsewhere.posPin = QStringLiteral("3333");
            QVERIFY(runTask(RemoteSettingsService::saveSecurity(elsewhere, *runTask(TokenStore::getToken()),
                                                                QStringLiteral("1111"))));
            expected = QStringLiteral("3333");
        }
        // The return value tells whether the server's copy was taken. It is false when an unsent
        // change here stood in the way, and the flag then stays 0 so that the change can still be
        // sent.
        QCOMPARE(runTask(settings.refreshSettingsFromServer()), !changedHereOffline);
        QCOMPARE(storedRow()->posPin, std::optional<QString>(expected));
        QCOMPARE(settings.settings()->posPin, std::optional<QString>(expected));
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(changedHereOffline ? 0 : 1));
    }

    // While a restore runs the lock's refresh neither asks the server nor writes (a write during the
    // download would keep the restore from replacing the tables): the PIN held stays, and the
    // server's copy comes in at a refresh after the restore.
    void aRefreshWhileARestoreRunsTakesNothing() {
        signIn(QStringLiteral("refresh-restore@shop.test"));
        SettingsProvider settings;
        settings.init();
        settings.updateSecurity(QStringLiteral("1111"));
        QVERIFY(runTask(settings.saveSecurity()));
        runTask(settings.syncUnsyncedSettings());
        Settings elsewhere = *storedRow();
        elsewhere.posPin = QStringLiteral("3333");
        QVERIFY(runTask(RemoteSettingsService::saveSecurity(elsewhere, *runTask(TokenStore::getToken()),
                                                            QStringLiteral("1111"))));
        server.clearRequests();
        {
            // The restore lasts as long as this object, so the closing brace of the block ends it
            // and lets the refresh after it through.
            const RestoreGate::Restore restoring;
            // The database's running count of changed rows. It also rises when a write puts back
            // the same values, which comparing the row before and after would miss.
            const qint64 written = DatabaseService::db().getTotalChanges();
            QVERIFY(!runTask(settings.refreshSettingsFromServer()));
            QCOMPARE(DatabaseService::db().getTotalChanges(), written);
            // The requests were cleared just before the restore, so zero here covers the whole
            // refused refresh.
            QCOMPARE(requestsTo(server.requests(), QStringLiteral("GET"), QStringLiteral("/settings")), 0);
            QCOMPARE(settings.settings()->posPin, std::optional<QString>(QStringLiteral("1111")));
        }
        // The same call now succeeds and brings in 3333, which shows that the restore was what
        // held it back and not a lack of anything new on the server.
        QVERIFY(runTask(settings.refreshSettingsFromServer()));
        QCOMPARE(storedRow()->posPin, std::optional<QString>(QStringLiteral("3333")));
    }

    // The settings held are looked at again once each restore has ended, whatever was asked of them
    // during it (nothing at all, as of a page left open): a restore that changed the stored settings
    // replaces both copies, what was typed and not saved giving way; one that left them as they were
    // keeps both.
    void theSettingsAreReadAgainAfterEveryRestore_data() {
        QTest::addColumn<Asked>("asked");
        QTest::addColumn<bool>("replaced");
        // Three things asked times two outcomes give six rows, so each way of using the settings
        // during a restore is tried both with and without a changed table.
        for (const bool replaced : {true, false}) {
            const char* outcome = replaced ? "the restore replaced them" : "the restore left them";
            QTest::addRow("nothing asked, %s", outcome) << Asked::nothing << replaced;
            QTest::addRow("a load asked, %s", outcome) << Asked::load << replaced;
            QTest::addRow("a save refused, %s", outcome) << Asked::refusedSave << replaced;
        }
    }

    void theSettingsAreReadAgainAfterEveryRestore() {
        QFETCH(Asked, asked);
        QFETCH(bool, replaced);
        monitor->setConnected(false);
        SettingsProvider settings;
        settings.init();
        settings.updateBusiness(business(QStringLiteral("Corner Shop")));
        QVERIFY(runTask(settings.saveBusiness()));
        // The tagline is typed but never saved. It marks the edit copy: still there afterwards
        // means the copy was kept, gone means it was replaced.
        SettingsProvider::BusinessEdit typed;
        typed.tagline = QStringLiteral("Fresh every day");
        settings.updateBusiness(typed, false);
        QSignalSpy replacing(&settings, &SettingsProvider::replacedByRestore);
        {
            const RestoreGate::Restore restoring;
            if (replaced) {
                // As the rebuild leaves the table.
                Settings restored = *storedRow();
                // Only the row changes. The provider is not told of it, so it has to find the new
                // name by reading again once the restore has ended.
                restored.companyName = QStringLiteral("Restored Shop");
                LocalSettingsService::instance().saveBusiness(restored);
            }
            if (asked == Asked::load) {
                // Even a load asked with true must not read the half-restored table, as the checks
                // after it expect the old name and the typed tagline.
                runTask(settings.loadSettings(true));
            } else if (asked == Asked::refusedSave) {
                QVERIFY(!runTask(settings.saveBusiness()));
            }
            // Holds for all six rows: while the restore runs both copies stay as they were, even
            // with "Restored Shop" already in the table.
            QCOMPARE(settings.settings()->companyName, std::optional<QString>(QStringLiteral("Corner Shop")));
            QCOMPARE(settings.editCopy().tagline, typed.tagline);
        }
        // The spy is made after the restore has ended, so it catches only a signal that arrives
        // later through the event loop. QTRY_VERIFY keeps that loop running until the signal comes
        // or its time is up.
        QSignalSpy looked(&settings, &SettingsProvider::changed);
        QTRY_VERIFY(!looked.isEmpty());
        const QString company = replaced ? QStringLiteral("Restored Shop") : QStringLiteral("Corner Shop");
        QCOMPARE(settings.settings()->companyName, std::optional<QString>(company));
        QCOMPARE(settings.editCopy().companyName, std::optional<QString>(company));
        // After a replacing restore the tagline must be the stored one, and the typed text is
        // lost. Otherwise the typed text is still in the edit copy, also when a save of it had
        // been refused.
        QCOMPARE(settings.editCopy().tagline, replaced ? storedRow()->tagline : typed.tagline);
        QCOMPARE(replacing.count(), replaced ? 1 : 0);
        if (replaced) {
            QCOMPARE(replacing.first().first().toBool(), true);
        }
    }

    // A PIN whose save a restore refused is not kept: the next change asks for the PIN stored.
    void aPinRefusedDuringARestoreIsNotKept() {
        monitor->setConnected(false);
        SettingsProvider settings;
        settings.init();
        settings.updateSecurity(QStringLiteral("1111"));
        QVERIFY(runTask(settings.saveSecurity()));
        // Stays alive to the end of the test, so both checks are made while the restore still
        // runs.
        const RestoreGate::Restore restoring;
        settings.updateSecurity(QStringLiteral("2222"));
        QVERIFY(!runTask(settings.saveSecurity()));
        // The edit copy goes back to 1111 at once. That is unlike the business fields, which keep
        // what was typed after a refused save, as the test of the reads after a restore shows.
        QCOMPARE(settings.editCopy().posPin, std::optional<QString>(QStringLiteral("1111")));
        QCOMPARE(storedRow()->posPin, std::optional<QString>(QStringLiteral("1111")));
    }

    // A staff account that may not view the settings reads them without the till's PIN: the PIN this
    // computer holds stays, stored and shown, and the rest of the server's copy comes in.
    void aRefreshWithoutThePinKeepsOurs() {
        // Made without signIn(), because the owner's id and token are needed further down and that
        // helper does not return them.
        const DevServerFixture::SignedIn owner =
            server.createAccount(QStringLiteral("pin-owner@shop.test"), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
        SettingsProvider settings;
        settings.init();
        settings.updateBusiness(business(QStringLiteral("Corner Shop")));
        QVERIFY(runTask(settings.saveBusiness()));
        settings.updateSecurity(QStringLiteral("1111"));
        QVERIFY(runTask(settings.saveSecurity()));
        runTask(settings.syncUnsyncedSettings());
        QCOMPARE(storedRow()->isSynced, std::optional<qint64>(1));
        Settings elsewhere = *storedRow();
        // The changed name is on the server only. When it turns up in the row later, the refresh
        // did take the server's copy, and the kept PIN is not just the result of a refresh that
        // did nothing.
        elsewhere.companyName = QStringLiteral("Corner Shop & Sons");
        QVERIFY(runTask(RemoteSettingsService::saveBusiness(elsewhere, owner.token)));

        const DevServerFixture::SignedIn clerk =
            server.createAccount(QStringLiteral("pin-clerk@shop.test"), QStringLiteral("secret1"),
                                 QStringLiteral("staff"), owner.id);
        // The same provider and the same row go on under the clerk's token, as when staff sign in
        // on the owner's computer.
        runTask(TokenStore::setToken(clerk.token));
        QVERIFY(runTask(settings.refreshSettingsFromServer()));
        const std::optional<QString> pin(QStringLiteral("1111"));
        QCOMPARE(storedRow()->companyName, elsewhere.companyName);
        QCOMPARE(storedRow()->posPin, pin);
        QCOMPARE(settings.settings()->posPin, pin);
        // An answer without a PIN must not be read as "no PIN set": stored, that would remove the
        // lock's PIN from this computer. The row and both copies are therefore checked.
        QCOMPARE(settings.editCopy().posPin, pin);
    }

    // The first-setup save fails between its sections: locally, nothing of it is kept; on the way
    // to the server, everything is kept and waits unsent.
    void saveAllFailingBetweenSections_data() {
        QTest::addColumn<bool>("localWriteFails");
        QTest::newRow("the tax section refused by the database") << true;
        QTest::newRow("the tax section not answered by the server") << false;
    }

    void saveAllFailingBetweenSections() {
        QFETCH(bool, localWriteFails);
        signIn(QStringLiteral("between%1@shop.test").arg(localWriteFails));
        HeldAnswer slow;
        SettingsProvider settings;
        settings.init();
        // An offline save leaves a row with a name of its own, already unsent. After a failed
        // saveAll() the test can then tell the old row from a half-written new one.
        monitor->setConnected(false);
        settings.updateBusiness(business(QStringLiteral("Old Shop")));
        QVERIFY(runTask(settings.saveBusiness()));
        monitor->setConnected(true);

        settings.updateBusiness(business(QStringLiteral("New Shop")));
        SettingsProvider::TaxEdit tax;
        tax.currency = QStringLiteral("Rs");
        tax.taxPercent = 17;
        settings.updateTax(tax);
        settings.updateSecurity(QStringLiteral("4321"));
        if (localWriteFails) {
            // The failure is tied to the currency column, so it strikes at the tax section and
            // leaves the business section's write free to go through first.
            failUpdatesOf(DatabaseService::instance().database(), QStringLiteral("settings"),
                          QStringLiteral("currency"));
        } else {
            ApiClient::setTimeLimit(std::chrono::milliseconds(200));
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/settings/tax"), slow.on());
        }
        LogCapture log;
        const bool saved = runTask(settings.saveAll());
        // Put back for both cases and ahead of the checks, since a failing one would leave the
        // short limit in force for the tests that follow.
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);

        const Settings row = storedRow().value();
        QCOMPARE(row.isSynced, std::optional<qint64>(0));
        if (localWriteFails) {
            QVERIFY(!saved);
            QVERIFY(settings.errorMessage().value_or(QString()).startsWith(QLatin1String("Save failed: ")));
            // The new name was part of the same save, so finding the old one shows that the
            // sections are written as one unit: the error in the tax section undoes the business
            // section too. Currency and PIN stay unset for the same reason.
            QCOMPARE(row.companyName, std::optional<QString>(QStringLiteral("Old Shop")));
            QVERIFY(!row.currency.has_value());
            QVERIFY(!row.posPin.has_value());
        } else {
            // Locally the save was complete, so it reports success and the missing answer goes to
            // the log. The flag at 0, checked above, is what gets the row sent again.
            QVERIFY(saved);
            QVERIFY(log.mentions(QStringLiteral("Settings cloud sync failed (saved locally)")));
            QCOMPARE(row.companyName, std::optional<QString>(QStringLiteral("New Shop")));
            QCOMPARE(row.currency, std::optional<QString>(QStringLiteral("Rs")));
            QCOMPARE(row.posPin, std::optional<QString>(QStringLiteral("4321")));
        }
        QVERIFY(!settings.isSaving());
    }

    // The change is announced before the preference is written. A slot on changed() therefore has
    // to read the provider, not Preferences, to get the new value.
    void financeSwitchNotifiesFirstAndSurvivesARestart() {
        SettingsProvider settings;
        // Starts as true so that the check below also fails if the signal never comes; false can
        // only be set by the slot.
        bool storedWhenNotified = true;
        connect(&settings, &SettingsProvider::changed, &settings, [&] {
            storedWhenNotified = Preferences::instance().contains(QString::fromLatin1(SettingsProvider::financeKey));
        });
        settings.setFinanceEnabled(true);
        QVERIFY(!storedWhenNotified);
        // A second provider in the same process stands for the next start. It shares nothing with
        // the first but the stored preference, which init() has to read.
        SettingsProvider restarted;
        restarted.init();
        QVERIFY(restarted.financeEnabled());
    }

private:
    // Creates the account and stores its token in one step, which is all the provider needs to
    // send and fetch settings. Tests that need the account's id call createAccount() themselves.
    void signIn(const QString& email) {
        runTask(TokenStore::setToken(server.createAccount(email, QStringLiteral("secret1")).token));
    }

    // Members are built in the order they are declared, so the test environment is in place before
    // the server and the monitor are created.
    TestEnvironment env;
    DevServerFixture server;
    // Kept as a pointer to the fake type, so the tests can still call setConnected() after it has
    // been installed as the program's monitor.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
};

// Runs the tests with a QCoreApplication, so there is an event loop for the timers and the network
// but no display is needed. The class with Q_OBJECT is defined in this source file, which is why
// the generated moc code has to be included at its end.
QTEST_GUILESS_MAIN(SettingsProviderTest)
#include "settings_provider_test.moc"

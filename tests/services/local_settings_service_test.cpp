/*
 * Tests LocalSettingsService, which keeps the shop's settings in a single row. The business,
 * receipt, tax and security sections are saved separately into that row, and each save makes it
 * unsynced; a copy from the server replaces the row and marks it synced. The tests fill Settings
 * objects with values derived from a tag, write them, and compare what getSettings returns with
 * the column maps that Settings itself provides.
 */
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_settings_service.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
LocalSettingsService& settingsStore() {
    return LocalSettingsService::instance();
}

int rowCount() {
    return static_cast<int>(SqlRows::scalar(DatabaseService::instance().database(),
                                            QStringLiteral("SELECT COUNT(*) FROM settings")));
}

// Every section filled with one recognisable set of values.
Settings filled(const QString& tag) {
    // The tag makes values from different calls distinguishable. Its length drives the flags and
    // the tax: "first" has 5 letters, so showLogo is false, showAddress is true and taxPercent is
    // 5; "base" has 4, which turns both flags round and gives 4. The PIN is the first four
    // letters, so "local" gives "loca", the value that serverCopy_data expects.
    Settings settings;
    settings.companyName = tag + QStringLiteral(" Store");
    settings.logoPath = QStringLiteral("/pictures/") + tag + QStringLiteral(".png");
    settings.tagline = tag + QStringLiteral(" tagline");
    settings.phone = QStringLiteral("0300-") + tag;
    settings.whatsapp = QStringLiteral("0301-") + tag;
    settings.email = tag + QStringLiteral("@shop.test");
    settings.website = QStringLiteral("https://") + tag + QStringLiteral(".test");
    settings.address = tag + QStringLiteral(" Road");
    settings.ntn = QStringLiteral("NTN-") + tag;
    settings.printerType = tag + QStringLiteral(" printer");
    settings.showLogo = tag.size() % 2 == 0;
    settings.showAddress = tag.size() % 2 == 1;
    settings.showPhone = true;
    settings.showTaxBreakdown = false;
    settings.footerMessage = tag + QStringLiteral(" thanks");
    settings.currency = tag + QStringLiteral("$");
    settings.currencyPosition = tag + QStringLiteral(" before");
    settings.taxPercent = static_cast<double>(tag.size());
    settings.enableTax = tag.size() % 2 == 0;
    settings.rounding = tag + QStringLiteral(" nearest");
    settings.posPin = tag.left(4);
    return settings;
}

Settings sectionsOnly(const Settings& settings) {
    return Settings().copyWith(settings);
}

using SectionWrite = void (LocalSettingsService::*)(const Settings&);
using SectionColumns = QVariantMap (Settings::*)() const;
} // namespace

// QFETCH can only carry types known to Qt's meta-type system, and pointers to members are not
// known to it by themselves. The macro specialises a Qt template, so it must stand at global
// scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(SectionWrite)
Q_DECLARE_METATYPE(SectionColumns)

class LocalSettingsServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        env.resetDatabase();
        settingsStore().init();
    }

    // Initialising the service creates no row, so callers must be ready for an empty result until
    // the first save or pull.
    void emptyTableHasNoSettings() {
        QVERIFY(!settingsStore().getSettings());
        QVERIFY(!settingsStore().getUnsyncedSettings());
    }

    void sectionWrites_data() {
        QTest::addColumn<SectionWrite>("write");
        QTest::addColumn<SectionColumns>("columns");
        // Each row pairs a save method with the Settings method that names the columns this save
        // may touch; a new section needs both.
        QTest::newRow("business") << &LocalSettingsService::saveBusiness << &Settings::businessColumns;
        QTest::newRow("receipt") << &LocalSettingsService::saveReceipt << &Settings::receiptColumns;
        QTest::newRow("tax") << &LocalSettingsService::saveTax << &Settings::taxColumns;
        QTest::newRow("security") << &LocalSettingsService::saveSecurity << &Settings::securityColumns;
    }

    // A section write touches its own columns only, on an empty table and on a full row alike.
    void sectionWrites() {
        QFETCH(SectionWrite, write);
        QFETCH(SectionColumns, columns);

        (settingsStore().*write)(filled(QStringLiteral("first")));
        QCOMPARE(rowCount(), 1);
        // The expected values come from the same columns method, so the test needs no column list
        // of its own. Any stored column outside that map must still be NULL, which shows as an
        // invalid QVariant.
        const QVariantMap written = (filled(QStringLiteral("first")).*columns)();
        QVariantMap stored = settingsStore().getSettings()->sectionColumns();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (written.contains(it.key())) {
                QCOMPARE(it.value(), written.value(it.key()));
            } else {
                QVERIFY2(!it.value().isValid(), qPrintable(it.key() + " should still be empty"));
            }
        }
        // A save also marks the row unsynced and stamps the time of the change.
        QCOMPARE(settingsStore().getSettings()->isSynced, std::optional<qint64>(0));
        QVERIFY(settingsStore().getSettings()->updatedOn.has_value());

        // Fill every section, mark synced, then write this section again with other values.
        settingsStore().saveBusiness(filled(QStringLiteral("base")));
        settingsStore().saveReceipt(filled(QStringLiteral("base")));
        settingsStore().saveTax(filled(QStringLiteral("base")));
        settingsStore().saveSecurity(filled(QStringLiteral("base")));
        // The row has to be synced before the second write; otherwise the last check, that the row
        // is unsynced again, would prove nothing.
        settingsStore().updateSyncStatus(*settingsStore().getSettings()->id);
        QCOMPARE(settingsStore().getSettings()->isSynced, std::optional<qint64>(1));
        QVERIFY(!settingsStore().getUnsyncedSettings());

        (settingsStore().*write)(filled(QStringLiteral("second")));
        QCOMPARE(rowCount(), 1);
        const QVariantMap changed = (filled(QStringLiteral("second")).*columns)();
        const QVariantMap base = filled(QStringLiteral("base")).sectionColumns();
        stored = settingsStore().getSettings()->sectionColumns();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            // In the tax case, for example, the columns named by taxColumns must now hold the
            // values of "second", while all the others still hold those of "base".
            QCOMPARE(it.value(), changed.contains(it.key()) ? changed.value(it.key()) : base.value(it.key()));
        }
        QVERIFY(settingsStore().getUnsyncedSettings().has_value());
    }

    void emptyFieldsAreWrittenEmpty() {
        settingsStore().saveBusiness(filled(QStringLiteral("full")));
        // Only the name is set, yet the save clears the phone and the logo: a section is written
        // whole, and an unset field becomes empty instead of keeping its old value. A caller who
        // changes one field must therefore pass the others along.
        Settings partial;
        partial.companyName = QStringLiteral("Only a name");
        settingsStore().saveBusiness(partial);
        const Settings stored = *settingsStore().getSettings();
        QCOMPARE(stored.companyName, partial.companyName);
        QVERIFY(!stored.phone.has_value());
        QVERIFY(!stored.logoPath.has_value());
    }

    // The server's copy replaces ours, but for what it leaves out: the logo (the picture never leaves
    // this computer) and the till's PIN (given only to accounts that may view the settings).
    void serverCopy_data() {
        QTest::addColumn<bool>("rowBefore");
        QTest::addColumn<std::optional<QString>>("serverLogo");
        QTest::addColumn<std::optional<QString>>("storedLogo");
        QTest::addColumn<std::optional<QString>>("serverPin");
        QTest::addColumn<std::optional<QString>>("storedPin");
        const std::optional<QString> none;
        // This optional has a value, an empty string, unlike none, which has no value at all. The
        // two reach the service differently but must both count as "nothing given".
        const std::optional<QString> empty{QString()};
        const std::optional<QString> local(QStringLiteral("/pictures/local.png"));
        const std::optional<QString> server(QStringLiteral("/pictures/server.png"));
        const std::optional<QString> localPin(QStringLiteral("loca"));
        const std::optional<QString> serverPin(QStringLiteral("4321"));
        QTest::newRow("no logo or PIN from the server keeps ours")
            << true << none << local << none << localPin;
        QTest::newRow("empty logo and PIN from the server keep ours")
            << true << empty << local << empty << localPin;
        QTest::newRow("the server's logo and PIN replace ours")
            << true << server << server << serverPin << serverPin;
        // Without an earlier row there is nothing to fall back on, so what the server leaves out
        // stays empty.
        QTest::newRow("first copy, no logo or PIN") << false << none << none << none << none;
        QTest::newRow("first copy with a PIN") << false << none << none << serverPin << serverPin;
    }

    void serverCopy() {
        QFETCH(bool, rowBefore);
        QFETCH(std::optional<QString>, serverLogo);
        QFETCH(std::optional<QString>, storedLogo);
        QFETCH(std::optional<QString>, serverPin);
        QFETCH(std::optional<QString>, storedPin);
        if (rowBefore) {
            Settings local = filled(QStringLiteral("local"));
            local.logoPath = QStringLiteral("/pictures/local.png");
            // These two saves put the logo and the PIN in the row, the values that the server's
            // copy may or may not replace.
            settingsStore().saveBusiness(local);
            settingsStore().saveSecurity(local);
        }
        Settings server = sectionsOnly(filled(QStringLiteral("server")));
        server.logoPath = serverLogo;
        server.posPin = serverPin;
        // The local row, where there is one, holds "0301-local" here; the copy has no number, so
        // this field shows that only the logo and the PIN are carried over.
        server.whatsapp.reset();
        settingsStore().insertFullSettings(server);

        // The copy takes the place of the earlier row; a second row would leave it open which one
        // getSettings returns.
        QCOMPARE(rowCount(), 1);
        const Settings stored = *settingsStore().getSettings();
        QCOMPARE(stored.isSynced, std::optional<qint64>(1));
        QCOMPARE(stored.logoPath, storedLogo);
        QCOMPARE(stored.posPin, storedPin);
        QCOMPARE(stored.companyName, server.companyName);
        QCOMPARE(stored.taxPercent, server.taxPercent);
        QCOMPARE(stored.showLogo, server.showLogo);
        // The server's copy is the copy: any other field it lacks is empty afterwards.
        QVERIFY(!stored.whatsapp.has_value());
    }

    void databaseErrorsReachTheCaller() {
        // With the table gone, both reading and writing must throw. If getSettings returned an
        // empty result instead, a caller could not tell a broken database from a shop that has
        // saved no settings yet.
        SqlRows::execute(DatabaseService::instance().database(), QStringLiteral("DROP TABLE settings"));
        QVERIFY_THROWS_EXCEPTION(std::exception, settingsStore().getSettings());
        QVERIFY_THROWS_EXCEPTION(std::exception, settingsStore().saveTax(filled(QStringLiteral("x"))));
        QVERIFY_THROWS_EXCEPTION(std::exception, settingsStore().insertFullSettings(filled(QStringLiteral("x"))));
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocalSettingsServiceTest)
#include "local_settings_service_test.moc"

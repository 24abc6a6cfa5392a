/*
 * Checks that the Settings record tells "not set" from "set to false or empty", through reading,
 * writing and merging. fromMap takes rows and decoded JSON alike, leaves absent or null fields
 * unset, and raises AppError for values of the wrong kind. toMap must produce a row that fromMap
 * turns into an equal record. copyWith lays the set fields of one record over another but keeps
 * the original's identity.
 */
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "models/settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include "support/json_map.h"

#include <QtTest>

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void emptyMapIsAnEmptyRecord() {
        const Settings settings = Settings::fromMap({});
        QVERIFY(settings.isEmpty());
        // An absent flag is unset, not false, so a caller can still apply its own default.
        QVERIFY(!settings.showLogo.has_value());
        QVERIFY(!settings.taxPercent.has_value());
    }

    void flags_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<std::optional<bool>>("showLogo");
        QTest::newRow("absent") << QVariantMap() << std::optional<bool>();
        QTest::newRow("json null") << test_support::jsonMap(R"({"showLogo": null})") << std::optional<bool>();
        QTest::newRow("stored 1") << QVariantMap{{QStringLiteral("showLogo"), 1}}
                                  << std::optional<bool>(true);
        QTest::newRow("stored 0") << QVariantMap{{QStringLiteral("showLogo"), 0}}
                                  << std::optional<bool>(false);
        // The program sends booleans, so the server answers them back: true must stay true.
        QTest::newRow("json true") << test_support::jsonMap(R"({"showLogo": true})") << std::optional<bool>(true);
        QTest::newRow("json false") << test_support::jsonMap(R"({"showLogo": false})") << std::optional<bool>(false);
        // A text is not accepted as a true flag, even "1": it reads as set and false, without
        // failing and without staying unset.
        QTest::newRow("text 1") << test_support::jsonMap(R"({"showLogo": "1"})") << std::optional<bool>(false);
    }

    void flags() {
        QFETCH(QVariantMap, map);
        QFETCH(std::optional<bool>, showLogo);
        QCOMPARE(Settings::fromMap(map).showLogo, showLogo);
        QVariantMap sameForTax;
        // Repeats the case for a second flag. The key is copied only if it is there, because
        // inserting an empty value would turn the absent case into a null one.
        if (map.contains(QStringLiteral("showLogo"))) {
            sameForTax.insert(QStringLiteral("enableTax"), map.value(QStringLiteral("showLogo")));
        }
        QCOMPARE(Settings::fromMap(sameForTax).enableTax, showLogo);
    }

    void taxPercent_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<std::optional<double>>("taxPercent");
        QTest::newRow("absent") << QVariantMap() << true << std::optional<double>();
        QTest::newRow("number") << test_support::jsonMap(R"({"taxPercent": 17})") << true << std::optional<double>(17.0);
        // The percentage is the lenient exception here: a number given as text is parsed, though a
        // word still fails the read.
        QTest::newRow("decimal text")
            << test_support::jsonMap(R"({"taxPercent": "12.5"})") << true << std::optional<double>(12.5);
        QTest::newRow("word") << test_support::jsonMap(R"({"taxPercent": "high"})") << false << std::optional<double>();
    }

    void taxPercent() {
        QFETCH(QVariantMap, map);
        QFETCH(bool, readable);
        QFETCH(std::optional<double>, taxPercent);
        if (!readable) {
            // A failing row has no value to compare, so the test ends here.
            QVERIFY_THROWS_EXCEPTION(AppError, Settings::fromMap(map));
            return;
        }
        QCOMPARE(Settings::fromMap(map).taxPercent, taxPercent);
    }

    void refusesValuesOfTheWrongKind_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::newRow("company name as number") << test_support::jsonMap(R"({"companyName": 5})");
        // A PIN has to be text because a number cannot keep leading zeros: "0000" would become 0.
        QTest::newRow("PIN as number") << test_support::jsonMap(R"({"posPin": 1234})");
        QTest::newRow("id as text") << test_support::jsonMap(R"({"id": "1"})");
        QTest::newRow("updatedOn a word") << test_support::jsonMap(R"({"updatedOn": "today"})");
    }

    void refusesValuesOfTheWrongKind() {
        QFETCH(QVariantMap, map);
        QVERIFY_THROWS_EXCEPTION(AppError, Settings::fromMap(map));
    }

    void rowRoundTrip() {
        Settings settings;
        settings.id = 1;
        settings.companyName = QStringLiteral("Corner Shop");
        settings.showLogo = true;
        settings.showPhone = false;
        settings.taxPercent = 17.5;
        settings.posPin = QStringLiteral("0000");
        settings.updatedOn = IsoDateTime::parse(QStringLiteral("2026-05-06T07:08:09.010"));
        settings.isSynced = 0;
        const QVariantMap row = settings.toMap();
        // The row carries its 25 columns even when most fields are unset. A new field changes this
        // count.
        QCOMPARE(row.size(), 25);
        QCOMPARE(row.value(QStringLiteral("showLogo")), QVariant(1));
        QCOMPARE(row.value(QStringLiteral("showPhone")), QVariant(0));
        // value() gives an invalid variant for a missing key as well, so these two checks do not
        // prove that the columns are written; the count above guards that.
        QVERIFY(!row.value(QStringLiteral("showAddress")).isValid());
        QVERIFY(!row.value(QStringLiteral("tagline")).isValid());
        QCOMPARE(Settings::fromMap(row), settings);
    }

    void copyWithKeepsWhatIsNotGiven() {
        Settings settings;
        settings.id = 4;
        settings.isSynced = 1;
        settings.companyName = QStringLiteral("Corner Shop");
        settings.phone = QStringLiteral("0300");
        Settings changes;
        // An empty name inside the optional counts as given, so it replaces the old one. The phone
        // is left unset and is therefore kept.
        changes.companyName = QString();
        changes.showLogo = false;
        // The id and the sync flag in the changes are ignored: the copy keeps 4 and 1.
        changes.id = 99;
        changes.isSynced = 0;
        const Settings copy = settings.copyWith(changes);
        QCOMPARE(copy.companyName, std::optional<QString>(QString()));
        QCOMPARE(copy.phone, std::optional<QString>(QStringLiteral("0300")));
        QCOMPARE(copy.showLogo, std::optional<bool>(false));
        QCOMPARE(copy.id, std::optional<qint64>(4));
        QCOMPARE(copy.isSynced, std::optional<qint64>(1));
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"

/*
 * Checks that report texts stay in English form while the interface language and the default
 * locale are switched to others. Both settings are global, so each test sets them before it asks
 * for a text, and cleanup restores them afterwards. The amounts run through each pairing of two
 * languages and three locales.
 */
#include "core/localization/app_language.h"
#include "core/values/report_text.h"

#include <QLocale>
#include <QtTest>

// The reports write amounts and dates in English whatever the interface language and the locale of
// the computer.
class ReportTextTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row too; without it a German default locale would stay in force for
    // later tests.
    void cleanup() {
        QLocale::setDefault(QLocale::c());
        Lang::setCurrent(AppLanguage::en);
    }

    void money_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        for (const char* language : {"en", "ur"}) {
            for (const char* locale : {"en_US", "de_DE", "ur_PK"}) {
                // The suffix keeps row names apart, as in "zero (ur, de_DE)", so a failure tells
                // which pairing broke.
                const QString suffix = QStringLiteral(" (%1, %2)").arg(QString::fromLatin1(language), QString::fromLatin1(locale));
                const auto row = [&](const char* name, double amount, const char* text) {
                    QTest::newRow(qPrintable(QString::fromLatin1(name) + suffix))
                        << amount << QString::fromLatin1(language) << QString::fromLatin1(locale) << QString::fromLatin1(text);
                };
                // A German locale would write 1.234,50 here, so a formatter that follows the
                // default locale fails in the de_DE rows.
                row("grouped, one decimal", 1234.5, "1,234.50");
                row("zero", 0, "0.00");
                row("negative", -12, "-12.00");
                row("millions, rounded", 1234567.891, "1,234,567.89");
                row("small negative", -0.05, "-0.05");
                row("half a paisa rounds away from zero", 2.675, "2.68");
            }
        }
    }

    void money() {
        QFETCH(double, amount);
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        Lang::setCurrent(language == QLatin1String("ur") ? AppLanguage::ur : AppLanguage::en);
        QCOMPARE(ReportText::money(Money::fromDouble(amount)), text);
    }

    void datesAndPercentages() {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        Lang::setCurrent(AppLanguage::ur);
        QCOMPARE(ReportText::rowDate(QDate(2025, 3, 5)), QStringLiteral("05 Mar 2025"));
        // December tells the languages apart: German shortens it to Dez.
        QCOMPARE(ReportText::rowDate(QDate(2025, 12, 31)), QStringLiteral("31 Dec 2025"));
        QCOMPARE(ReportText::percent(100.0 / 3.0), QStringLiteral("33.3%"));
        QCOMPARE(ReportText::percent(-12.5), QStringLiteral("-12.5%"));
        QCOMPARE(ReportText::percent(0), QStringLiteral("0.0%"));
        // Counts carry no thousands separator, unlike the amounts in the table above.
        QCOMPARE(ReportText::count(12345), QStringLiteral("12345"));
    }
};

QTEST_GUILESS_MAIN(ReportTextTest)
#include "report_text_test.moc"

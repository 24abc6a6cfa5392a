/*
 * Checks amounts written together with a currency symbol. MoneyText::of is handed its form, while
 * shown, shownAround and fieldPrefix take none and follow the form last given to
 * CurrencyFormat::setSaved. That saved form is shared state, so a test has to set it before
 * calling them. The second table also follows the settings' words through
 * CurrencyFormat::fromWords into each of these texts.
 */
#include "core/values/money_text.h"

#include <QtTest>
#include <optional>

// Amounts as people read them, on the till's screens and on receipts: money first, then two
// decimals and the symbol at its place; screens take the shop's saved currency.
class MoneyTextTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, so a currency saved by one
    // row cannot leak into the next.
    void cleanup() { CurrencyFormat::setSaved(CurrencyFormat()); }

    void writes_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "Rs" << false << "Rs 0.00";
        QTest::newRow("paisa") << 0.05 << "Rs" << false << "Rs 0.05";
        QTest::newRow("one decimal") << 1.5 << "Rs" << false << "Rs 1.50";
        QTest::newRow("no grouping") << 1234567.89 << "Rs" << false << "Rs 1234567.89";
        QTest::newRow("half a paisa rounds away from zero") << 2.675 << "Rs" << false << "Rs 2.68";
        QTest::newRow("negative half a paisa") << -0.005 << "Rs" << false << "Rs -0.01";
        // -0.004 rounds to zero minor units, and an integer zero carries no sign.
        QTest::newRow("below half a paisa is no minus") << -0.004 << "Rs" << false << "Rs 0.00";
        QTest::newRow("symbol after") << 12.5 << "PKR" << true << "12.50 PKR";
        // The space between symbol and amount does not depend on the symbol, so an empty one
        // leaves the text starting with a blank.
        QTest::newRow("empty symbol keeps its space") << 1.0 << "" << false << " 1.00";
    }

    void writes() {
        QFETCH(double, amount);
        QFETCH(QString, symbol);
        QFETCH(bool, after);
        QFETCH(QString, text);
        const CurrencyFormat format{symbol,
                                    after ? CurrencyFormat::Place::after : CurrencyFormat::Place::before};
        QCOMPARE(MoneyText::of(Money::fromDouble(amount), format), text);
        // A screen writes the same once that form is the saved one.
        CurrencyFormat::setSaved(format);
        QCOMPARE(MoneyText::shown(amount), text);
    }

    // The settings' words as saved (or nothing saved) reach every amount shown on screens.
    void showsTheSavedCurrency_data() {
        QTest::addColumn<bool>("saved");
        // An empty optional stands for a word that was not saved, which is not the same as a saved
        // empty word.
        QTest::addColumn<std::optional<QString>>("currency");
        QTest::addColumn<std::optional<QString>>("position");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("prefix");
        const std::optional<QString> none;
        // 150.50 without decimals is an exact half, so it becomes 151 and shows that the shorter
        // form rounds and does not cut.
        QTest::newRow("nothing saved") << false << none << none << "Rs 150.50"
                                       << "Rs 151"
                                       << "Rs ";
        QTest::newRow("a row without currency") << true << none << none << "Rs 150.50"
                                                << "Rs 151"
                                                << "Rs ";
        QTest::newRow("before") << true << std::optional<QString>("PKR")
                                << std::optional<QString>("Before Amount") << "PKR 150.50"
                                << "PKR 151"
                                << "PKR ";
        // fieldPrefix gives "USD " in front even where amounts carry the symbol behind them.
        QTest::newRow("after") << true << std::optional<QString>("USD")
                               << std::optional<QString>("After Amount") << "150.50 USD"
                               << "151 USD"
                               << "USD ";
        // The position word is compared without regard to capitals.
        QTest::newRow("after in other capitals")
            << true << std::optional<QString>("SAR") << std::optional<QString>("AFTER amount") << "150.50 SAR"
            << "151 SAR"
            << "SAR ";
        QTest::newRow("a symbol of its own")
            << true << std::optional<QString>(QStringLiteral("₨")) << std::optional<QString>()
            << QStringLiteral("₨ 150.50") << QStringLiteral("₨ 151") << QStringLiteral("₨ ");
        // A word that is not recognised falls back to the same place as a missing one, shown by
        // the row above.
        QTest::newRow("an unknown position is before")
            << true << std::optional<QString>("$") << std::optional<QString>("Sideways") << "$ 150.50"
            << "$ 151"
            << "$ ";
    }

    void showsTheSavedCurrency() {
        QFETCH(bool, saved);
        QFETCH(std::optional<QString>, currency);
        QFETCH(std::optional<QString>, position);
        QFETCH(QString, shown);
        QFETCH(QString, whole);
        QFETCH(QString, prefix);
        // Another shop's form first, so that a form that is not taken up shows.
        CurrencyFormat::setSaved(CurrencyFormat{QStringLiteral("EUR"), CurrencyFormat::Place::after});
        if (saved) {
            CurrencyFormat::setSaved(CurrencyFormat::fromWords(currency, position));
        } else {
            // The default has to be set explicitly here, because the EUR form saved just before
            // would otherwise still apply.
            CurrencyFormat::setSaved(CurrencyFormat());
        }
        const Money amount = Money::fromMinorUnits(15050);
        QCOMPARE(MoneyText::shown(amount), shown);
        QCOMPARE(MoneyText::shown(amount, 0), whole);
        // shownAround puts the symbol around text that is already written and leaves the digits
        // alone: "150.5" stays at one decimal. QString(shown) makes a copy because replace changes
        // its object in place.
        QCOMPARE(MoneyText::shownAround(QStringLiteral("150.5")), QString(shown).replace("150.50", "150.5"));
        QCOMPARE(MoneyText::fieldPrefix(), prefix);
    }
};

// Unlike QTEST_GUILESS_MAIN, this creates a GUI application object when the Qt GUI module is
// enabled, so a machine without a display may need the offscreen platform.
QTEST_MAIN(MoneyTextTest)
#include "money_text_test.moc"

/*
 * Runs the validator through Qt Test data tables: a slot whose name ends in _data fills columns
 * and rows, and the slot of the same name without the ending runs once per row and reads them with
 * QFETCH. Two tables expect yes or no; the third expects a message, where empty text means the
 * identifier is accepted. The class holds no fields, so no row depends on another.
 */
#include "core/values/input_validator.h"

#include <QtTest>

// The identifier a sub-user signs in with: an e-mail address or a username, tested as typed.
class InputValidatorTest : public QObject {
    Q_OBJECT

private slots:
    void usernames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // These four rows pin both edges of the length rule: 2 fails and 3 passes, 30 passes and
        // 31 fails, so a bound moved by one breaks a row.
        QTest::newRow("two characters") << "ab" << false;
        QTest::newRow("three characters") << "abc" << true;
        QTest::newRow("thirty characters") << QString(30, QLatin1Char('a')) << true;
        QTest::newRow("thirty-one characters") << QString(31, QLatin1Char('a')) << false;
        QTest::newRow("blank") << "" << false;
        QTest::newRow("a blank inside") << "sana khan" << false;
        QTest::newRow("a dot") << "sana.khan" << false;
        QTest::newRow("a hyphen") << "sana-khan" << false;
        QTest::newRow("letters, digits and underscores in any case") << "Sana_Khan_07" << true;
        // é counts as a letter in Unicode, so a check built on a Unicode letter class would
        // wrongly let it through.
        QTest::newRow("a letter of another script") << QStringLiteral("sanaé") << false;
        // In many regular expressions $ also matches just before a final line break; this row
        // needs a match that reaches the true end of the text.
        QTest::newRow("a line break at the end") << "sana\n" << false;
    }

    void usernames() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(InputValidator::isValidUsername(text), valid);
    }

    void emails_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ending of one letter") << "sana@shop.p" << false;
        QTest::newRow("ending of two letters") << "sana@shop.pk" << true;
        QTest::newRow("ending of four letters") << "sana@shop.info" << true;
        QTest::newRow("ending of five letters") << "sana@shop.store" << false;
        QTest::newRow("capitals") << "Sana.Khan@Shop.PK" << true;
        QTest::newRow("dots and hyphens before the @") << "sana.k-1@mail.shop.pk" << true;
        QTest::newRow("blank") << "" << false;
        QTest::newRow("a blank inside") << "sana khan@shop.pk" << false;
        QTest::newRow("no @") << "sana.shop.pk" << false;
        QTest::newRow("no dot after the @") << "sana@shop" << false;
        QTest::newRow("a line break at the end") << "sana@shop.pk\n" << false;
    }

    void emails() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(InputValidator::isEmail(text), valid);
    }

    void identifiers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "This field is required";
        QTest::newRow("an e-mail") << "sana@shop.pk"
                                   << "";
        QTest::newRow("a username") << "sana_k"
                                    << "";
        QTest::newRow("a leading blank") << " sana_k"
                                         << "Invalid username (3-30 chars, no spaces)";
        // Nothing is trimmed: with its trailing blank the text is no e-mail, so it is judged as a
        // username and gets that message.
        QTest::newRow("a trailing blank") << "sana@shop.pk "
                                          << "Invalid username (3-30 chars, no spaces)";
        QTest::newRow("only blanks") << "   "
                                     << "Invalid username (3-30 chars, no spaces)";
        QTest::newRow("too short") << "sk"
                                   << "Invalid username (3-30 chars, no spaces)";
    }

    void identifiers() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // An accepted identifier may come back without a message; value_or turns that into empty
        // text, so one comparison serves accepted and refused rows.
        QCOMPARE(InputValidator::validateIdentifier(text).value_or(QString()), message);
    }
};

QTEST_GUILESS_MAIN(InputValidatorTest)
#include "input_validator_test.moc"

/*
 * Checks how EnterHint::of turns a field label into a hint in the current language. Each row sets
 * the language first, and cleanup returns it to English.
 */
#include "core/localization/app_language.h"
#include "core/localization/enter_hint.h"

#include <QtTest>

// A field's hint made from its label reads as one sentence of the window's language.
class EnterHintTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Lang::setCurrent(AppLanguage::en); }

    void hints_data() {
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("hint");
        // The expected Urdu is built from the table itself, so rewording a translation does not
        // break these rows.
        const QHash<QString, QString>& urdu = Lang::urduTable();
        QTest::newRow("English") << false << "First Name"
                                 << "Enter first name";
        // The label goes to lower case inside the sentence, and the required mark stays at the
        // end.
        QTest::newRow("English, required") << false << "Product Name *"
                                           << "Enter product name *";
        // A complete entry for the hint is preferred to one put together from "Enter %1".
        QTest::newRow("Urdu, the whole hint in the table")
            << true << "First Name" << urdu.value("Enter first name");
        QTest::newRow("Urdu, made from the label")
            << true << "Quantity Alert" << urdu.value("Enter %1").arg(urdu.value("Quantity Alert"));
        // The mark is taken off before the lookup, as the label is found without it, and added
        // again after the sentence.
        QTest::newRow("Urdu, required, the mark at the end")
            << true << "Product Name *" << urdu.value("Enter %1").arg(urdu.value("Product Name")) + " *";
        // A label without a translation is put into the Urdu sentence as it stands.
        QTest::newRow("Urdu, a label the table lacks")
            << true << "IFSC" << urdu.value("Enter %1").arg("IFSC");
    }

    void hints() {
        QFETCH(bool, urdu);
        QFETCH(QString, label);
        QFETCH(QString, hint);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        QCOMPARE(EnterHint::of(label), hint);
    }
};

QTEST_MAIN(EnterHintTest)
#include "enter_hint_test.moc"

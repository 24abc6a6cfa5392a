/*
 * Checks the Urdu translation table, the lookup through it, the language codes, and the font and
 * locale that go with a language. The current language is global state: tests set it through
 * Lang::setCurrent, and cleanup returns it to English. AppFont::apply changes the application's
 * font and default locale as well, and the font test puts those back itself by applying English at
 * its end.
 */
#include "core/localization/app_font.h"
#include "core/localization/app_language.h"
#include "core/localization/sample_texts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QtTest>

class AppLanguageTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and data row, failed ones included, so a row
    // cannot pass its language on to the next.
    void cleanup() { Lang::setCurrent(AppLanguage::en); }

    void tableHoldsEveryPairWithUrduText() {
        // The table is checked pair by pair, so a faulty translation is reported with its English
        // key.
        const QHash<QString, QString>& table = Lang::urduTable();
        // The 969 pairs of the interface, and the texts added since.
        QVERIFY(table.size() >= 969);
        // One letter from the Arabic block is enough, since a translation may keep Latin words.
        static const QRegularExpression arabicScript(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
        // A text filled in by the program keeps each of its places in Urdu, once.
        static const QRegularExpression place(QStringLiteral("%\\d"));
        // Collects the markers such as %1 and sorts them, because Urdu may need them in another
        // order: "%2 %1" matches "%1 %2". Repeats stay in the list, so a marker used twice on one
        // side only is a mismatch.
        const auto placesOf = [](const QString& text) {
            QStringList places;
            for (auto match = place.globalMatch(text); match.hasNext();) {
                places << match.next().captured();
            }
            places.sort();
            return places;
        };
        for (auto it = table.begin(); it != table.end(); ++it) {
            QVERIFY2(arabicScript.match(it.value()).hasMatch(), qPrintable(it.key()));
            QVERIFY2(placesOf(it.value()) == placesOf(it.key()), qPrintable(it.key()));
            // Screens join these texts with others, so the blanks at the ends must survive.
            QCOMPARE(it.value().endsWith(QLatin1Char(' ')), it.key().endsWith(QLatin1Char(' ')));
            QCOMPARE(it.value().count(QLatin1Char('\n')), it.key().count(QLatin1Char('\n')));
        }
        // Each English text once (one pair a line): of two pairs with one key only the last counts, and
        // the first is a translation nobody sees.
        QFile file(QStringLiteral(":/core/translations_ur.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Matches a line that opens with two blanks and a quote, which relies on the layout of the
        // JSON file; the multiline option lets ^ match at each line. Two lines with the same key
        // make one table entry, so the count would then exceed the table size by one.
        static const QRegularExpression pairLine(QStringLiteral("^  \""), QRegularExpression::MultilineOption);
        QCOMPARE(QString::fromUtf8(file.readAll()).count(pairLine), table.size());
    }

    void translate_data() {
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("english keeps a key") << false << "Dashboard"
                                             << "Dashboard";
        // Text without an entry, such as a product name, passes through unchanged in both
        // languages.
        QTest::newRow("english keeps other text") << false << "Rice 5kg"
                                                  << "Rice 5kg";
        QTest::newRow("urdu key") << true << "Dashboard"
                                  << "ڈیش بورڈ";
        // The closing blank belongs to the key and comes back in the translation, ready for the
        // text that follows it.
        QTest::newRow("urdu key with trailing blank") << true << "Already have an account? "
                                                      << "پہلے سے اکاؤنٹ ہے؟ ";
        QTest::newRow("urdu key keeping latin") << true << "Choose the app language (English / اردو)."
                                                << "ایپ کی زبان منتخب کریں (English / اردو)۔";
        QTest::newRow("urdu two-line key")
            << true
            << "You don't have permission to access Settings.\nPlease contact your "
               "administrator."
            << "آپ کو ترتیبات تک رسائی کی اجازت نہیں ہے۔\nبراہِ کرم اپنے ایڈمنسٹریٹر سے "
               "رابطہ کریں۔";
        QTest::newRow("urdu product name") << true << "Rice 5kg"
                                           << "Rice 5kg";
        QTest::newRow("urdu number") << true << "1250.00"
                                     << "1250.00";
        // The lookup is exact: nothing is trimmed and no case is folded, so this row and the next
        // come back as they are.
        QTest::newRow("urdu key with an extra blank") << true << "Add "
                                                      << "Add ";
        QTest::newRow("urdu key in other case") << true << "dashboard"
                                                << "dashboard";
        QTest::newRow("urdu empty") << true << ""
                                    << "";
    }

    void translate() {
        QFETCH(bool, urdu);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        QCOMPARE(Lang::translate(text), expected);
    }

    void sampleTextsAreKeys() {
        Lang::setCurrent(AppLanguage::ur);
        for (const char* sample :
             {SampleTexts::accountTitleHint, SampleTexts::holdLabelHint, SampleTexts::otpSentNotice}) {
            // A sample that is not word for word a key would stay English in an Urdu window.
            QVERIFY2(Lang::urduTable().contains(QString::fromUtf8(sample)), sample);
        }
        // The key contains quotation marks of its own, and the quoted word stays in Latin letters
        // in the translation.
        QCOMPARE(Lang::translate(QStringLiteral("Choose a report and date range, then tap \"Generate\".")),
                 QStringLiteral("رپورٹ اور تاریخ کی حد منتخب کریں، پھر \"Generate\" پر ٹیپ کریں۔"));
    }

    void codes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("urdu");
        QTest::newRow("ur") << "ur" << true;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("nothing") << "" << false;
        // Only the exact code "ur" selects Urdu; capitals, an unknown language and an empty code
        // all fall back to English.
        QTest::newRow("capitals") << "UR" << false;
        QTest::newRow("other language") << "fr" << false;
    }

    void codes() {
        QFETCH(QString, code);
        QFETCH(bool, urdu);
        const AppLanguage language = Lang::fromCode(code);
        QCOMPARE(language, urdu ? AppLanguage::ur : AppLanguage::en);
        // Writing the code back gives the language chosen, not the text read: "fr" becomes "en".
        QCOMPARE(Lang::code(language), urdu ? QStringLiteral("ur") : QStringLiteral("en"));
    }

    void urduFontIsInstalledAndLayoutStaysLeftToRight() {
        const QStringList installed = QFontDatabase::families();
        bool anyUrduFace = false;
        // One installed family out of the list is enough, as the fonts present differ between
        // machines.
        for (const QString& family : AppFont::urduFamilies()) {
            anyUrduFace = anyUrduFace || installed.contains(family);
        }
        QVERIFY2(anyUrduFace, "no Urdu-capable font installed");

        const QFont base(QStringLiteral("DejaVu Sans"));
        // English gets the base family alone, with no Urdu fallback behind it.
        QCOMPARE(AppFont::fontFor(AppLanguage::en, base).families(), QStringList{base.family()});
        const QStringList urduFamilies = AppFont::fontFor(AppLanguage::ur, base).families();
        // Qt tries the families in order, so with the base first, Latin letters and digits keep
        // their look and the Urdu families supply the glyphs it lacks.
        QCOMPARE(urduFamilies.first(), base.family());
        QVERIFY(urduFamilies.contains(QStringLiteral("Noto Naskh Arabic")));

        AppFont::apply(AppLanguage::ur);
        // The layout is not mirrored for Urdu, although the script runs from right to left.
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        // A QLocale built without arguments is the application's default, so this shows that apply
        // has set it.
        QCOMPARE(QLocale().language(), QLocale::Urdu);
        QVERIFY(QGuiApplication::font().families().contains(QStringLiteral("Noto Naskh Arabic")));
        // Going back must undo the font and the locale, which cleanup does not touch.
        AppFont::apply(AppLanguage::en);
        QCOMPARE(QLocale().language(), QLocale::English);
        QVERIFY(!QGuiApplication::font().families().contains(QStringLiteral("Noto Naskh Arabic")));
    }
};

// The font calls need a GUI application, which the guiless main would not create.
QTEST_MAIN(AppLanguageTest)
#include "app_language_test.moc"

/*
 * Checks how LocaleProvider loads, applies and saves the interface language. A choice passes from
 * the provider to the process-wide Lang and to Preferences, and the changed signal tells of it;
 * load() takes the way back from the saved value. As Lang and Preferences outlive a single
 * provider, init() puts both back before each test and each data row.
 */
#include "core/localization/app_language.h"
#include "core/shell/preferences.h"
#include "providers/locale_provider.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>

class LocaleProviderTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Preferences::instance().remove(QString::fromLatin1(LocaleProvider::preferenceKey));
        Lang::setCurrent(AppLanguage::en);
    }

    void startsInEnglish() {
        LocaleProvider provider;
        QCOMPARE(provider.language(), AppLanguage::en);
        QCOMPARE(provider.locale().language(), QLocale::English);
    }

    void loadReadsTheSavedChoice_data() {
        QTest::addColumn<QVariant>("saved");
        QTest::addColumn<bool>("urdu");
        // An invalid QVariant stands for a key that is not stored at all; the test then skips the
        // write.
        QTest::newRow("nothing saved") << QVariant() << false;
        QTest::newRow("ur") << QVariant(QStringLiteral("ur")) << true;
        QTest::newRow("en") << QVariant(QStringLiteral("en")) << false;
        QTest::newRow("unknown") << QVariant(QStringLiteral("de")) << false;
        // The saved code is matched exactly: "UR" counts as unknown and gives English, just as
        // "de" does.
        QTest::newRow("capitals") << QVariant(QStringLiteral("UR")) << false;
    }

    void loadReadsTheSavedChoice() {
        QFETCH(QVariant, saved);
        QFETCH(bool, urdu);
        if (saved.isValid()) {
            Preferences::instance().setValue(QString::fromLatin1(LocaleProvider::preferenceKey), saved);
        }
        Lang::setCurrent(urdu ? AppLanguage::en : AppLanguage::ur); // the load must set it either way
        LocaleProvider provider;
        QSignalSpy changed(&provider, &LocaleProvider::changed);
        provider.load();
        // One signal is due even when nothing usable was saved: for "de", Lang goes from Urdu back
        // to English.
        QCOMPARE(changed.count(), 1);
        const AppLanguage expected = urdu ? AppLanguage::ur : AppLanguage::en;
        QCOMPARE(provider.language(), expected);
        QCOMPARE(Lang::current(), expected);
        QCOMPARE(provider.locale().language(), urdu ? QLocale::Urdu : QLocale::English);
    }

    void choosingALanguageSavesItAndNotifies() {
        LocaleProvider provider;
        QSignalSpy changed(&provider, &LocaleProvider::changed);
        provider.setLanguage(AppLanguage::ur);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Lang::current(), AppLanguage::ur);
        // The English text is itself the lookup key, so in English it comes back unchanged, as
        // checked further down.
        QCOMPARE(Lang::translate(QStringLiteral("Logout")), QStringLiteral("لاگ آؤٹ"));
        // The key is spelled out here, while init() removes it through the constant; changing the
        // constant would make this check fail, as it would lose choices already saved.
        QCOMPARE(Preferences::instance().string(QStringLiteral("app_language")), QStringLiteral("ur"));

        // The choice survives a restart.
        LocaleProvider next;
        // A second provider has only the saved preference to learn the choice from, since it was
        // never told of it.
        next.load();
        QCOMPARE(next.language(), AppLanguage::ur);

        provider.setLanguage(AppLanguage::en);
        QCOMPARE(changed.count(), 2);
        // Going back to English stores "en" rather than removing the key.
        QCOMPARE(Preferences::instance().string(QStringLiteral("app_language")), QStringLiteral("en"));
        QCOMPARE(Lang::translate(QStringLiteral("Logout")), QStringLiteral("Logout"));
    }

    void choosingTheCurrentLanguageWritesNothing() {
        LocaleProvider provider;
        QSignalSpy changed(&provider, &LocaleProvider::changed);
        // English is already current after init(), so the call must neither signal nor create the
        // key.
        provider.setLanguage(AppLanguage::en);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!Preferences::instance().contains(QStringLiteral("app_language")));
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocaleProviderTest)
#include "locale_provider_test.moc"

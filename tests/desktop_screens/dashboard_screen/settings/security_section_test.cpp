/*
 * Drives the PIN card of the settings page through its button, feeding scripted answers to the PIN
 * pad in place of a user. Each data row gives the stored PIN, the answers, and the dialog titles,
 * toast and stored PIN expected afterwards. The page is opened after the settings are stored, and
 * both tests go through runPinFlow, which returns the titles asked. A second test repeats wrong
 * answers until the card refuses to ask.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/security_section.h"
#include "support/log_capture.h"
#include "support/scripted_pin_pad.h"
#include "support/settings_page_case.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// The pad's answers: four digits, or "cancel".
QList<std::optional<QString>> padAnswers(const QStringList& script) {
    QList<std::optional<QString>> answers;
    for (const QString& entry : script) {
        // A null answer stands for a cancelled dialog, so {"5037", "cancel"} becomes the text 5037
        // followed by nullopt.
        answers << (entry == QLatin1String("cancel") ? std::nullopt : std::optional<QString>(entry));
    }
    return answers;
}
} // namespace

// The PIN card's flows with a scripted PIN pad: which dialogs are asked, what is shown and stored,
// and that no PIN reaches the log.
class SecuritySectionTest : public QObject, private SettingsPageCase {
    Q_OBJECT

    SecuritySection* section() const { return find<SecuritySection>(QStringLiteral("securitySection")); }

    // Presses the card's button with the pad scripted, and waits for the flow to end.
    QStringList runPinFlow(const QStringList& script) {
        ScriptedPinPad pad(padAnswers(script));
        // The spy is made before the click, so a flow that ends within the click itself is still
        // counted.
        QSignalSpy ended(section(), &SecuritySection::pinFlowEnded);
        click(QStringLiteral("changePinButton"));
        // Waits only when the signal has not come yet, since wait() looks for a further one and
        // would run the full 5 seconds. On a timeout the returned sentence matches no expected
        // title list, so the caller's comparison fails and prints it.
        if (ended.isEmpty() && !ended.wait(5000)) {
            return {QStringLiteral("the flow did not end")};
        }
        return pad.titles();
    }

private slots:
    void initTestCase() { installFakes(); }
    void init() {
        startCase();
        signInOwner(false);
        AppNotifier::reset();
    }
    void cleanup() { endCase(); }

    // Every script holds one answer per expected title. In "changed", 5037 answers the current
    // PIN, and 8264 both the new PIN and its confirmation. Rows that end in an error or a cancel
    // expect the PIN stored before.
    void pinFlows_data() {
        QTest::addColumn<QString>("storedPin");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("pinAfter");
        const QString enterCurrent = QStringLiteral("Enter current PIN");
        const QString confirm = QStringLiteral("Re-enter to confirm");
        QTest::newRow("first PIN") << QString() << QStringList{"7391", "7391"}
                                   << QStringList{"Set your POS PIN", confirm} << "PIN saved"
                                   << "7391";
        QTest::newRow("changed") << "5037" << QStringList{"5037", "8264", "8264"}
                                 << QStringList{enterCurrent, "Change POS PIN", confirm} << "PIN saved"
                                 << "8264";
        QTest::newRow("wrong current PIN")
            << "5037" << QStringList{"8264"} << QStringList{enterCurrent} << "Current PIN is incorrect."
            << "5037";
        QTest::newRow("the two new PINs differ")
            << "5037" << QStringList{"5037", "8264", "7391"}
            << QStringList{enterCurrent, "Change POS PIN", confirm} << "PINs did not match. Try again."
            << "5037";
        QTest::newRow("confirmation cancelled")
            << "5037" << QStringList{"5037", "8264", "cancel"}
            << QStringList{enterCurrent, "Change POS PIN", confirm} << QString() << "5037";
        QTest::newRow("first PIN cancelled") << QString() << QStringList{"cancel"}
                                             << QStringList{"Set your POS PIN"} << QString() << QString();
    }

    void pinFlows() {
        QFETCH(QString, storedPin);
        QFETCH(QStringList, script);
        QFETCH(QStringList, titles);
        QFETCH(QString, toast);
        QFETCH(QString, pinAfter);
        // With no stored PIN no settings row is written, so the flow has to start from a shop
        // without settings.
        if (!storedPin.isEmpty()) {
            Settings row;
            row.posPin = storedPin;
            storeSettings(row);
        }
        QVERIFY(openSettings());
        QCOMPARE(find<QAbstractButton>(QStringLiteral("changePinButton"))->text(),
                 storedPin.isEmpty() ? QStringLiteral("Set PIN") : QStringLiteral("Change PIN"));
        LogCapture log;
        QCOMPARE(runPinFlow(script), titles);
        expectToast(toast);
        const std::optional<Settings> stored = storedSettings();
        // A missing row and a row without a PIN both read as empty here, which is what the
        // cancelled first PIN expects.
        QCOMPARE(stored.value_or(Settings()).posPin.value_or(QString()), pinAfter);
        for (const QString& pin : script) {
            // The digit guards match a PIN only when it stands alone: "pin 5037" fails the test,
            // while 150372, a longer number such as an id or a time, does not.
            const QRegularExpression alone(QStringLiteral("(?<![0-9])%1(?![0-9])").arg(pin));
            for (const QString& line : log.lines()) {
                QVERIFY2(!alone.match(line).hasMatch(), qPrintable(line));
            }
        }
    }

    // A wrong current PIN counts towards the PIN lock's limit: after five, the card asks for none.
    void wrongCurrentPinsCountTowardsTheLocksLimit() {
        Settings row;
        row.posPin = QStringLiteral("5037");
        storeSettings(row);
        QVERIFY(openSettings());
        // Each wrong answer ends its flow after the first dialog, so five rounds make five counted
        // failures.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QCOMPARE(runPinFlow({QStringLiteral("8264")}), QStringList{QStringLiteral("Enter current PIN")});
        }
        AppNotifier::reset();
        // The right PIN is scripted this time, so the empty title list shows that the limit
        // stopped the flow before any dialog, not another wrong entry.
        QCOMPARE(runPinFlow({QStringLiteral("5037")}), QStringList());
        QTRY_VERIFY(lastToast().has_value());
        QCOMPARE(lastToast()->message, QStringLiteral("Too many wrong PINs. Try again in 30 s."));
        closeOpenDialogs();
    }
};

QTEST_MAIN(SecuritySectionTest)
#include "security_section_test.moc"

/*
 * Qt Test cases that open the settings page in a shell and compare three things: what its widgets
 * show, what the stored Settings row holds, and what the toasts and the sync state report. A page
 * test signs in, stores the row it starts from if it needs one, opens the page, then clicks or
 * types through widgets found by object name. A table of controls pairs each widget name with a
 * reader and a writer of its column, so one data-driven test covers the business, receipt and tax
 * cards. Slow or failing answers are set up before the click that meets them. The language, the
 * update hook and the finance switch outlive a page, so the tests or cleanup() put them back.
 */
#include "core/shell/app_config.h"
#include "core/shell/app_version.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/auth_screens/splash_screen.h"
#include "desktop_screens/dashboard_screen/settings/widgets/software_update_section.h"
#include "desktop_screens/dashboard_screen/settings/widgets/tax_section.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"
#include "providers/locale_provider.h"
#include "providers/sync/sync_manager.h"
#include "services/database/database_service.h"
#include "services/update_service.h"
#include "support/forced_failure.h"
#include "support/held_answer.h"
#include "support/scripted_pin_pad.h"
#include "support/settings_page_case.h"
#include "support/wizard_paints.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <optional>

namespace {
// The update check the page runs in place of the real one: it counts its calls and answers once the
// test releases it.
struct HeldUpdateCheck {
    // The check is a free function that receives only a widget, so the values steering it are
    // statics. They outlast a data row, which is why updateCheck() sets all three before it
    // installs the check.
    static inline int calls = 0;
    static inline bool released = false;
    static inline UpdateCheckResult answer = UpdateCheckResult::failed;
};

// A QCoro task runs at once up to its first suspension, so the count goes up inside the call
// itself and tells how many checks were started, not how many ended. The answer is read only after
// the release.
QCoro::Task<UpdateCheckResult> heldUpdateCheck(QWidget*) {
    ++HeldUpdateCheck::calls;
    while (!HeldUpdateCheck::released) {
        // The sleep hands control back to the event loop. A blocking wait would stop the thread on
        // which the test has to set released, and neither would get any further.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    co_return HeldUpdateCheck::answer;
}

// One control of a settings card: the field it stands for, read from a stored row as the control
// writes it (nothing when the field is unset), and written into a row.
struct CardControl {
    // The object name of the button that saves this control's card. The test also compares it with
    // "saveBusinessButton" to learn whether the card's required fields must be filled first.
    QString saveButton;
    std::function<std::optional<QString>(const Settings&)> read;
    std::function<void(Settings&, const QString&)> write;
    // A value to store that differs from what the control shows for an unset field.
    QString other;
    // A text field, which may also be stored empty.
    bool text = false;
};

// Keeps three states apart: an unset column stays empty, while a stored false becomes "off". The
// words are those shownBy() gives for a toggle, so both sides can be compared as text.
std::optional<QString> flagOf(const std::optional<bool>& flag) {
    if (!flag) {
        return std::nullopt;
    }
    return *flag ? QStringLiteral("on") : QStringLiteral("off");
}

// The member pointer lets one function serve each text column, and the lambdas capture it by
// value, so they stay valid after the call. Writing an empty string still sets the optional, so a
// column stored empty differs from one that is unset.
CardControl word(std::optional<QString> Settings::*field, const char* saveButton, const char* other,
                 bool text) {
    return CardControl{QString::fromLatin1(saveButton), [field](const Settings& row) { return row.*field; },
                       [field](Settings& row, const QString& value) { row.*field = value; },
                       QString::fromUtf8(other), text};
}

// The writer turns "on" into true and any other word into false, so it cannot put a column back to
// unset. Flags are not text fields and so get no "stored empty" row.
CardControl flag(std::optional<bool> Settings::*field, const char* saveButton, const char* other) {
    return CardControl{
        QString::fromLatin1(saveButton), [field](const Settings& row) { return flagOf(row.*field); },
        [field](Settings& row, const QString& value) { row.*field = value == QLatin1String("on"); },
        QString::fromLatin1(other), false};
}

// Every control of the business, receipt and tax cards, by its widget's name.
const QHash<QString, CardControl>& cardControls() {
    // The keys are the object names find() looks the widgets up by. A QHash has no fixed order, so
    // the test rows made from it may come in any order; nothing may depend on one control's row
    // running before another's.
    const char* business = "saveBusinessButton";
    const char* receipt = "saveReceiptButton";
    const char* tax = "saveTaxButton";
    // Built at the first call and then shared. The loop over the table calls cardControls()
    // separately for begin() and end(), which is valid only because both calls return the same
    // container.
    static const QHash<QString, CardControl> controls{
        {QStringLiteral("companyNameField"), word(&Settings::companyName, business, "Bazaar", true)},
        {QStringLiteral("taglineField"), word(&Settings::tagline, business, "Fresh daily", true)},
        {QStringLiteral("phoneField"), word(&Settings::phone, business, "0300-7654321", true)},
        {QStringLiteral("whatsappField"), word(&Settings::whatsapp, business, "0300-1111111", true)},
        {QStringLiteral("emailField"), word(&Settings::email, business, "shop@example.test", true)},
        {QStringLiteral("websiteField"), word(&Settings::website, business, "shop.example.test", true)},
        {QStringLiteral("addressField"), word(&Settings::address, business, "7 Canal Road", true)},
        {QStringLiteral("ntnField"), word(&Settings::ntn, business, "1234567-8", true)},
        {QStringLiteral("printerTypeBox"), word(&Settings::printerType, receipt, "58mm Thermal", false)},
        {QStringLiteral("showLogoRowSwitch"), flag(&Settings::showLogo, receipt, "off")},
        {QStringLiteral("showAddressRowSwitch"), flag(&Settings::showAddress, receipt, "off")},
        {QStringLiteral("showPhoneRowSwitch"), flag(&Settings::showPhone, receipt, "off")},
        {QStringLiteral("showTaxBreakdownRowSwitch"), flag(&Settings::showTaxBreakdown, receipt, "off")},
        {QStringLiteral("footerField"), word(&Settings::footerMessage, receipt, "Come again!", true)},
        {QStringLiteral("currencyBox"), word(&Settings::currency, tax, "USD", false)},
        {QStringLiteral("currencyPositionBox"),
         word(&Settings::currencyPosition, tax, "After Amount", false)},
        {QStringLiteral("taxPercentField"),
         CardControl{QString::fromLatin1(tax),
                     [](const Settings& row) -> std::optional<QString> {
                         // The percentage is the one column here held as a number. An unset one
                         // has to stay empty, since reading it as 0 would look like a stored tax
                         // of zero.
                         if (!row.taxPercent) {
                             return std::nullopt;
                         }
                         // The tax card's own formatter is used, so that the stored number is
                         // compared in the card's form: "12.5" is written as the number 12.5 and
                         // read back through percentText(). The entry is not marked as text
                         // because an empty string would be parsed to 0 and not kept as empty.
                         return TaxSection::percentText(*row.taxPercent);
                     },
                     [](Settings& row, const QString& value) { row.taxPercent = value.toDouble(); },
                     QStringLiteral("12.5"), false}},
        {QStringLiteral("enableTaxRowSwitch"), flag(&Settings::enableTax, tax, "on")},
        {QStringLiteral("roundingBox"), word(&Settings::rounding, tax, "Round to nearest 5", false)},
    };
    return controls;
}

// What a control shows, in the words CardControl reads a row with.
QString shownBy(QWidget* control) {
    // The kind of widget decides how its value is read. A null pointer fails each cast as well, so
    // a missing widget ends at the last return, whose text matches no value in the table, and the
    // comparison fails instead of crashing.
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        return box->currentText();
    }
    if (auto* toggle = qobject_cast<ToggleSwitch*>(control)) {
        return toggle->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    }
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        return line->text();
    }
    if (auto* lines = qobject_cast<QPlainTextEdit*>(control)) {
        return lines->toPlainText();
    }
    return QStringLiteral("(not a control)");
}

// The last return serves the "security" section, whose save is a change of PIN and has a message
// of a different form. An unknown section name would get that text too.
const char* savedToastOf(const QString& section) {
    if (section == QLatin1String("business")) {
        return "Business settings saved";
    }
    if (section == QLatin1String("receipt")) {
        return "Receipt settings saved";
    }
    if (section == QLatin1String("tax")) {
        return "Tax settings saved";
    }
    return "PIN saved";
}
} // namespace

// The settings page as a whole: its faces, the first-setup footer, the outcome of each card's save,
// the sync state, the rights, the update check and the language.
class SettingsScreenTest : public QObject, private SettingsPageCase {
    Q_OBJECT

    BusyButton* completeButton() const { return find<BusyButton>(QStringLiteral("completeSetupButton")); }
    // isVisibleTo() asks whether the menu would show if the screen did, so the result depends on
    // what is hidden inside the page and not on the window being on show.
    bool sideMenuShown() const { return screen()->page()->sideMenu()->isVisibleTo(screen()); }

private slots:
    // Qt Test runs this once before the first case, while init() and cleanup() run around each
    // data row, so each row of a test starts a case of its own.
    void initTestCase() { installFakes(); }
    void init() { startCase(); }
    void cleanup() {
        // A failed QVERIFY leaves the test function early, but cleanup() still runs. The update
        // hook and the key are therefore taken back here and not at the end of updateCheck(), or a
        // failure there would carry into the next case.
        UpdateService::setManualCheck({});
        AppConfig::instance().setUpdatePublicKey(QString());
        endCase();
    }

    void theLoadingPageIsThePageFilled_data() {
        QTest::addColumn<bool>("setUp");
        QTest::addColumn<SettingsScreen::Face>("face");
        // This row stores no settings, so the page ends as the wizard; the other stores a complete
        // row first and ends as the full page.
        QTest::newRow("first setup") << false << SettingsScreen::Face::wizard;
        QTest::newRow("set up") << true << SettingsScreen::Face::full;
    }

    // Until the settings are read the page shows its heading over a spinner; once they are in, its
    // cards take the spinner's place on the same page, and the spinner is gone.
    void theLoadingPageIsThePageFilled() {
        QFETCH(bool, setUp);
        QFETCH(SettingsScreen::Face, face);
        signInOwner(false);
        if (setUp) {
            storeSettings(completeSettings(), false);
        }
        // The page is opened without waiting, and the checks up to the spy run before the event
        // loop turns again. Waiting here would let the settings arrive and the loading face would
        // be missed.
        auto* opening = qobject_cast<SettingsScreen*>(shell->openWithoutWaiting(AppRoutes::settings));
        QVERIFY(opening);
        QCOMPARE(opening->face(), SettingsScreen::Face::loading);
        // The pointer is kept so that the end of the test can tell a page that was filled from one
        // that was replaced by another with the same heading.
        ManagementPage* page = opening->page();
        auto* heading = page->findChild<QLabel*>(QStringLiteral("managementHeading"));
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("Settings"));
        QVERIFY(opening->findChild<QWidget*>(QStringLiteral("settingsLoading")));
        // QSignalSpy::wait() reports only a signal that comes after the wait has begun, so nothing
        // between the spy and the wait may turn the event loop.
        QSignalSpy opened(opening, &SettingsScreen::opened);
        QVERIFY(opened.wait(10000));
        QCOMPARE(opening->face(), face);
        QCOMPARE(opening->page(), page);
        // findChild() also finds hidden widgets, so this asks for the spinner to be gone from the
        // page and not merely out of sight.
        QVERIFY(!opening->findChild<QWidget*>(QStringLiteral("settingsLoading")));
        QVERIFY(opening->findChild<QWidget*>(QStringLiteral("businessSection")));
    }

    void theWizardComesWhole_data() {
        QTest::addColumn<bool>("languageChanged");
        QTest::newRow("a new shop's first page") << false;
        QTest::newRow("made again in another language") << true;
    }

    // A new shop's first page is never painted with some of its cards: the spinner stays until the
    // note, the four cards and the footer are shown together, from the first paint on. So when the
    // wizard is made again in another language.
    void theWizardComesWhole() {
        QFETCH(bool, languageChanged);
        signInOwner(false);
        // The guard puts English back on each way out, including the early return of a failed
        // check, so that later cases comparing English texts are not upset.
        const auto inEnglishAfter =
            qScopeGuard([this] { shell->providers().locale().setLanguage(AppLanguage::en); });
        // The recorder needs a screen to watch, and the two branches get theirs at different
        // moments, so it is constructed inside them, before the paints that matter can happen.
        std::optional<test_support::WizardPaints> paints;
        if (languageChanged) {
            QVERIFY(openSettings());
            paints.emplace(screen());
            // Changing the language makes a new page object, so a changed pointer shows that the
            // wizard was made again. The old pointer is only compared and not followed.
            const ManagementPage* inEnglish = screen()->page();
            shell->providers().locale().setLanguage(AppLanguage::ur);
            QTRY_VERIFY(screen()->page() != inEnglish);
        } else {
            auto* opening = qobject_cast<SettingsScreen*>(shell->openWithoutWaiting(AppRoutes::settings));
            QVERIFY(opening);
            // The recorder is attached in the turn that opened the page, before the event loop can
            // deliver a paint; a later start could miss a first paint with cards lacking.
            paints.emplace(opening);
            QSignalSpy opened(opening, &SettingsScreen::opened);
            QVERIFY(opened.wait(10000));
            // In the turn that made the last card: the page it shows is whole.
            for (const char* name : {"businessSection", "receiptSection", "taxSection", "securitySection",
                                     "setupFooter", "dependencyNote"}) {
                // isVisible() is stricter than isVisibleTo(): the part, its parents and the window
                // must all be shown. The name is passed on so that a failure tells which part was
                // lacking.
                const QWidget* part = find(QString::fromLatin1(name));
                QVERIFY2(part != nullptr && part->isVisible(), name);
            }
            QVERIFY(!find(QStringLiteral("settingsLoading")));
        }
        // A paint of the finished wizard is awaited first. Without it an empty list of partial
        // paints could simply mean that nothing had been painted yet.
        QTRY_VERIFY(paints->wizardPaintedOn(screen()->page()));
        QVERIFY2(paints->partial().isEmpty(), qPrintable(paints->partial()));
        QCOMPARE(screen()->face(), SettingsScreen::Face::wizard);
        // The expected heading is translated in the current language, so the same check serves the
        // English row and the Urdu one.
        QCOMPARE(find<QLabel>(QStringLiteral("managementHeading"))->text(),
                 Lang::translate(QStringLiteral("Settings")));
    }

    void footerNamesWhatIsMissing_data() {
        QTest::addColumn<bool>("businessTyped");
        QTest::addColumn<bool>("pinStored");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        // The rows are the four combinations of typed business fields and a stored PIN. No hint
        // asks for a printer type, because the receipt card shows one from the start.
        QTest::newRow("nothing yet") << false << false
                                     << "Fill Company Name, Phone & Address and set a POS PIN to finish."
                                     << false;
        QTest::newRow("no PIN") << true << false << "Set a POS PIN to finish." << false;
        QTest::newRow("only the PIN")
            << false << true << "Fill Company Name, Phone & Address to finish." << false;
        QTest::newRow("all five") << true << true
                                  << "All required info is filled — click Save to finish setup." << true;
    }

    // The footer names the required fields still missing from what the page shows; the printer type
    // is the receipt card's "80mm Thermal", which the first-setup save stores.
    void footerNamesWhatIsMissing() {
        QFETCH(bool, businessTyped);
        QFETCH(bool, pinStored);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        signInOwner(false);
        if (pinStored) {
            // Only the PIN is set, so the row exists but the business fields are still missing,
            // and the page must open as the wizard all the same.
            Settings pin;
            pin.posPin = QStringLiteral("1234");
            storeSettings(pin, false);
        }
        QVERIFY(openSettings());
        QCOMPARE(screen()->face(), SettingsScreen::Face::wizard);
        QVERIFY(!sideMenuShown());
        QVERIFY(find(QStringLiteral("dependencyNote")));
        // The fields are typed and not saved: the hint has to change from what the page shows,
        // with no row written.
        if (businessTyped) {
            typeRequiredBusiness();
        }
        auto* label = find<QLabel>(QStringLiteral("setupFooterHint"));
        QCOMPARE(label->text(), hint);
        // The hint's state is also told by its colour, so the style sheet is searched for the
        // theme's colour name: success when the button is enabled, warning otherwise.
        QVERIFY(
            label->styleSheet().contains(enabled ? AppTheme::success().name() : AppTheme::warning().name()));
        QCOMPARE(completeButton()->isEnabled(), enabled);
    }

    // The orange note lists the options the saved settings still lock, and each line goes once what
    // it asks for is saved; a phone typed but not saved leaves its line. The footer then names only the
    // POS PIN, and in Urdu too.
    void hintsFollowTheSavedSettings() {
        signInOwner(false);
        QVERIFY(openSettings());
        // Gives an empty string both when the note does not exist and when it is hidden, so one
        // comparison covers either way of leaving the page. The label is looked up on each call
        // because a save may rebuild it.
        const auto note = [this] {
            auto* text = find<QLabel>(QStringLiteral("dependencyNoteText"));
            return text && find(QStringLiteral("dependencyNote"))->isVisibleTo(screen()) ? text->text()
                                                                                         : QString();
        };
        const QString printer = QStringLiteral("• Printer → Select printer type first");
        const QString logo = QStringLiteral("• Logo → Upload in Business Settings");
        const QString contact = QStringLiteral("• Phone & Address → Add in Business Settings");
        const QString tax =
            QStringLiteral("• Tax Breakdown → Configure Tax Settings (currency, tax %, enable tax)");
        // The order of the lines is part of the check: the whole text is compared, so printer,
        // logo, contact and tax must come in this order.
        const QString allFour = QStringList{printer, logo, contact, tax}.join(QLatin1Char('\n'));
        QCOMPARE(note(), QStringLiteral("Some options are disabled because required data is missing.\n\n") +
                             allFour +
                             QStringLiteral("\n\nThese options will automatically unlock once configured."));
        typeRequiredBusiness();
        QVERIFY(note().contains(contact));

        // Saving the business card may remove only the contact line. The other three are checked
        // afterwards, so a note that vanished as a whole would fail.
        click(QStringLiteral("saveBusinessButton"));
        QTRY_VERIFY(!note().contains(contact));
        QVERIFY(note().contains(printer) && note().contains(logo) && note().contains(tax));
        QTRY_VERIFY(find(QStringLiteral("saveReceiptButton")));
        // Nothing is changed in the card before this click. Saving the printer type it already
        // shows is enough to unlock the printer line.
        click(QStringLiteral("saveReceiptButton"));
        QTRY_VERIFY(!note().contains(printer));
        type(QStringLiteral("taxPercentField"), QStringLiteral("5"));
        click(QStringLiteral("enableTaxRowSwitch"));
        // The percentage and the switch are set on the page but not stored yet, so the tax line
        // has to stay until the card is saved.
        QVERIFY(note().contains(tax));
        click(QStringLiteral("saveTaxButton"));
        QTRY_VERIFY(!note().contains(tax));
        QCOMPARE(note(), QStringLiteral("Some options are disabled because required data is missing.\n\n") +
                             logo +
                             QStringLiteral("\n\nThese options will automatically unlock once configured."));
        // The logo is put straight into the stored row. Starting from a copy of that row keeps the
        // columns the three saves wrote, and the forced reload lets the provider see a change it
        // did not make itself.
        Settings logoRow = *storedSettings();
        logoRow.logoPath = QStringLiteral("/tmp/logo_1.jpg");
        storeSettings(logoRow);
        runTask(settings().loadSettings(true));
        QTRY_COMPARE(note(), QString());

        QCOMPARE(find<QLabel>(QStringLiteral("setupFooterHint"))->text(),
                 QStringLiteral("Set a POS PIN to finish."));
        // The hint is made of translated text, so the same missing PIN is checked in a second
        // language; English is put back at the end for the later cases.
        shell->providers().locale().setLanguage(AppLanguage::ur);
        QTRY_COMPARE(find<QLabel>(QStringLiteral("setupFooterHint"))->text(),
                     QStringLiteral("مکمل کرنے کے لیے پی او ایس پن مقرر کریں۔"));
        shell->providers().locale().setLanguage(AppLanguage::en);
    }

    void everyControlShowsWhatIsStoredAndStoresWhatItShows_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("start");
        const QStringList required{QStringLiteral("companyNameField"), QStringLiteral("phoneField"),
                                   QStringLiteral("addressField")};
        // How many rows a control gets depends on its kind: companyNameField has one (stored),
        // printerTypeBox three (fresh, unset, stored) and taglineField four (also stored empty).
        // Over the 19 controls that makes 3 × 1 + 10 × 3 + 6 × 4 = 57 rows.
        for (auto it = cardControls().begin(); it != cardControls().end(); ++it) {
            const QByteArray name = it.key().toUtf8();
            // The business card refuses to save without its three required fields.
            if (!required.contains(it.key())) {
                QTest::addRow("%s, fresh shop", name.constData()) << it.key() << "fresh";
                QTest::addRow("%s, unset column", name.constData()) << it.key() << "unset";
            }
            QTest::addRow("%s, stored", name.constData()) << it.key() << "stored";
            // A required field cannot be saved empty, so the "stored empty" row is left to the
            // optional text fields.
            if (it->text && !required.contains(it.key())) {
                QTest::addRow("%s, stored empty", name.constData()) << it.key() << "empty";
            }
        }
    }

    // Each control, on a shop without a settings row, over a row whose column is unset, and over a
    // stored value: it shows the stored value, its card's "Save Section" stores what it shows, and the
    // page opened again shows that.
    void everyControlShowsWhatIsStoredAndStoresWhatItShows() {
        QFETCH(QString, control);
        QFETCH(QString, start);
        // value() returns a copy, and binding it to a const reference keeps that copy alive to the
        // end of the function. The name comes from the same table, so the entry exists and its two
        // functions can be called.
        const CardControl& card = cardControls().value(control);
        signInOwner(false);
        // A "fresh" start stores no row at all. An "unset" start passes both inner branches and
        // stores the row without writing the control's column.
        if (start != QLatin1String("fresh")) {
            // The business card's required fields, so that its save is not refused.
            Settings row =
                card.saveButton == QLatin1String("saveBusinessButton") ? businessSettings() : Settings();
            if (start == QLatin1String("stored")) {
                card.write(row, card.other);
            } else if (start == QLatin1String("empty")) {
                card.write(row, QString());
            }
            storeSettings(row);
        } else if (card.saveButton == QLatin1String("saveBusinessButton")) {
            // A fresh shop has no row to hold the required business fields, so they are typed into
            // the page; otherwise the card would refuse the save under test.
            QVERIFY(openSettings());
            typeRequiredBusiness();
        }
        // The page is already open when the fields were typed above. It is kept then, so that the
        // typed text is the text that gets saved.
        if (!screen()) {
            QVERIFY(openSettings());
        }
        QWidget* widget = find(control);
        QVERIFY(widget);
        // Taken before the click, as the value that must be stored and shown again. For a fresh or
        // unset start this is whatever the control shows by itself.
        const QString shown = shownBy(widget);
        // Empty for a missing row as well as for an unset column, and then there is no stored
        // value to compare with. For showLogoRowSwitch stored as "off" it is "off", and a switch
        // that ignored the row would fail the comparison.
        const std::optional<QString> before = card.read(storedSettings().value_or(Settings()));
        if (before) {
            QCOMPARE(shown, *before);
        }

        // Toasts from opening the page are dropped first, so that the wait below can end only on
        // the toast of this save.
        AppNotifier::reset();
        click(card.saveButton);
        QTRY_VERIFY(lastToast().has_value());
        QCOMPARE(lastToast()->type, AppNotifType::success);
        // The toast alone does not show that the provider is done, so the row is read only once no
        // save is running.
        QTRY_VERIFY(!settings().isSaving());
        // The optionals themselves are compared, so a column left unset fails even when the
        // control shows an empty text: the save has to write the empty string.
        QCOMPARE(card.read(*storedSettings()), std::optional<QString>(shown));

        QVERIFY(openSettings());
        // The control is looked up again, because opening the page a second time may have made new
        // widgets.
        QCOMPARE(shownBy(find(control)), shown);
    }

    // Online, with the server's answer held: the button turns while the four cards are stored, then,
    // once the answer came, the dashboard opens in the page's place.
    void completingTheSetupOpensTheDashboard() {
        signInOwner(true);
        // The PIN is stored beforehand, which leaves the business fields and the printer type for
        // "Save & Complete Setup" to supply.
        Settings pin;
        pin.posPin = QStringLiteral("1234");
        storeSettings(pin, false);
        QVERIFY(openSettings());
        typeRequiredBusiness();
        QTRY_VERIFY(completeButton()->isEnabled());
        HeldAnswer slow;
        // The held answer must be in place before the click. Only the business card's request is
        // held, and that is enough to keep the button turning long enough to be seen.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/settings/business"), slow.on());
        click(QStringLiteral("completeSetupButton"));
        // The button is looked up on each try and tested for null, since the page can change while
        // the setup is being saved.
        QTRY_VERIFY(completeButton() && completeButton()->isBusy());
        slow.release(server);
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        const Settings stored = *storedSettings();
        QCOMPARE(stored.companyName, std::optional<QString>(QStringLiteral("Corner Shop")));
        // The test chooses no printer type, so this value can only come from what the receipt card
        // shows by itself.
        QCOMPARE(stored.printerType, std::optional<QString>(QStringLiteral("80mm Thermal")));
        QCOMPARE(stored.isSynced, std::optional<qint64>(1));
        QVERIFY(settings().isSetupComplete());
    }

    // The receipt card stores the last required field: the page turns into the full one in place,
    // with the side menu, without "Save & Complete Setup".
    void lastRequiredFieldStoredByACardTurnsThePageFull() {
        signInOwner(false);
        Settings row = businessSettings();
        row.posPin = QStringLiteral("1234");
        storeSettings(row, false);
        SettingsScreen* page = openSettings();
        QVERIFY(page);
        QCOMPARE(page->face(), SettingsScreen::Face::wizard);
        // This becomes true before the receipt card is saved, while the page still has its wizard
        // face, so it does not turn the page by itself; only the save below does.
        QTRY_VERIFY(settings().isRequiredComplete());
        click(QStringLiteral("saveReceiptButton"));
        QTRY_COMPARE(page->face(), SettingsScreen::Face::full);
        // The same page object in the shell shows that the page changed its face in place and was
        // not opened again.
        QCOMPARE(shell->page(), page);
        QVERIFY(sideMenuShown());
        QVERIFY(!find(QStringLiteral("setupFooter")));
        // The cards below the first come at the turns after.
        QTRY_VERIFY(find(QStringLiteral("passwordSection")));
        QCOMPARE(find<QLineEdit>(QStringLiteral("companyNameField"))->text(), QStringLiteral("Corner Shop"));
    }

    void sectionSaves_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("state");
        // Whether the card counts as saved and whether the row is synced are separate results.
        // After a 500 the save succeeds locally and the row waits; after a time-out the user sees
        // an error, yet the row waits as well; after a local failure nothing was written, so the
        // state stays "Synced".
        for (const char* section : {"business", "receipt", "tax", "security"}) {
            QTest::addRow("%s, server accepts", section) << section << "accepted" << true << "Synced";
            QTest::addRow("%s, server answers 500", section) << section << "500" << true << "Not Synced";
            QTest::addRow("%s, server times out", section) << section << "time-out" << false << "Not Synced";
            QTest::addRow("%s, local write fails", section)
                << section << "local failure" << false << "Synced";
        }
    }

    // Each card's save, online over a row the server has: the toast, whether the wizard folds the card
    // into its "— Saved" tile, and the sync state in the page's header.
    void sectionSaves() {
        QFETCH(QString, section);
        QFETCH(QString, outcome);
        QFETCH(bool, saved);
        QFETCH(QString, state);
        signInOwner(true);
        storeSettings(businessSettings(), true);
        QVERIFY(openSettings());
        // The starting state is checked, because the local failure rows also end at "Synced" and
        // would prove nothing if the page had not begun there.
        QCOMPARE(syncState(), QStringLiteral("Synced"));

        const QString route = QStringLiteral("/settings/") + section;
        // Only the time-out rows use it, but it is declared here so that it lives until the test
        // ends, beyond the request it holds up.
        HeldAnswer slow;
        if (outcome == QLatin1String("500")) {
            DevFault refused;
            refused.status = 500;
            server.faults().set(QStringLiteral("POST"), route, refused);
        } else if (outcome == QLatin1String("time-out")) {
            // The answer is not released in this test, so the request ends only by the client's
            // limit, shortened here to 200 ms to keep the row quick.
            ApiClient::setTimeLimit(std::chrono::milliseconds(200));
            server.faults().set(QStringLiteral("POST"), route, slow.on());
        } else if (outcome == QLatin1String("local failure")) {
            // Set after the starting row is stored and the page is open, so that the failing write
            // is the one the card's save makes.
            failUpdatesOf(DatabaseService::instance().database(), QStringLiteral("settings"),
                          QStringLiteral("updatedOn"));
        }
        AppNotifier::reset();
        // Declared outside the branch because the pad has to outlive the click and answer until
        // the toast has come. The two scripted entries are equal, as a new PIN is accepted only
        // when both agree.
        std::unique_ptr<ScriptedPinPad> pad;
        if (section == QLatin1String("security")) {
            pad = std::make_unique<ScriptedPinPad>(
                QList<std::optional<QString>>{QStringLiteral("4321"), QStringLiteral("4321")});
            click(QStringLiteral("changePinButton"));
        } else {
            // Builds the button's name from the section: "receipt" gives "save" + "R" + "eceipt" +
            // "Button", that is saveReceiptButton.
            click(QStringLiteral("save") + section.at(0).toUpper() + section.mid(1) +
                  QStringLiteral("Button"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(lastToast().has_value(), 10000);
        const test_support::ShownToast toast = *lastToast();
        if (saved) {
            QCOMPARE(toast.type, AppNotifType::success);
            QCOMPARE(toast.message, QString::fromUtf8(savedToastOf(section)));
            QTRY_VERIFY(find(section + QStringLiteral("SavedTile")));
            QVERIFY(screen()->savedSections().contains(section));
        } else {
            QCOMPARE(toast.type, AppNotifType::error);
            // The business card reports one fixed sentence, while the other sections add the
            // reason after a common beginning, so only that beginning is compared for them.
            if (section == QLatin1String("business")) {
                QCOMPARE(toast.message, QStringLiteral("Save failed. Please try again."));
            } else {
                QVERIFY2(toast.message.startsWith(QLatin1String("Save failed: ")), qPrintable(toast.message));
            }
            // There is no event to wait for when a tile must not appear. The short wait turns the
            // event loop so that a tile coming late would still be caught.
            QTest::qWait(20);
            QVERIFY(!find(section + QStringLiteral("SavedTile")));
            QVERIFY(screen()->savedSections().isEmpty());
        }
        QCOMPARE(syncState(), state);
    }

    // "Edit" opens the card again, its fields filled from the edit copy.
    void editReopensASavedCard() {
        signInOwner(false);
        QVERIFY(openSettings());
        typeRequiredBusiness();
        click(QStringLiteral("saveBusinessButton"));
        QTRY_VERIFY(find(QStringLiteral("businessSavedTile")));
        // Folding the card removes its fields, so their return below shows that "Edit" made the
        // form again and filled it anew.
        QVERIFY(!find(QStringLiteral("companyNameField")));
        QCOMPARE(find<QLabel>(QStringLiteral("businessSavedLabel"))->text(),
                 QStringLiteral("Business Information — Saved"));
        click(QStringLiteral("businessEditButton"));
        QTRY_VERIFY(find(QStringLiteral("companyNameField")));
        QCOMPARE(find<QLineEdit>(QStringLiteral("companyNameField"))->text(), QStringLiteral("Corner Shop"));
        // The section must leave the saved set as well, or the page would go on counting a card
        // that is open for editing as saved.
        QVERIFY(!screen()->savedSections().contains(QStringLiteral("business")));
    }

    // Offline, a card's save leaves the row waiting: "Not Synced"; a push once online sends it.
    void syncStateFollowsAnOfflineSaveAndAPush() {
        signInOwner(true);
        // The connection is cut after the online sign-in, so the card's save meets an offline shop
        // with a signed-in owner.
        monitor->setConnected(false);
        QVERIFY(openSettings());
        typeRequiredBusiness();
        click(QStringLiteral("saveBusinessButton"));
        QTRY_VERIFY(find(QStringLiteral("businessSavedTile")));
        QCOMPARE(syncState(), QStringLiteral("Not Synced"));
        monitor->setConnected(true);
        // The push is run to its end before the state is read. The header is still awaited, while
        // the stored row is checked directly for the mark that it was sent.
        runTask(shell->providers().syncManager().flush(false));
        QTRY_COMPARE(syncState(), QStringLiteral("Synced"));
        QCOMPARE(storedSettings()->isSynced, std::optional<qint64>(1));
    }

    void rightsDecideTheFace_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("denied");
        // The two rows differ only in the "edit" right, so that right alone decides between the
        // denied page and the cards.
        QTest::newRow("view only") << QStringList{"view"} << true;
        QTest::newRow("view and edit") << QStringList{"view", "edit"} << false;
    }

    void rightsDecideTheFace() {
        QFETCH(QStringList, actions);
        QFETCH(bool, denied);
        signInStaff(*shell, {{QStringLiteral("settings"), actions}});
        QVERIFY(openSettings());
        // Each comparison works in both directions: the title has to be there when access is
        // denied and absent when it is not, and the footer and the business card the other way
        // round.
        QCOMPARE(screen()->face() == SettingsScreen::Face::denied, denied);
        QCOMPARE(find<QLabel>(QStringLiteral("accessDeniedTitle")) != nullptr, denied);
        QCOMPARE(find(QStringLiteral("setupFooter")) != nullptr, !denied);
        QCOMPARE(find(QStringLiteral("businessSection")) != nullptr, !denied);
    }

    void updateCheck_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("toast");
        QTest::newRow("up to date")
            << int(UpdateCheckResult::upToDate)
            << QStringLiteral("You are on the latest version (%1)").arg(AppVersion::text());
        QTest::newRow("failed") << int(UpdateCheckResult::failed)
                                << QStringLiteral("Update check failed. Check your internet.");
        QTest::newRow("offered") << int(UpdateCheckResult::updateAvailable) << QString();
    }

    // Two presses while the check runs start one check; the button turns meanwhile.
    void updateCheck() {
        QFETCH(int, result);
        QFETCH(QString, toast);
        HeldUpdateCheck::calls = 0;
        HeldUpdateCheck::released = false;
        HeldUpdateCheck::answer = static_cast<UpdateCheckResult>(result);
        // Installed before the page is opened, so that no click can reach the real check.
        UpdateService::setManualCheck(&heldUpdateCheck);
        // A key to check installers with: the card offers the check.
        AppConfig::instance().setUpdatePublicKey(QString::fromLatin1(QByteArray(32, 'k').toBase64()));
        signInOwner(false);
        storeSettings(completeSettings(), false);
        QVERIFY(openSettings());
        QCOMPARE(screen()->face(), SettingsScreen::Face::full);
        // Only the end of the label is compared, so the wording before the colon may change
        // without breaking this test.
        QVERIFY(find<QLabel>(QStringLiteral("currentVersion"))
                    ->text()
                    .endsWith(QStringLiteral(": ") + AppVersion::text()));
        AppNotifier::reset();
        click(QStringLiteral("checkForUpdatesButton"));
        auto* card = find<SoftwareUpdateSection>(QStringLiteral("softwareUpdateSection"));
        auto* button = find<QPushButton>(QStringLiteral("checkForUpdatesButton"));
        // Checked straight after the click, without waiting: the card must show the running check
        // before control returns to the event loop, or a second press could slip in.
        QVERIFY(card->isChecking());
        QCOMPARE(card->buttonText(), QStringLiteral("Checking..."));
        QVERIFY(!button->isEnabled());
        // The button is disabled and would ignore a click, so the second request goes to the
        // screen's own method. The first check is still held, so this call has to end by itself
        // without joining it or starting another.
        runTask(screen()->checkForUpdates());
        QCOMPARE(HeldUpdateCheck::calls, 1);
        HeldUpdateCheck::released = true;
        // The held check looks at the flag about every 5 ms, so the end of the check is awaited
        // and not expected at once.
        QTRY_VERIFY(!screen()->isCheckingForUpdates());
        QVERIFY(!card->isChecking());
        QCOMPARE(card->buttonText(), QStringLiteral("Check for updates"));
        QVERIFY(button->isEnabled());
        expectToast(toast);
        // Counted again after the release, to catch a second check that was put off until the
        // first had ended.
        QCOMPARE(HeldUpdateCheck::calls, 1);
    }

    // The splash shows the same version text as the update card.
    void splashShowsTheBuildsVersion() {
        // The splash is built on its own from the shell's providers, without signing in or opening
        // a page, because its version label needs neither.
        SplashScreen splash(SignInHolders::of(shell->providers()));
        QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("splashVersion"))->text(),
                 QStringLiteral("Version ") + AppVersion::text());
    }

    // The finance switch is stored at once, and the side menu offers Mobile Load.
    void financeSwitch() {
        signInOwner(false);
        storeSettings(completeSettings(), false);
        QVERIFY(openSettings());
        QVERIFY(!settings().financeEnabled());
        QVERIFY(!screen()->page()->sideMenu()->entry(QStringLiteral("Mobile Load"))->isVisibleTo(screen()));
        click(QStringLiteral("financeModuleRowSwitch"));
        // The preference and the menu entry are read right after the click with no waiting, so
        // both have to change within the click itself.
        QVERIFY(Preferences::instance().value(QString::fromLatin1(SettingsProvider::financeKey)).toBool());
        QVERIFY(screen()->page()->sideMenu()->entry(QStringLiteral("Mobile Load"))->isVisibleTo(screen()));
        // The switch is stored in the shared preferences, so it is turned off again for the cases
        // that follow.
        settings().setFinanceEnabled(false);
    }

    // The chip of the current language stores nothing; the other one switches the page's texts.
    void languageChips() {
        signInOwner(false);
        storeSettings(completeSettings(), false);
        QVERIFY(openSettings());
        const QString key = QString::fromLatin1(LocaleProvider::preferenceKey);
        // With the key removed, its mere presence after the click tells whether the chip of the
        // current language stored anything.
        Preferences::instance().remove(key);
        click(QStringLiteral("englishChip"));
        QTest::qWait(20);
        QVERIFY(!Preferences::instance().contains(key));
        QVERIFY(find<QAbstractButton>(QStringLiteral("englishChip"))->isChecked());
        click(QStringLiteral("urduChip"));
        QCOMPARE(Preferences::instance().string(key), QStringLiteral("ur"));
        // Before the switch takes effect both sides could still read "Settings" and agree, so this
        // wait alone proves little; the check after it requires a text that differs from the
        // English one.
        QTRY_COMPARE(find<QLabel>(QStringLiteral("managementHeading"))->text(),
                     Lang::translate(QStringLiteral("Settings")));
        QVERIFY(find<QLabel>(QStringLiteral("managementHeading"))->text() != QStringLiteral("Settings"));
        // The language card is below the first: it comes at a turn after the page.
        QTRY_VERIFY(find<QAbstractButton>(QStringLiteral("urduChip")));
        QVERIFY(find<QAbstractButton>(QStringLiteral("urduChip"))->isChecked());
        // Later cases compare English texts, so the language is put back through the provider.
        shell->providers().locale().setLanguage(AppLanguage::en);
    }
};

// Supplies a main() that creates the application object the widgets need and runs the private
// slots. The class with Q_OBJECT is defined in this source file, so its generated moc code has to
// be included below it.
QTEST_MAIN(SettingsScreenTest)
#include "settings_screen_test.moc"

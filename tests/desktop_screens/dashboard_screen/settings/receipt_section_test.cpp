#include "core/network/logo_validator.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/wheel_guard.h"
#include "desktop_screens/dashboard_screen/settings/widgets/switch_row.h"
#include "support/settings_page_case.h"
#include "support/wheel_turns.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// The receipt card: which switches its data allows, the printer type shown while none is stored, and
// the footer's default text.
class ReceiptSectionTest : public QObject, private SettingsPageCase {
    Q_OBJECT

    SwitchRow* row(const char* name) const { return find<SwitchRow>(QString::fromLatin1(name)); }
    QPlainTextEdit* footer() const { return find<QPlainTextEdit>(QStringLiteral("footerField")); }

private slots:
    void initTestCase() {
        installFakes();
        // As the program does at start.
        WheelGuard::install(*qApp);
    }
    void init() {
        startCase();
        signInOwner(false);
    }
    void cleanup() { endCase(); }

    // A switch whose data is missing is greyed and shows its flag as stored (one never stored shows
    // on, as it prints once the data is there).
    void switchesFollowTheirData_data() {
        QTest::addColumn<QString>("data");
        // logo, address, phone, tax breakdown: available, and shown on
        QTest::addColumn<QList<bool>>("available");
        QTest::addColumn<QList<bool>>("on");
        const QList<bool> allOn{true, true, true, true};
        QTest::newRow("nothing entered") << "none" << QList<bool>{false, false, false, false} << allOn;
        QTest::newRow("phone and address") << "contact" << QList<bool>{false, true, true, false} << allOn;
        QTest::newRow("phone printed off")
            << "phone off" << QList<bool>{false, false, true, false} << QList<bool>{true, true, false, true};
        QTest::newRow("logo printed off, no logo")
            << "logo off" << QList<bool>{false, false, false, false} << QList<bool>{false, true, true, true};
        QTest::newRow("a logo") << "logo" << QList<bool>{true, false, false, false} << allOn;
        QTest::newRow("tax set up") << "tax" << QList<bool>{false, false, false, true} << allOn;
        QTest::newRow("tax at 0 %") << "tax 0" << QList<bool>{false, false, false, false} << allOn;
        QTest::newRow("tax without a currency")
            << "no currency" << QList<bool>{false, false, false, false} << allOn;
    }

    void switchesFollowTheirData() {
        QFETCH(QString, data);
        QFETCH(QList<bool>, available);
        QFETCH(QList<bool>, on);
        Settings stored;
        if (data == QLatin1String("contact")) {
            stored.phone = QStringLiteral("042-1234567");
            stored.address = QStringLiteral("12 Mall Road");
        } else if (data == QLatin1String("phone off")) {
            stored.phone = QStringLiteral("042-1234567");
            stored.showPhone = false;
        } else if (data == QLatin1String("logo off")) {
            stored.showLogo = false;
        } else if (data == QLatin1String("logo")) {
            stored.logoPath = QDir(LogoValidator::logosFolder()).filePath(QStringLiteral("logo_1.jpg"));
        } else if (data.startsWith(QLatin1String("tax")) || data == QLatin1String("no currency")) {
            stored.currency = data == QLatin1String("no currency") ? QString() : QStringLiteral("PKR");
            stored.currencyPosition = QStringLiteral("Before Amount");
            stored.taxPercent = data == QLatin1String("tax 0") ? 0.0 : 5.0;
            stored.enableTax = true;
        }
        if (data != QLatin1String("none")) {
            storeSettings(stored);
        }
        QVERIFY(openSettings());
        const QList<SwitchRow*> rows{row("showLogoRow"), row("showAddressRow"), row("showPhoneRow"),
                                     row("showTaxBreakdownRow")};
        for (int index = 0; index < rows.size(); ++index) {
            QCOMPARE(rows.at(index)->isAvailable(), available.at(index));
            QCOMPARE(rows.at(index)->toggle()->isEnabled(), available.at(index));
            QCOMPARE(rows.at(index)->isOn(), on.at(index));
        }
    }

    // A phone typed in the business card makes its switch usable at once; a flip goes to the edit
    // copy, and a greyed switch takes no click.
    void switchesFollowTyping() {
        QVERIFY(openSettings());
        QVERIFY(!row("showPhoneRow")->isAvailable());
        QTest::mouseClick(find<ToggleSwitch>(QStringLiteral("showPhoneRowSwitch")), Qt::LeftButton);
        QVERIFY(!settings().editCopy().showPhone.has_value());
        QVERIFY(row("showPhoneRow")->isOn());
        type(QStringLiteral("phoneField"), QStringLiteral("042-1234567"));
        QVERIFY(row("showPhoneRow")->isAvailable());
        QVERIFY(row("showPhoneRow")->isOn());
        click(QStringLiteral("showPhoneRowSwitch"));
        QCOMPARE(settings().editCopy().showPhone, std::optional<bool>(false));
        QVERIFY(!row("showPhoneRow")->isOn());
    }

    // "Save Section" stores what each switch shows: a flag never stored shows on and is stored on, one
    // turned off is stored off; a greyed switch (no logo, no tax) too.
    void switchesStoreWhatTheyShow_data() {
        QTest::addColumn<bool>("phoneTurnedOff");
        QTest::newRow("untouched") << false;
        QTest::newRow("phone turned off") << true;
    }

    void switchesStoreWhatTheyShow() {
        QFETCH(bool, phoneTurnedOff);
        storeSettings(businessSettings());
        QVERIFY(!storedSettings()->showAddress.has_value());
        QVERIFY(openSettings());
        QVERIFY(row("showAddressRow")->isOn());
        QVERIFY(row("showPhoneRow")->isOn());
        if (phoneTurnedOff) {
            click(QStringLiteral("showPhoneRowSwitch"));
            QVERIFY(!row("showPhoneRow")->isOn());
        }
        click(QStringLiteral("saveReceiptButton"));
        QTRY_VERIFY(!settings().isSaving() && storedSettings()->printerType.has_value());
        const Settings stored = *storedSettings();
        QCOMPARE(stored.showAddress, std::optional<bool>(true));
        QCOMPARE(stored.showPhone, std::optional<bool>(!phoneTurnedOff));
        QVERIFY(!row("showLogoRow")->isAvailable() && !row("showTaxBreakdownRow")->isAvailable());
        QCOMPARE(stored.showLogo, std::optional<bool>(true));
        QCOMPARE(stored.showTaxBreakdown, std::optional<bool>(true));
        QCOMPARE(stored.printsAddress(), row("showAddressRow")->isOn());
        QCOMPARE(stored.printsPhone(), row("showPhoneRow")->isOn());
    }

    // Scrolling the page with the wheel, the pointer resting while the printer drop-down passes under
    // it, leaves the printer as it was, whether or not the drop-down was clicked into before.
    void wheelScrollingPastThePrinterKeepsIt_data() {
        QTest::addColumn<bool>("clickedIntoEarlier");
        QTest::newRow("not clicked into") << false;
        QTest::newRow("clicked into earlier") << true;
    }

    void wheelScrollingPastThePrinterKeepsIt() {
        QFETCH(bool, clickedIntoEarlier);
        storeSettings(completeSettings());
        QVERIFY(openSettings());
        auto* box = find<QComboBox>(QStringLiteral("printerTypeBox"));
        QCOMPARE(box->currentText(), QStringLiteral("80mm Thermal"));
        QScrollArea* page = nullptr;
        for (QWidget* around = box->parentWidget(); around && !page; around = around->parentWidget()) {
            page = qobject_cast<QScrollArea*>(around);
        }
        QVERIFY(page);
        QWidget* window = box->window();
        // The pointer rests in the drop-down's column, a little below the top of the page; the
        // drop-down starts below it and passes under it.
        page->verticalScrollBar()->setSingleStep(4);
        QTRY_VERIFY(page->verticalScrollBar()->maximum() > 0 && box->isVisible());
        const int pointerY = page->mapTo(window, QPoint(0, 60)).y();
        while (box->mapTo(window, QPoint(0, 0)).y() <= pointerY + 20) {
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->value() - 50);
            QVERIFY(page->verticalScrollBar()->value() > 0);
        }
        if (clickedIntoEarlier) {
            box->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(box->hasFocus());
        }
        const QPoint pointer(box->mapTo(window, box->rect().center()).x(), pointerY);
        bool crossed = false;
        for (int turn = 0; turn < 400 && box->mapTo(window, QPoint(0, box->height())).y() > pointerY - 20;
             ++turn) {
            crossed = crossed || window->childAt(pointer) == box;
            const int before = page->verticalScrollBar()->value();
            turnWheelAt(window, pointer);
            QVERIFY(page->verticalScrollBar()->value() > before);
        }
        QVERIFY(crossed);
        QCOMPARE(box->currentText(), QStringLiteral("80mm Thermal"));
        QCOMPARE(settings().editCopy().printerType, std::optional<QString>(QStringLiteral("80mm Thermal")));
        QCOMPARE(box->hasFocus(), clickedIntoEarlier);
    }

    // With no printer type stored the drop-down shows "80mm Thermal", also after another card's save
    // has reloaded the settings; the footer does not ask for a printer, and the first-setup save
    // stores the one shown.
    void printerTypeShownIsStored() {
        Settings pin;
        pin.posPin = QStringLiteral("1234");
        storeSettings(pin);
        QVERIFY(openSettings());
        typeRequiredBusiness();
        click(QStringLiteral("saveBusinessButton"));
        QTRY_VERIFY(storedSettings()->companyName.has_value() && !settings().isSaving());
        QVERIFY(!storedSettings()->printerType.has_value());
        QCOMPARE(find<QComboBox>(QStringLiteral("printerTypeBox"))->currentText(),
                 QStringLiteral("80mm Thermal"));
        QVERIFY(settings().isRequiredComplete());
        click(QStringLiteral("completeSetupButton"));
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        QCOMPARE(storedSettings()->printerType, std::optional<QString>(QStringLiteral("80mm Thermal")));
    }

    // The footer shows the default text while none is stored: the card's own save and the first-setup
    // save store the text shown (in the language of the moment), and a cleared field is stored empty
    // and shown empty.
    void footerDefault_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<QString>>("stored");
        const QString english = QStringLiteral("Thank you for shopping with us!");
        QTest::newRow("card's save") << "en"
                                     << "save" << std::optional<QString>(english);
        QTest::newRow("card's save in Urdu")
            << "ur"
            << "save" << std::optional<QString>(Lang::urduTable().value(english));
        QTest::newRow("first-setup save") << "en"
                                          << "complete" << std::optional<QString>(english);
        QTest::newRow("first-setup save in Urdu")
            << "ur"
            << "complete" << std::optional<QString>(Lang::urduTable().value(english));
        QTest::newRow("cleared") << "en"
                                 << "clear" << std::optional<QString>(QString());
    }

    void footerDefault() {
        QFETCH(QString, language);
        QFETCH(QString, how);
        QFETCH(std::optional<QString>, stored);
        Lang::setCurrent(Lang::fromCode(language));
        Settings row;
        row.posPin = QStringLiteral("1234");
        storeSettings(row);
        QVERIFY(openSettings());
        QCOMPARE(footer()->toPlainText(), Lang::translate(QStringLiteral("Thank you for shopping with us!")));
        if (how == QLatin1String("complete")) {
            typeRequiredBusiness();
            QTRY_VERIFY(settings().isRequiredComplete());
            click(QStringLiteral("completeSetupButton"));
            QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        } else {
            if (how == QLatin1String("clear")) {
                footer()->selectAll();
                QTest::keyClick(footer(), Qt::Key_Delete);
            }
            click(QStringLiteral("saveReceiptButton"));
            QTRY_VERIFY(!settings().isSaving() && storedSettings()->printerType.has_value());
        }
        QCOMPARE(storedSettings()->footerMessage, stored);
        if (how == QLatin1String("clear")) {
            QTRY_VERIFY(find(QStringLiteral("receiptEditButton")));
            click(QStringLiteral("receiptEditButton"));
            QTRY_VERIFY(footer());
            QCOMPARE(footer()->toPlainText(), QString());
        }
    }
};

QTEST_MAIN(ReceiptSectionTest)
#include "receipt_section_test.moc"

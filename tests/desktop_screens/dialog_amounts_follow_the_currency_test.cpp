#include "core/shell/app_routes.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "desktop_screens/dashboard_screen/mobile_load/add_sim_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/edit_service_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/finance_table_delegate.h"
#include "desktop_screens/dashboard_screen/mobile_load/mobile_load_screen.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_fields.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_package_list.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_table_model.h"
#include "desktop_screens/dashboard_screen/products/barcode_preview_dialog.h"
#include "desktop_screens/dashboard_screen/products/barcode_table_model.h"
#include "desktop_screens/dashboard_screen/products/print_barcode_screen.h"
#include "desktop_screens/dashboard_screen/sales/sales_dashboard_screen.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/held_sales_dialog.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/receipt_dialog.h"
#include "desktop_screens/pos/service_sale_dialog.h"
#include "providers/digital_banking_provider.h"
#include "providers/held_sales_provider.h"
#include "providers/service_module_provider.h"
#include "providers/shift_provider.h"
#include "services/local_shift_service.h"
#include "support/currency_change_case.h"
#include "support/field_symbols.h"
#include "support/open_dialogs.h"
#include "support/shown_amounts.h"
#include "support/tea_sale.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <tuple>

namespace {
// A dialog that shows amounts, opened from its screen: the till's cash calculator, its shift dialog
// over the open shift or before one is started, and its service dialog with a SIM's package chosen
// or with a transfer's amount and fee.
enum class Dialog {
    receipt,
    heldSales,
    labelPreview,
    newSim,
    simPackages,
    cashCalculator,
    runningShift,
    shiftStart,
    easyLoad,
    transfer
};
} // namespace

Q_DECLARE_METATYPE(Dialog)

// A dialog open as the shop's currency changes (a save of the tax and currency card, or a restore
// whose settings hold another one: a window of the program may be left open while a restore runs)
// writes its amounts with the new currency, as the screen under it does, and its amount fields write
// it before the figure.
class DialogAmountsFollowTheCurrencyTest : public QObject, public CurrencyChangeCase {
    Q_OBJECT

    // The dialog opened from its screen, shown.
    QDialog* openDialog(Dialog dialog) {
        switch (dialog) {
        case Dialog::receipt: {
            auto* screen = qobject_cast<SalesDashboardScreen*>(openInWindow(AppRoutes::salesDashboard));
            return screen != nullptr ? screen->openReceipt(teaSale(1)) : nullptr;
        }
        case Dialog::heldSales: {
            if (!shell->providers().heldSales().holdCurrentCart(QStringLiteral("Table 4"))) {
                return nullptr;
            }
            auto* till = qobject_cast<PosScreen*>(openInWindow(AppRoutes::pos));
            if (till == nullptr) {
                return nullptr;
            }
            QTest::mouseClick(till->orderList()->heldButton(), Qt::LeftButton);
            return shownDialog<HeldSalesDialog>();
        }
        case Dialog::labelPreview: {
            const Product tea = LocalProductService::instance().getAllProducts().constFirst();
            storeBarcodeLabel(*tea.id, QStringLiteral("8964000123"));
            auto* screen = qobject_cast<PrintBarcodeScreen*>(openInWindow(AppRoutes::printBarcode));
            if (screen == nullptr ||
                !QTest::qWaitFor([screen] { return screen->tableModel()->rowCount() > 0; })) {
                return nullptr;
            }
            ListTableView* table = screen->table();
            const QRect cell = table->visualRect(table->model()->index(0, BarcodeTableModel::actionColumn));
            const QStringList actions = screen->tableModel()->actions();
            const QRect icon = ListCellDelegate::actionRects(cell, static_cast<int>(actions.size()))
                                   .at(actions.indexOf(BarcodeTableModel::previewAction));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, icon.center());
            return shownDialog<BarcodePreviewDialog>();
        }
        case Dialog::newSim:
        case Dialog::simPackages: {
            auto* screen = qobject_cast<MobileLoadScreen*>(openInWindow(AppRoutes::mobileLoad));
            if (screen == nullptr ||
                !QTest::qWaitFor([screen] { return screen->simModel()->rowCount() > 0; })) {
                return nullptr;
            }
            if (dialog == Dialog::newSim) {
                QTest::mouseClick(screen->addSimButton(), Qt::LeftButton);
                auto* adding = shownDialog<AddSimDialog>();
                if (adding != nullptr) {
                    // Each amount typed where it was clicked.
                    QTest::mouseClick(adding->fields()->loadAmount(), Qt::LeftButton);
                    QTest::keyClicks(adding->fields()->loadAmount(), QStringLiteral("100"));
                    QTest::mouseClick(adding->fields()->salePrice(), Qt::LeftButton);
                    QTest::keyClicks(adding->fields()->salePrice(), QStringLiteral("150"));
                }
                return adding;
            }
            QTreeView* sims = screen->simTable();
            const QRect cell = sims->visualRect(screen->simModel()->index(0, SimTableModel::action));
            QTest::mouseClick(
                sims->viewport(), Qt::LeftButton, {},
                FinanceTableDelegate::actionRect(cell, FinanceTableDelegate::Action::edit).center());
            auto* editing = shownDialog<EditServiceDialog>();
            // The SIM's packages show once the screen's read of them has ended.
            if (editing == nullptr || !QTest::qWaitFor([editing] {
                    return editing->packageList()->packageModel()->rowCount() > 0;
                })) {
                return nullptr;
            }
            return editing;
        }
        case Dialog::cashCalculator:
        case Dialog::runningShift:
        case Dialog::shiftStart:
            return openTillDialog(dialog);
        case Dialog::easyLoad:
        case Dialog::transfer:
            return openServiceDialog(dialog == Dialog::easyLoad);
        }
        return nullptr;
    }

    // The till, once its header has found the shift open or none.
    PosScreen* openTill() {
        auto* till = qobject_cast<PosScreen*>(openInWindow(AppRoutes::pos));
        if (till == nullptr || !QTest::qWaitFor([till] { return till->header()->hasStarted(); })) {
            return nullptr;
        }
        return till;
    }

    // The cash calculator over the sale of Tea, with 150 received, or the shift dialog (without the
    // shift for its start).
    QDialog* openTillDialog(Dialog dialog) {
        if (dialog == Dialog::shiftStart) {
            const std::optional<ShiftModel> open = LocalShiftService::instance().getActiveShift(ownerId());
            if (!open) {
                return nullptr;
            }
            LocalShiftService::instance().closeShift(*open->id, Money::fromWhole(100), 1);
        }
        PosScreen* till = openTill();
        if (till == nullptr) {
            return nullptr;
        }
        if (dialog == Dialog::cashCalculator) {
            QTest::mouseClick(till->orderList()->paymentButton(), Qt::LeftButton);
            auto* calculator = shownDialog<CashCalculatorDialog>();
            if (calculator != nullptr) {
                QTest::keyClicks(calculator->cashField(), QStringLiteral("150"));
            }
            return calculator;
        }
        QTest::mouseClick(till->header()->shiftButton(), Qt::LeftButton);
        auto* shift = shownDialog<CashRegisterDialog>();
        if (shift == nullptr || shift->showsRunningShift() != (dialog == Dialog::runningShift)) {
            return nullptr;
        }
        return shift;
    }

    // The till's service dialog: Easy Load from Jazz with its package Daily chosen, or a Digital
    // Transfer of 500 through EasyPaisa for a fee of 20.
    QDialog* openServiceDialog(bool easyLoad) {
        PosScreen* till = openTill();
        ServiceModuleProvider& sims = shell->providers().serviceModule();
        DigitalBankingProvider& accounts = shell->providers().digitalBanking();
        if (till == nullptr ||
            !QTest::qWaitFor([&sims, &accounts] { return !sims.isLoading() && !accounts.isLoading(); })) {
            return nullptr;
        }
        QTest::mouseClick(till->orderList()->addServiceButton(), Qt::LeftButton);
        auto* service = shownDialog<ServiceSaleDialog>();
        if (service == nullptr) {
            return nullptr;
        }
        if (easyLoad) {
            QTest::mouseClick(service->chip(QString::fromLatin1(ServiceSaleDialog::easyLoad)),
                              Qt::LeftButton);
            service->simBox()->setCurrentIndex(0);
            service->packageBox()->setCurrentIndex(1);
            return service->selectedPackage() ? service : nullptr;
        }
        QTest::mouseClick(service->chip(QString::fromLatin1(ServiceSaleDialog::digitalTransfer)),
                          Qt::LeftButton);
        service->accountBox()->setCurrentIndex(0);
        QTest::keyClicks(service->amountField(), QStringLiteral("500"));
        QTest::keyClicks(service->feeField(), QStringLiteral("20"));
        return service->selectedAccount() ? service : nullptr;
    }

    // The row's dialog, opened over the shop set up in "PKR".
    QDialog* openTheRowsDialog() {
        QFETCH(Dialog, dialog);
        setUpShop();
        return openDialog(dialog);
    }

    // What the dialog's fields hold and its drop-downs have chosen, each by name, and where in it the
    // keys go: none of it changes with the currency.
    static QStringList typedIn(const QWidget* dialog) {
        QStringList typed;
        for (const QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
            typed << field->objectName() + QStringLiteral(": ") + field->text();
        }
        for (const QComboBox* choices : dialog->findChildren<QComboBox*>()) {
            typed << choices->objectName() + QStringLiteral(": entry ") +
                         QString::number(choices->currentIndex());
        }
        const QWidget* focused = dialog->focusWidget();
        typed << QStringLiteral("focus: ") +
                     (focused != nullptr ? focused->objectName() : QStringLiteral("none"));
        return typed;
    }

    // A row for each dialog (its name, the dialog, and the names the test reads in it) with each
    // change of the currency.
    using DialogRows = QList<std::tuple<const char*, Dialog, QStringList>>;
    static void addRowsForEachChange(const DialogRows& dialogs) {
        for (const auto& [name, dialog, names] : dialogs) {
            QTest::addRow("%s, a tax save", name) << dialog << names << Change::taxSave;
            QTest::addRow("%s, a restore", name) << dialog << names << Change::restore;
        }
    }

    // The dialog of the type once it shows, a window of its own once it is the active one; none when
    // it does not.
    template <typename Shown> static Shown* shownDialog() {
        Shown* dialog = nullptr;
        if (!QTest::qWaitFor([&dialog] { return (dialog = test_support::openDialog<Shown>()) != nullptr; })) {
            return nullptr;
        }
        return !dialog->isWindow() || QTest::qWaitForWindowActive(dialog) ? dialog : nullptr;
    }

private slots:
    void initTestCase() { installFakes(); }
    void init() { startCase(); }
    void cleanup() {
        closeOpenDialogs();
        endCase();
    }

    void anOpenDialogWritesItsAmountsAgain_data() {
        QTest::addColumn<Dialog>("dialog");
        // The dialog's lists that show amounts.
        QTest::addColumn<QStringList>("amountLists");
        QTest::addColumn<Change>("change");
        const DialogRows dialogs{
            {"a sale's receipt", Dialog::receipt, {}},
            {"the held sales", Dialog::heldSales, {QStringLiteral("heldSalesTable")}},
            {"a label's preview", Dialog::labelPreview, {QStringLiteral("barcodePreviewCards")}},
            {"a new SIM's margin", Dialog::newSim, {}},
            {"a SIM's margin and packages", Dialog::simPackages, {QStringLiteral("simPackageList")}},
            // The total to pay and the change, though the total stays the same.
            {"the cash calculator", Dialog::cashCalculator, {}},
            {"the open shift's figures", Dialog::runningShift, {}},
            {"a service's packages", Dialog::easyLoad, {}},
        };
        addRowsForEachChange(dialogs);
    }

    void anOpenDialogWritesItsAmountsAgain() {
        QFETCH(QStringList, amountLists);
        QFETCH(Change, change);
        QDialog* opened = openTheRowsDialog();
        QVERIFY(opened != nullptr);
        const QString before = QStringLiteral("PKR \\d");
        const QString after = QStringLiteral("USD \\d");
        ShownAmounts shown;
        QTRY_VERIFY2(shown.shows(opened, before, amountLists),
                     qPrintable(shown.texts(opened).join(QStringLiteral(" | "))));
        const QStringList typed = typedIn(opened);

        shown.forget();
        changeCurrency(change, QStringLiteral("USD"), QStringLiteral("Before Amount"));
        QTRY_VERIFY2(shown.shows(opened, after, amountLists) &&
                         !ShownAmounts::matches(shown.texts(opened), before),
                     qPrintable(shown.texts(opened).join(QStringLiteral(" | "))));
        QCOMPARE(typedIn(opened), typed);
    }

    // An amount field open as the currency changes writes the new one before the figure, with room
    // for all of it ("USD " is wider than "PKR "); what was typed or chosen stays.
    void anOpenDialogsFieldsWriteTheNewCurrency_data() {
        QTest::addColumn<Dialog>("dialog");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<Change>("change");
        const DialogRows dialogs{
            {"the count of the open shift", Dialog::runningShift, {QStringLiteral("countedCashField")}},
            {"the opening cash", Dialog::shiftStart, {QStringLiteral("openingCashField")}},
            {"a package's amount", Dialog::easyLoad, {QStringLiteral("serviceAmountField")}},
            {"a transfer's amount and fee",
             Dialog::transfer,
             {QStringLiteral("serviceAmountField"), QStringLiteral("serviceFeeField")}},
        };
        addRowsForEachChange(dialogs);
    }

    void anOpenDialogsFieldsWriteTheNewCurrency() {
        QFETCH(QStringList, fields);
        QFETCH(Change, change);
        QDialog* opened = openTheRowsDialog();
        QVERIFY(opened != nullptr);
        FieldSymbols symbols;
        symbols.watch(opened, fields);
        QTRY_COMPARE(symbols.shown(), symbols.each(QStringLiteral("PKR")));
        const QStringList typed = typedIn(opened);

        symbols.forget();
        changeCurrency(change, QStringLiteral("USD"), QStringLiteral("Before Amount"));
        QTRY_COMPARE(symbols.shown(), symbols.each(QStringLiteral("USD")));
        QCOMPARE(typedIn(opened), typed);
    }
};

QTEST_MAIN(DialogAmountsFollowTheCurrencyTest)
#include "dialog_amounts_follow_the_currency_test.moc"

/*
 * Shows the generated barcode labels as a table and runs the actions on them. The barcode provider
 * holds the rows; its changed signal and the user provider's lead to _refresh(), which picks the
 * progress ring, the empty text or the table. Loading does not start in the constructor but with
 * the first show event, which queues _open(). Loading, saving the PDF and deleting are coroutines
 * that hold QPointers to the screen and the provider and test them after a wait, since either may
 * have been destroyed meanwhile.
 */
#include "desktop_screens/dashboard_screen/products/print_barcode_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/dashboard_screen/products/barcode_preview_dialog.h"
#include "desktop_screens/dashboard_screen/products/barcode_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "providers/barcode_provider.h"
#include "providers/settings_provider.h"
#include "providers/user_provider.h"

#include <QCoroSignal>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The text is read as UTF-8 because some of the literals hold characters outside Latin-1.
QString printScreenText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

} // namespace

PrintBarcodeScreen::PrintBarcodeScreen(const FrameHolders& frame, BarcodeProvider& barcodes, QWidget* parent)
    : QWidget(parent) {
    _barcodes = &barcodes;
    // Kept as a member so that the use of the rows lasts as long as the screen and ends when it is
    // destroyed.
    _shown.emplace(barcodes.syncedRows());
    _users = &frame.user;
    _settings = &frame.settings;
    ListLook look;
    look.listHeight = 0;
    look.bodySpacing = -1;
    look.buttonIcon = 0;
    _page = new ListPage(frame, QStringLiteral("Print Barcode"), printScreenText("Print Barcode"),
                         printScreenText("Dashboard > Print Barcode"), this, look);

    _syncButton = _page->addSyncButton(QStringLiteral("barcodeSyncButton"), true);
    connect(_syncButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(_sync(), QStringLiteral("Barcodes sync")); });

    auto* section = new QLabel(printScreenText("Generated Barcodes"));
    section->setObjectName(QStringLiteral("generatedBarcodesTitle"));
    _page->body()->addWidget(section);

    ListStack* stack = _page->addList(QStringLiteral("barcodeArea"), QStringLiteral("barcodesLoading"));
    auto* empty = new QLabel(printScreenText("No barcodes generated yet"));
    empty->setObjectName(QStringLiteral("noBarcodesText"));
    empty->setProperty("role", "muted");
    empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    stack->setEmptyView(empty);

    _table = new ListTableView;
    _table->setObjectName(QStringLiteral("barcodeTable"));
    _model = new BarcodeTableModel(_barcodes, this);
    _table->setModel(_model);
    // Product, SKU, barcode and sync share the width; the action column is as wide as four icons.
    _table->setColumns({{3}, {2}, {3}, {1.5}, {0, ListCellDelegate::actionsWidth(4) + 8}});
    stack->setListView(_table);
    connect(_table->cellDelegate(), &ListCellDelegate::actionTriggered, this, &PrintBarcodeScreen::_onAction);

    // The callback sets the title's style and the table's row height from the scale it is given.
    // It uses both widgets, so it is bound after they were created.
    DesignScale::bind(this, [this, section](const DesignScale& scale) {
        section->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700; margin-top: %2px;")
                                   .arg(scale.font(18))
                                   .arg(scale.h(12)));
        _table->verticalHeader()->setDefaultSectionSize(scale.h(52));
    });

    if (_barcodes) {
        connect(_barcodes, &BarcodeProvider::changed, this, &PrintBarcodeScreen::_refresh);
    }
    if (_users) {
        connect(_users, &UserProvider::changed, this, &PrintBarcodeScreen::_refresh);
    }
    // The signals report only later changes, so the first state is painted here.
    _refresh();
}

// Translates the stack's current page. An index that is neither the loading nor the empty page
// counts as the table.
PrintBarcodeScreen::Area PrintBarcodeScreen::area() const {
    switch (_page->stack()->currentIndex()) {
    case ListStack::loadingPage:
        return Area::loading;
    case ListStack::emptyPage:
        return Area::empty;
    default:
        return Area::table;
    }
}

// The delete permission is asked again on each change, so the bin follows a change of user.
// Emptiness is judged by the model's row count, which keeps the chosen area in line with what the
// table would show. A provider that is gone counts as not loading.
void PrintBarcodeScreen::_refresh() {
    const bool canDelete = _users && _users->hasPermission(QStringLiteral("barcode"), QStringLiteral("delete"));
    _model->setCanDelete(canDelete);
    _page->stack()->showState(_barcodes && _barcodes->isLoading(), _model->rowCount() == 0);
}

// A widget gets a show event every time it becomes visible again; _opened limits the loading to
// the first one.
void PrintBarcodeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_opened) {
        return;
    }
    // Set before the call is queued, so another show event cannot queue a second one in between.
    _opened = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { DetachedTask::start(_open(), QStringLiteral("Barcodes load")); });
}

// Loads the rows, then the company name, then sends the unsent rows. An error reported by the
// provider does not stop the later steps, but an exception does. Either way the user sees at most
// one message, because failure holds a single text.
QCoro::Task<void> PrintBarcodeScreen::_open() {
    QPointer<PrintBarcodeScreen> self(this);
    QPointer<BarcodeProvider> barcodes = _barcodes;
    if (!barcodes) {
        co_return;
    }
    std::optional<QString> failure;
    try {
        co_await barcodes->init();
        // With the provider gone there is nothing left to read or to report.
        if (!barcodes) {
            co_return;
        }
        // The list keeps what it showed; the user learns that it is not the stored one.
        failure = barcodes->error();
        // The provider's error was copied before this step, so what happens from here on cannot
        // wipe out a failure of init().
        barcodes->loadCompanyName();
        // An exception from here replaces the error noted above.
        co_await barcodes->syncUnsyncedBarcodes();
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (failure) {
        qWarning().noquote() << "Barcodes not loaded: " + *failure;
        // The log line is written even when the screen is closed; only the toast needs it.
        if (self) {
            AppNotifier::error(this, *failure);
        }
    }
}

// Hands the shared helper two functions, one that pushes the rows and one that reloads them from
// the database. The last text is the beginning of a message, which is why it ends with a colon and
// a space.
QCoro::Task<void> PrintBarcodeScreen::_sync() {
    BarcodeProvider* barcodes = _barcodes;
    co_await ListScreenActions::sendThenReload(
        this, barcodes, _syncButton, [barcodes] { return barcodes->syncedRows().push(); },
        [barcodes] { return barcodes->loadBarcodesFromDB(); }, printScreenText("Barcode labels were not sent: "));
}

void PrintBarcodeScreen::_onAction(int row, const QString& action) {
    if (row < 0 || row >= _model->rowCount()) {
        return;
    }
    // A copy, because deleting waits for the user's answer and the model's rows may change in that
    // time.
    const GeneratedBarcode barcode = _model->barcodeAt(row);
    if (action == BarcodeTableModel::previewAction) {
        _showSingleBarcodePreview(barcode);
    } else if (action == BarcodeTableModel::downloadAction) {
        // The row is not passed on: the PDF is the whole label sheet, whichever row's icon was
        // clicked.
        DetachedTask::start(_downloadPDF(), QStringLiteral("Download PDF"));
    } else if (action == BarcodeTableModel::printAction) {
        _printBarcodes();
    } else if (action == BarcodeTableModel::deleteAction) {
        DetachedTask::start(_deleteBarcode(barcode), QStringLiteral("Delete barcode"));
    }
}

// The company name, product name and price settings are handed to the dialog as they stand when it
// opens.
void PrintBarcodeScreen::_showSingleBarcodePreview(const GeneratedBarcode& row) {
    if (!_barcodes) {
        return;
    }
    auto* dialog = new BarcodePreviewDialog(row, _barcodes->showCompanyName(), _barcodes->showProductName(),
                                            _barcodes->showPrice(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The cards write their price as they are painted: another currency paints them again.
    if (_settings) {
        // The card list's viewport is the receiver, so the connection ends when the dialog deletes
        // itself on closing. qOverload picks the update() that takes no arguments.
        connect(_settings, &SettingsProvider::currencyChanged, dialog->cardList()->viewport(),
                qOverload<>(&QWidget::update));
    }
    dialog->show();
}

// There are three outcomes: a path means the file was saved, no path is reported as a failure, and
// an exception is shown with its own text. With the screen gone, none of them is shown.
QCoro::Task<void> PrintBarcodeScreen::_downloadPDF() {
    QPointer<PrintBarcodeScreen> self(this);
    QPointer<BarcodeProvider> barcodes = _barcodes;
    if (!barcodes) {
        co_return;
    }
    try {
        const std::optional<QString> path = co_await barcodes->saveLabelSheet();
        if (!self) {
            co_return;
        }
        if (path) {
            AppNotifier::success(this, QStringLiteral("✅ PDF downloaded: ") + *path);
        } else {
            AppNotifier::error(this, printScreenText("Failed to generate PDF"));
        }
    } catch (const std::exception& error) {
        if (self) {
            AppNotifier::error(this,
                               Lang::translate(QStringLiteral("Error: %1")).arg(AppError::messageOf(error)));
        }
    }
}

void PrintBarcodeScreen::_printBarcodes() {
    AppNotifier::warning(this, printScreenText("🖨️ Print functionality coming soon..."));
}

// Takes the row by value because _onAction() returns at the first wait, and a reference to its
// local copy would then point to nothing. The permission is checked again here, apart from whether
// the model offers the bin.
QCoro::Task<void> PrintBarcodeScreen::_deleteBarcode(GeneratedBarcode row) {
    QPointer<PrintBarcodeScreen> self(this);
    if (!_users || !_users->hasPermission(QStringLiteral("barcode"), QStringLiteral("delete"))) {
        AppNotifier::error(this, printScreenText("You don't have permission to delete barcodes."));
        co_return;
    }
    // The name is filled in last, so a percent sign followed by a digit in it is not taken for a
    // placeholder. Number 12 and the name Tea give "barcode #12 for Tea?".
    auto* message = new MessageDialog(window(), printScreenText("Delete Barcode"),
                                      QStringLiteral("Are you sure you want to delete barcode #%1 for %2?")
                                          .arg(row.sequenceNumber)
                                          .arg(row.productName),
                                      440);
    message->setObjectName(QStringLiteral("deleteBarcodeDialog"));
    message->addButton(printScreenText("Cancel"), QStringLiteral("deleteBarcodeCancel"), MessageDialog::Answer::reject, false);
    message->addButton(printScreenText("Delete"), QStringLiteral("deleteBarcodeConfirm"), MessageDialog::Answer::accept, false)
        ->setProperty("variant", "destructive");
    QPointer<QDialog> dialog = message;
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog belongs to the window and may have been destroyed with it.
    if (!dialog) {
        co_return;
    }
    // The answer is read before the dialog is released, and the release comes before the tests
    // below, so the dialog also goes away after Cancel or when the screen is closed.
    const bool confirmed = dialog->result() == QDialog::Accepted;
    dialog->deleteLater();
    if (!self || !confirmed) {
        co_return;
    }
    // Deleting works by id, so a row without one is reported as a failed delete.
    if (!row.id) {
        AppNotifier::error(this, printScreenText("Failed to delete barcode"));
        co_return;
    }
    QPointer<BarcodeProvider> barcodes = _barcodes;
    // Stays false when the provider is gone, which leads to the same failure message as a refused
    // delete.
    bool deleted = false;
    if (barcodes) {
        deleted = co_await barcodes->deleteBarcode(*row.id);
    }
    if (!self) {
        co_return;
    }
    if (deleted) {
        AppNotifier::success(this, printScreenText("Barcode deleted successfully"));
    } else {
        AppNotifier::error(this, printScreenText("Failed to delete barcode"));
    }
}

/*
 * Shows one order as a receipt with its lines, totals and payment, and leaves printing and saving
 * to a ReceiptProvider. The constructor first settles the figures and the lines to show, then
 * builds the sections from top to bottom, so the builders only read members. A change of currency
 * rebuilds the three sections that hold amounts and swaps them in place. The provider's changed
 * signal runs refreshActions, which keeps both buttons off during a job or when the stored lines
 * could not be read.
 */
#include "desktop_screens/pos/receipt_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/money.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/system_document_printer.h"
#include "providers/pos_provider.h"
#include "providers/receipt_provider.h"
#include "providers/settings_provider.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor receiptTeal(0x00, 0x5F, 0x6B);
const QColor receiptGrey(0x75, 0x75, 0x75);
const QColor receiptGreen(0x2E, 0x7D, 0x32);

QFrame* receiptBox(QWidget* parent) {
    auto* box = new QFrame(parent);
    // The selector names the box because QLabel is a QFrame too: a plain QFrame rule would give
    // the labels inside the same background and corners.
    box->setStyleSheet(QStringLiteral("QFrame#receiptBox { background: #F1F8F9; border-radius: 8px; }"));
    box->setObjectName(QStringLiteral("receiptBox"));
    return box;
}

// A label at the left and its value at the right.
void receiptRow(QVBoxLayout* column, QWidget* parent, const QString& label, const QString& value, bool bold,
                const std::optional<QColor>& colour = std::nullopt, const QString& objectName = {}) {
    // Made without a parent: addLayout at the end hands it to the column. The labels belong to the
    // box from the start.
    auto* row = new QHBoxLayout;
    auto* left = new QLabel(label, parent);
    left->setStyleSheet(QStringLiteral("color: #757575;"));
    auto* right = new QLabel(value, parent);
    right->setObjectName(objectName);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without a colour of its own the value is teal. One that is not bold is still semi-bold
    // (600), so it stands out from its grey label.
    right->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;")
                             .arg(colour.value_or(receiptTeal).name(), bold ? QStringLiteral("700") : QStringLiteral("600")));
    row->addWidget(left);
    row->addStretch();
    row->addWidget(right);
    column->addLayout(row);
}

} // namespace

// A cart list, even an empty one, marks the sale just placed, and no list marks a stored order.
// That choice decides the source of the lines here and which provider call print and download
// make. Without settings, no currency change is followed.
ReceiptDialog::ReceiptDialog(const Order& order, std::optional<QList<CartItem>> cartItems, SettingsProvider* settings,
                             QWidget* parent)
    : OverlayDialog(parent, OutsideClick::closes)
    , _order(order)
    , _figures(ReceiptFigures::amountsOf(order))
    , _cartItems(std::move(cartItems))
    , _receipts(new ReceiptProvider(settings, this)) {
    SystemDocumentPrinter::installIfNone();
    setObjectName(QStringLiteral("receiptDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Receipt")));
    QList<ReceiptItem> stored;
    // A failure here does not stop the dialog: stored stays empty and the message is kept, which
    // later puts a notice above the lines and turns both buttons off.
    try {
        stored = ReceiptFigures::itemsOf(_order.items);
    } catch (const std::exception& error) {
        _unreadableLines = AppError::messageOf(error);
        qWarning().noquote() << "Order lines not shown: " + *_unreadableLines;
    }
    // Cart lines and stored lines are matched by position alone. A row past the stored ones has no
    // transfer: with three cart lines and two stored, the third gets none. When the stored lines
    // could not be read, the cart lines are still shown, without notes.
    const auto transferOf = [&stored](qsizetype row) {
        return row < stored.size() ? stored.at(row).transfer : std::nullopt;
    };
    if (_cartItems) {
        // The sale just placed: its lines as the cart held them (with their SKUs), in the order's order.
        for (qsizetype row = 0; row < _cartItems->size(); ++row) {
            const CartItem& item = _cartItems->at(row);
            _lines.append({item.product.name, item.product.sku, item.quantity, PosProvider::lineTotal(item),
                           transferOf(row)});
        }
    } else {
        for (qsizetype row = 0; row < stored.size(); ++row) {
            const ReceiptItem& item = stored.at(row);
            // Stored lines are shown without a SKU: the empty text makes buildItemsList leave that
            // line out.
            _lines.append({item.productName, QString(), item.quantity, item.total, item.transfer});
        }
    }
    const DesignScale& scale = DesignScale::instance();
    _column = new QVBoxLayout(this);
    _column->setSpacing(scale.h(12));
    _column->addWidget(buildHeader());
    _column->addWidget(buildOrderInfo());
    // The three parts with amounts are kept in members, because showAmountsAgain has to find them
    // in the column to replace them.
    _column->addWidget(_itemsList = buildItemsList());
    _column->addWidget(_totals = buildTotals());
    _column->addWidget(_paymentInfo = buildPaymentInfo());
    _column->addWidget(buildActions());
    _column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
    setFixedWidth(scale.w(500));
    connect(_receipts, &ReceiptProvider::changed, this, &ReceiptDialog::refreshActions);
    if (settings != nullptr) {
        connect(settings, &SettingsProvider::currencyChanged, this, &ReceiptDialog::showAmountsAgain);
    }
    // Sets the buttons' first state. It must come after buildActions, which makes the buttons it
    // touches.
    refreshActions();
}

void ReceiptDialog::showAmountsAgain() {
    // Each pair holds the address of a member pointer and the builder for it, so the loop can both
    // replace the widget and store the new one. A further section with amounts needs its pair
    // here, or it would keep the old currency.
    for (auto [part, build] : {std::pair{&_itemsList, &ReceiptDialog::buildItemsList},
                               std::pair{&_totals, &ReceiptDialog::buildTotals},
                               std::pair{&_paymentInfo, &ReceiptDialog::buildPaymentInfo}}) {
        QWidget* made = (this->*build)();
        // replaceWidget puts the new part exactly where the old one was and returns the old layout
        // item, which now belongs to the caller. Deleting that item leaves the old widget alive as
        // a child of the dialog, so the widget is deleted separately.
        delete _column->replaceWidget(*part, made);
        delete *part;
        *part = made;
    }
}

QString ReceiptDialog::formatDate(const QDateTime& date) {
    // The month is written in English whatever language is chosen, and the clock has 24 hours:
    // five past two in the afternoon reads 14:05. An invalid date gives an empty text.
    return QLocale(QLocale::English).toString(date, QStringLiteral("d MMM yyyy, HH:mm"));
}

QWidget* ReceiptDialog::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(header);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("receipt"), receiptTeal, DesignScale::instance().w(28)));
    icon->setStyleSheet(QStringLiteral("background: #E0F2F1; border-radius: 8px; padding: 6px;"));
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(Lang::translate(QStringLiteral("Receipt")), header);
    title->setProperty("role", "heading");
    auto* number = new QLabel(Lang::translate(QStringLiteral("Order #%1")).arg(_order.orderNumber), header);
    number->setObjectName(QStringLiteral("receiptOrderTitle"));
    titles->addWidget(title);
    titles->addWidget(number);
    auto* close = new QPushButton(header);
    close->setObjectName(QStringLiteral("receiptCloseButton"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), receiptGrey));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(icon);
    // The titles take the spare width, which holds the close button at the right edge.
    row->addLayout(titles, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* ReceiptDialog::buildOrderInfo() {
    QFrame* box = receiptBox(this);
    auto* column = new QVBoxLayout(box);
    // A missing name and an empty one are treated alike below. A customer's real name is never
    // sent through the translation.
    const QString customer = _order.customerName.value_or(QString());
    // A sale without a customer is stored as "Walk in Customer": shown in the language chosen.
    const QString shownCustomer = customer.isEmpty() ? Lang::translate(QStringLiteral("Walk-in Customer"))
                                  : customer == QLatin1String("Walk in Customer") ? Lang::translate(customer)
                                                                                  : customer;
    receiptRow(column, box, Lang::translate(QStringLiteral("Order Number")), _order.orderNumber, true);
    receiptRow(column, box, Lang::translate(QStringLiteral("Date")), formatDate(_order.createdOn), false);
    receiptRow(column, box, Lang::translate(QStringLiteral("Customer")), shownCustomer, false, std::nullopt,
               QStringLiteral("receiptCustomer"));
    return box;
}

QWidget* ReceiptDialog::buildItemsList() {
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("receiptLines"));
    // The content follows the width of the area, so long names wrap instead of making the list
    // scroll sideways.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // A longer list scrolls inside this height, so a large order does not push the totals and
    // buttons down.
    area->setMaximumHeight(DesignScale::instance().h(200));
    auto* content = new QWidget(area);
    auto* grid = new QGridLayout(content);
    // Spare width is shared 3 to 1 to 1, so the name gets three fifths of it.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    if (_unreadableLines) {
        // The receipt is made of the stored lines: it can be neither printed nor saved.
        auto* unreadable = new QLabel(
            Lang::translate(
                QStringLiteral(
                    "The lines of this order cannot be read (%1). The receipt cannot be printed or saved."))
                .arg(*_unreadableLines),
            content);
        unreadable->setObjectName(QStringLiteral("receiptLinesUnreadable"));
        unreadable->setWordWrap(true);
        unreadable->setStyleSheet(QStringLiteral("color: #C62828;"));
        grid->addWidget(unreadable, 0, 0, 1, 3);
    }
    // The notice takes grid row 0 when there is one, so the first line then goes to row 1. Both
    // can appear together, since cart lines do not depend on the stored ones.
    const int firstRow = _unreadableLines ? 1 : 0;
    for (int row = 0; row < _lines.size(); ++row) {
        const Line& line = _lines.at(row);
        // The label shows rich text, so the product's own text is escaped before tags are added: a
        // name such as "A<B" would otherwise be read as markup. The SKU and the note are escaped
        // for the same reason.
        QString name = line.name.toHtmlEscaped();
        if (!line.sku.isEmpty()) {
            name += QStringLiteral("<br><span style='color:#9E9E9E; font-size:small;'>SKU: %1</span>")
                        .arg(line.sku.toHtmlEscaped());
        }
        // The note gets its amounts through MoneyText, so they are written as in the other columns
        // and follow a rebuild. It is empty for a line without a transfer.
        const QString note = line.transfer
                                 ? line.transfer->note([](Money amount) { return MoneyText::shown(amount); })
                                 : QString();
        if (!note.isEmpty()) {
            name += QStringLiteral("<br><span style='color:#00695C; font-size:small;'>%1</span>")
                        .arg(note.toHtmlEscaped());
        }
        auto* nameLabel = new QLabel(name, content);
        // Set outright rather than detected: a name without a SKU or note holds no tags, so it
        // could be taken as plain text and show "&amp;" where "&" is meant.
        nameLabel->setTextFormat(Qt::RichText);
        nameLabel->setWordWrap(true);
        auto* quantity = new QLabel(QStringLiteral("x") + QString::number(line.quantity), content);
        quantity->setAlignment(Qt::AlignCenter);
        auto* total = new QLabel(MoneyText::shown(line.total), content);
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(nameLabel, firstRow + row, 0);
        grid->addWidget(quantity, firstRow + row, 1);
        grid->addWidget(total, firstRow + row, 2);
    }
    // The area takes ownership of the content, so deleting the area in showAmountsAgain removes
    // the lines too.
    area->setWidget(content);
    return area;
}

QWidget* ReceiptDialog::buildTotals() {
    // The amounts come from the figures worked out once from the order; nothing is summed from the
    // lines on show.
    QFrame* box = receiptBox(this);
    auto* column = new QVBoxLayout(box);
    receiptRow(column, box, Lang::translate(QStringLiteral("Subtotal")), MoneyText::shown(_figures.subtotal),
               false);
    // Only a discount above zero gets a row. The minus sign is added here as text, in front of the
    // positive amount. Tax below follows the same rule, while subtotal and total are shown even at
    // zero.
    if (_figures.discount.isPositive()) {
        receiptRow(column, box, Lang::translate(QStringLiteral("Discount")),
                   QStringLiteral("- ") + MoneyText::shown(_figures.discount), false, receiptGreen,
                   QStringLiteral("receiptDiscount"));
    }
    if (_figures.tax.isPositive()) {
        receiptRow(column, box, Lang::translate(QStringLiteral("Tax")), MoneyText::shown(_figures.tax),
                   false);
    }
    auto* divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    receiptRow(column, box, Lang::translate(QStringLiteral("Total")), MoneyText::shown(_figures.totalAmount),
               true, std::nullopt, QStringLiteral("receiptTotal"));
    return box;
}

QWidget* ReceiptDialog::buildPaymentInfo() {
    QFrame* box = receiptBox(this);
    auto* column = new QVBoxLayout(box);
    // Unlike discount and tax, cash received and change keep their rows at zero.
    receiptRow(column, box, Lang::translate(QStringLiteral("Cash Received")),
               MoneyText::shown(_figures.cashReceived), false);
    receiptRow(column, box, Lang::translate(QStringLiteral("Change")), MoneyText::shown(_figures.change),
               false, receiptGreen);
    // The method is stored in English ("Cash", "Card"); it is shown as its button names it.
    receiptRow(column, box, Lang::translate(QStringLiteral("Payment Method")),
               Lang::translate(_order.paymentMethod), true);
    return box;
}

QWidget* ReceiptDialog::buildActions() {
    auto* actions = new QWidget(this);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    _download = new QPushButton(AppIcons::icon(QStringLiteral("download"), receiptTeal),
                                Lang::translate(QStringLiteral("Download PDF")), actions);
    _download->setObjectName(QStringLiteral("receiptDownloadButton"));
    _print = new BusyButton(Lang::translate(QStringLiteral("Print Receipt")), actions);
    _print->setObjectName(QStringLiteral("receiptPrintButton"));
    _print->setIcon(AppIcons::icon(QStringLiteral("printer"), Qt::white));
    _print->setProperty("variant", "primary");
    // A click handler cannot await, so the coroutine is handed to DetachedTask with a name for the
    // job. The same holds for printing.
    connect(_download, &QPushButton::clicked, this,
            [this] { DetachedTask::start(download(), QStringLiteral("Receipt download")); });
    connect(_print, &QPushButton::clicked, this, [this] { DetachedTask::start(print(), QStringLiteral("Receipt print")); });
    // Print gets twice the width of the download button.
    row->addWidget(_download, 1);
    row->addWidget(_print, 2);
    return actions;
}

void ReceiptDialog::refreshActions() {
    // Both jobs run through the same provider, so either one turns both buttons off until it ends.
    const bool busy = _receipts->isLoading();
    const bool printable = !_unreadableLines.has_value();
    _download->setEnabled(!busy && printable);
    _print->setBusy(busy);
    // Set after setBusy so that this rule has the last word: an idle dialog with unreadable lines
    // still keeps the button off.
    _print->setEnabled(!busy && printable);
}

QCoro::Task<void> ReceiptDialog::print() {
    // The dialog can be destroyed while the job is awaited, and the provider, its child, goes with
    // it. These pointers then turn null, which is the only way to tell afterwards.
    QPointer<ReceiptDialog> self(this);
    QPointer<ReceiptProvider> receipts(_receipts);
    bool printed = false;
    if (_cartItems) {
        printed = co_await receipts->generateAndPrintReceipt(_order);
    } else {
        printed = co_await receipts->printOrderReceipt(_order);
    }
    // Nothing of this object may be touched after the await until this check has passed.
    if (!self || !receipts) {
        co_return;
    }
    // The printer took it, the dialog was cancelled (nothing to say), or it failed.
    if (printed) {
        AppNotifier::success(this, Lang::translate(QStringLiteral("Receipt sent to printer")));
    } else if (!receipts->printCancelled()) {
        // The provider's own message comes first; the general text is used when it left none.
        AppNotifier::error(
            this, receipts->error().value_or(Lang::translate(QStringLiteral("Could not generate receipt"))));
    }
}

QCoro::Task<void> ReceiptDialog::download() {
    // Guarded like print, since the wait here can also outlast the dialog.
    QPointer<ReceiptDialog> self(this);
    QPointer<ReceiptProvider> receipts(_receipts);
    bool saved = false;
    // The same split as in print: a sale just placed and a stored order go through different
    // provider calls, though both pass the same order.
    if (_cartItems) {
        saved = co_await receipts->generateAndDownloadReceipt(_order);
    } else {
        saved = co_await receipts->downloadOrderReceipt(_order);
    }
    if (!self || !receipts) {
        co_return;
    }
    if (saved) {
        // The path is read from the provider after the save has succeeded.
        AppNotifier::success(this, Lang::translate(QStringLiteral("Receipt saved to: %1"))
                                       .arg(receipts->savedPath().value_or(QString())));
    } else {
        AppNotifier::error(this, receipts->error().value_or(Lang::translate(QStringLiteral("Download failed"))));
    }
}

/*
 * Lays out one purchase as a column of labelled rows inside a modal-style dialog. The constructor
 * does all the work: it opens a frame that hands back the column, adds supplier, date, badges,
 * amounts, an optional description and the items in reading order, then closes the frame. Small
 * helpers build the value widgets, so plain values, badges and dividers look alike throughout.
 * Amounts and statuses are shown as the purchase carries them, with no recalculation here.
 */
#include "desktop_screens/dashboard_screen/purchase/purchase_details_dialog.h"

#include "core/localization/app_language.h"
#include "core/values/money.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/details_frame.h"
#include "models/purchase.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A QFrame line is drawn in the widget's foreground colour, so the style sheet sets "color" rather
// than a background.
QFrame* detailDivider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::border().name()));
    return line;
}

// A word in its colour: outlined (a thin border) or filled (the colour at 10 %).
QLabel* detailBadge(const QString& word, const QColor& colour, bool outlined) {
    auto* badge = new QLabel(word);
    // Only the background copy gets the alpha; the word itself keeps the full colour.
    QColor fill = colour;
    fill.setAlphaF(0.1);
    const DesignScale& scale = DesignScale::instance();
    // The fifth placeholder takes a whole declaration whose own colour is already filled in, so a
    // badge gets either a border or a background, not both. The fill is written as HexArgb because
    // the default name() drops the alpha and the background would come out solid.
    badge->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; padding: %2px %3px; border-radius: %4px; %5")
                             .arg(colour.name())
                             .arg(scale.h(3))
                             .arg(scale.w(10))
                             .arg(scale.r(10))
                             .arg(outlined ? QStringLiteral("border: 1px solid %1;").arg(colour.name())
                                           : QStringLiteral("background: %1;").arg(fill.name(QColor::HexArgb))));
    return badge;
}

// One line: the bold label, then its value at its width.
void addDetailRow(QVBoxLayout* column, const QString& objectName, const QString& label, QWidget* value) {
    DetailsFrame::addRow(column, objectName, label, value, false);
}

// The text can be selected with the mouse, so a reference or an amount can be copied out. The
// highlighted form is used for the total.
QLabel* detailText(const QString& text, bool highlighted = false) {
    auto* label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (highlighted) {
        label->setStyleSheet(QStringLiteral("font-weight: 700; color: #00ACC1;"));
    }
    return label;
}
} // namespace

// The purchase is read only while the dialog is being built and no reference to it is kept, so a
// caller may pass a local that ends before the dialog closes.
PurchaseDetailsDialog::PurchaseDetailsDialog(const Purchase& purchase, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("purchaseDetails"));
    // The title is translated before the reference is put in, so the lookup key stays the same for
    // each purchase and a translation may place the number where it likes.
    QVBoxLayout* column =
        DetailsFrame::open(this, Lang::translate(QStringLiteral("Purchase %1")).arg(purchase.reference));
    addDetailRow(column, QStringLiteral("detailSupplier"), QStringLiteral("Supplier:"),
                 detailText(PurchaseTableModel::supplierText(purchase)));
    // The fixed pattern gives the same form whatever the system locale: 5 March 2024 reads
    // 2024-03-05.
    addDetailRow(column, QStringLiteral("detailDate"), QStringLiteral("Date:"),
                 detailText(purchase.purchaseDay().toString(QStringLiteral("yyyy-MM-dd"))));
    // The status is filled and the payment status below is outlined, which keeps the two apart
    // even when their colours match. Both colours come from the table model's own functions.
    addDetailRow(column, QStringLiteral("detailStatus"), QStringLiteral("Status:"),
                 detailBadge(purchase.status, PurchaseTableModel::purchaseStatusColour(purchase.status), false));
    addDetailRow(column, QStringLiteral("detailPaymentStatus"), QStringLiteral("Payment Status:"),
                 detailBadge(purchase.paymentStatus, PurchaseTableModel::paymentStatusColour(purchase.paymentStatus),
                             true));
    column->addWidget(detailDivider());
    addDetailRow(column, QStringLiteral("detailSubtotal"), QStringLiteral("Subtotal:"),
                 detailText(purchase.subtotal.toString()));
    addDetailRow(column, QStringLiteral("detailTotal"), QStringLiteral("Total:"),
                 detailText(purchase.totalAmount.toString(), true));
    addDetailRow(column, QStringLiteral("detailPaid"), QStringLiteral("Paid:"),
                 detailText(purchase.paidAmount.toString()));
    addDetailRow(column, QStringLiteral("detailDue"), QStringLiteral("Due:"),
                 detailText(purchase.dueAmount.toString()));
    // The test is for the presence of a description, not for its length; without one, the divider
    // and heading are left out too.
    if (purchase.description) {
        column->addWidget(detailDivider());
        auto* heading = new QLabel(Lang::translate(QStringLiteral("Description:")));
        heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
        auto* description = detailText(*purchase.description);
        description->setObjectName(QStringLiteral("detailDescription"));
        description->setWordWrap(true);
        column->addWidget(heading);
        column->addWidget(description);
    }
    column->addWidget(detailDivider());
    auto* itemsHeading = new QLabel(Lang::translate(QStringLiteral("Items:")));
    itemsHeading->setObjectName(QStringLiteral("detailItemsHeading"));
    itemsHeading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(itemsHeading);
    // An item of 3 pieces reads like "• Soap - Qty: 3, Total: 12.50". The labels share one object
    // name, and a purchase without items leaves the heading on its own.
    for (const PurchaseItem& item : purchase.items) {
        auto* line = detailText(QStringLiteral("• ") + item.productName + QStringLiteral(" - Qty: ") +
                                QString::number(item.quantity) + QStringLiteral(", Total: ") +
                                item.totalCost.toString());
        line->setObjectName(QStringLiteral("detailItem"));
        column->addWidget(line);
    }
    DetailsFrame::close(this, column, QStringLiteral("detailClose"), 480, 560);
    // This changes the dialog's own top layout, which must exist by this point, so it stays after
    // the frame calls.
    layout()->setSpacing(DesignScale::instance().h(12));
}

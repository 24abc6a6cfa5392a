/*
 * Asks for an optional label and parks the current cart under it. holdSale() opens the dialog and
 * returns at once; accepting it later runs parkCart(), which calls the provider and reports the
 * outcome on the panel. The dialog itself does not touch the cart, so cancelling leaves it as it
 * was.
 */
#include "desktop_screens/pos/hold_sale_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/design_scale.h"
#include "providers/held_sales_provider.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Three outcomes, each with its own notice: true means stored, false means there was nothing to
// hold, and an exception means the store failed.
void parkCart(QWidget* panel, HeldSalesProvider& held, const QString& label) {
    try {
        if (held.holdCurrentCart(label)) {
            AppNotifier::success(panel, Lang::translate(QStringLiteral("Sale held")));
        } else {
            AppNotifier::warning(panel, Lang::translate(QStringLiteral("Cart is empty")));
        }
    } catch (const std::exception& error) {
        // The cart stays: the till is reset only after the row is stored.
        AppNotifier::error(
            panel,
            Lang::translate(QStringLiteral("Could not hold the sale: %1")).arg(AppError::messageOf(error)));
    }
}

} // namespace

HoldSaleDialog::HoldSaleDialog(QWidget* parent)
    : OverlayDialog(parent, OutsideClick::closes)
    , _label(new QLineEdit(this)) {
    setObjectName(QStringLiteral("holdSaleDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Hold Sale")));
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(Lang::translate(QStringLiteral("Hold Sale")), this);
    heading->setProperty("role", "heading");
    auto* caption = new QLabel(Lang::translate(QStringLiteral("Label (optional)")), this);
    _label->setObjectName(QStringLiteral("holdLabelField"));
    _label->setPlaceholderText(Lang::translate(QStringLiteral("e.g. Table 5 / Ahmed")));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(Lang::translate(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("holdCancelButton"));
    QPushButton* hold = buttons->addButton(Lang::translate(QStringLiteral("Hold")), QDialogButtonBox::AcceptRole);
    hold->setObjectName(QStringLiteral("holdConfirmButton"));
    hold->setProperty("variant", "primary");
    // Enter in the label field presses Hold, so a sale can be parked without the mouse, with or
    // without a label.
    hold->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(heading);
    column->addWidget(caption);
    column->addWidget(_label);
    column->addWidget(buttons);
    const DesignScale& scale = DesignScale::instance();
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(16));
    setMinimumWidth(scale.w(400));
    _label->setFocus();
}

// The text as typed, blanks included; the held sales list trims it when it makes a title.
QString HoldSaleDialog::label() const {
    return _label->text();
}

void HoldSaleDialog::holdSale(QWidget* panel, HeldSalesProvider& held) {
    auto* dialog = new HoldSaleDialog(panel);
    // The dialog outlives this call, so it is made on the heap and deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Through the panel: a "Hold" that comes after the panel has gone parks nothing.
    connect(dialog, &QDialog::accepted, panel,
            [panel, dialog, &held] { parkCart(panel, held, dialog->label()); });
    dialog->open();
}

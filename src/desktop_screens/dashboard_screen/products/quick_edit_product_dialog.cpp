/*
 * Builds a modal form over a copy of one product and turns its fields back into a product on
 * request. Pressing save only emits a signal; the owner then reads editedProduct, stores the
 * result, shows progress through setSaving and closes the dialog itself. The product handed in
 * stays untouched, and so does the copy, which supplies the value for each field that cannot be
 * read.
 */
#include "desktop_screens/dashboard_screen/products/quick_edit_product_dialog.h"

#include "core/values/decimal_text.h"
#include "core/localization/app_language.h"
#include "core/values/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The numeric flag only hints at a suitable on-screen keyboard. It does not stop letters from
// being typed, which is why the helpers that read the fields need a fallback value.
QLineEdit* quickEditField(const QString& name, const QString& text, bool numeric, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(name);
    if (numeric) {
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    return field;
}

// A label above its field.
QWidget* quickEditCell(const QString& label, QLineEdit* field, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(Lang::translate(label), cell);
    caption->setProperty("role", "fieldLabel");
    column->addWidget(caption);
    column->addWidget(field);
    return cell;
}

// Text that Money::parse does not accept leaves the current amount in place, so a typing slip
// cannot turn a price into zero.
Money quickEditAmount(const QLineEdit* field, Money current) {
    return Money::parse(field->text()).value_or(current);
}

// Surrounding spaces are ignored, so " 15 " gives 15. An empty field, "12.5" or a number too large
// for 64 bits fails to convert and gives back the current count.
qint64 quickEditCount(const QLineEdit* field, qint64 current) {
    bool ok = false;
    const qint64 count = field->text().trimmed().toLongLong(&ok);
    return ok ? count : current;
}
} // namespace

// The fields are created with the dialog as parent and filled at once from the product; the
// layouts built below then move each one into its labelled cell. Everything is owned through Qt's
// parent chain, so nothing has to be deleted by hand.
QuickEditProductDialog::QuickEditProductDialog(const Product& product, QWidget* parent)
    : QDialog(parent)
    , _product(product)
    , _name(quickEditField(QStringLiteral("editName"), product.name, false, this))
    , _purchasePrice(quickEditField(QStringLiteral("editPurchasePrice"),
                                    DecimalText::of(product.purchasePrice), true, this))
    , _salePrice(
          quickEditField(QStringLiteral("editSalePrice"), DecimalText::of(product.salePrice), true, this))
    , _quantity(quickEditField(QStringLiteral("editQuantity"), QString::number(product.quantity), true, this))
    , _quantityAlert(quickEditField(QStringLiteral("editQuantityAlert"),
                                    QString::number(product.quantityAlert), true, this))
    , _save(new BusyButton(Lang::translate(QStringLiteral("Save Changes")), this))
    , _cancel(new QPushButton(Lang::translate(QStringLiteral("Cancel")), this)) {
    setObjectName(QStringLiteral("quickEditDialog"));
    const QString title = Lang::translate(QStringLiteral("Edit Product"));
    setWindowTitle(title);
    setModal(true);
    const DesignScale& scale = DesignScale::instance();

    auto* column = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    auto* pencil = new QLabel(this);
    pencil->setPixmap(AppIcons::pixmap(QStringLiteral("edit"), AppTheme::primary(), scale.r(22)));
    auto* heading = new QLabel(title, this);
    heading->setProperty("role", "heading");
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("closeDialog"));
    close->setProperty("variant", "text");
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::textMuted()));
    close->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(pencil);
    titleRow->addWidget(heading);
    titleRow->addStretch();
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    auto* grid = new QGridLayout;
    grid->addWidget(quickEditCell(QStringLiteral("Product Name"), _name, this), 0, 0);
    grid->addWidget(quickEditCell(QStringLiteral("Purchase Price"), _purchasePrice, this), 0, 1);
    grid->addWidget(quickEditCell(QStringLiteral("Sale Price"), _salePrice, this), 1, 0);
    grid->addWidget(quickEditCell(QStringLiteral("Quantity"), _quantity, this), 1, 1);
    grid->addWidget(quickEditCell(QStringLiteral("Quantity Alert"), _quantityAlert, this), 2, 0);
    grid->setHorizontalSpacing(scale.w(16));
    grid->setVerticalSpacing(scale.h(12));
    column->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel->setObjectName(QStringLiteral("cancelEdit"));
    _cancel->setCursor(Qt::PointingHandCursor);
    _save->setObjectName(QStringLiteral("saveEdit"));
    _save->setProperty("variant", "primary");
    _save->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(_cancel);
    buttons->addWidget(_save);
    column->addLayout(buttons);

    // The close mark and Cancel both reject the dialog, whereas Save does not accept it. The form
    // therefore stays open with what was typed until the owner closes it, which leaves room for
    // another try after a failed save.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &QuickEditProductDialog::saveRequested);

    column->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(24));
    column->setSpacing(scale.h(16));
    setFixedWidth(scale.w(700));
}

// Starts from the stored copy, so whatever the form does not show, such as the id, is carried over
// unchanged. With a quantity of 10, typing "12" gives 12 while "12x" keeps 10. Each call begins
// again from the same copy, so repeated calls do not build on one another.
Product QuickEditProductDialog::editedProduct() const {
    Product edited = _product;
    const QString name = _name->text().trimmed();
    if (!name.isEmpty()) {
        edited.name = name;
    }
    edited.purchasePrice = quickEditAmount(_purchasePrice, _product.purchasePrice);
    edited.salePrice = quickEditAmount(_salePrice, _product.salePrice);
    edited.quantity = quickEditCount(_quantity, _product.quantity);
    edited.quantityAlert = quickEditCount(_quantityAlert, _product.quantityAlert);
    edited.margin.reset();
    edited.isSynced = 0;
    return edited;
}

// Only the save button is affected: Cancel and the fields stay usable during a save, so later
// typing is not part of a product already read. The owner has to pass false again after a failure,
// or the button stays busy.
void QuickEditProductDialog::setSaving(bool saving) {
    _save->setBusy(saving);
}

/*
 * Builds a modal form for adding stock to one product: its name, the quantity on hand, one input
 * and two buttons. The constructor lays everything out from top to bottom and wires the signals
 * last. The close icon and Cancel both reject the dialog, while the update button only emits
 * updateRequested() and leaves the dialog open. The typed text is not checked here; it is read
 * through quantityField().
 */
#include "desktop_screens/dashboard_screen/products/restock_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The product is read only while the constructor runs: its name and quantity become label texts,
// so a later change of the stock does not show here.
RestockDialog::RestockDialog(const Product& product, QWidget* parent)
    : QDialog(parent)
    , _quantity(new QLineEdit(this))
    , _update(new QPushButton(QStringLiteral("Update Stock"), this)) {
    setObjectName(QStringLiteral("restockDialog"));
    setModal(true);
    setWindowTitle(Lang::translate(QStringLiteral("Restock Product")));
    const DesignScale& scale = DesignScale::instance();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
    column->setSpacing(scale.h(12));

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(Lang::translate(QStringLiteral("Restock Product")), this);
    title->setProperty("role", "heading");
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("restockClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::textMuted()));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    auto* name = new QLabel(product.name, this);
    name->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(name);
    auto* stock =
        new QLabel(Lang::translate(QStringLiteral("Current Stock: %1")).arg(product.quantity), this);
    stock->setObjectName(QStringLiteral("restockCurrentStock"));
    stock->setProperty("role", "muted");
    column->addWidget(stock);

    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(0);
    auto* label = new QLabel(QStringLiteral("Add Quantity"), this);
    label->setProperty("role", "fieldLabel");
    auto* required = new QLabel(QStringLiteral(" *"), this);
    required->setProperty("role", "required");
    labelRow->addWidget(label);
    labelRow->addWidget(required);
    labelRow->addStretch();
    column->addLayout(labelRow);
    // No validator is set, so the field can hold any text, or none, when updateRequested() is
    // emitted.
    _quantity->setObjectName(QStringLiteral("restockQuantity"));
    column->addWidget(_quantity);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("restockCancel"));
    _update->setObjectName(QStringLiteral("restockUpdate"));
    _update->setProperty("variant", "primary");
    // As the default button it is also pressed by Enter in the quantity field.
    _update->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(_update);
    column->addLayout(buttons);
    setFixedWidth(scale.w(420));

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_update, &QPushButton::clicked, this, &RestockDialog::updateRequested);
    // Focus set before the dialog is shown takes effect once its window becomes active, so typing
    // goes straight into the quantity.
    _quantity->setFocus();
}

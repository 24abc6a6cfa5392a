/*
 * Asks for the name of a new category in a small modal dialog, sized by the design scale. It
 * closes as accepted only once the trimmed name has some text, and the caller then reads it
 * through name().
 */
#include "desktop_screens/dashboard_screen/products/add_category_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/design_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddCategoryDialog::AddCategoryDialog(QWidget* parent)
    : QDialog(parent)
    , _name(new QLineEdit(this))
    , _add(new QPushButton(Lang::translate(QStringLiteral("Add")), this)) {
    setObjectName(QStringLiteral("addCategoryDialog"));
    setModal(true);
    setWindowTitle(Lang::translate(QStringLiteral("Add Category")));
    const DesignScale& scale = DesignScale::instance();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
    column->setSpacing(scale.h(14));
    auto* title = new QLabel(Lang::translate(QStringLiteral("Add Category")), this);
    title->setProperty("role", "heading");
    column->addWidget(title);
    _name->setObjectName(QStringLiteral("categoryNameField"));
    _name->setPlaceholderText(Lang::translate(QStringLiteral("Category name")));
    column->addWidget(_name);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("categoryCancel"));
    _add->setObjectName(QStringLiteral("categoryAdd"));
    _add->setProperty("variant", "primary");
    // Enter in the name field presses this button, so the name can be confirmed from the keyboard.
    _add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(_add);
    column->addLayout(buttons);
    setFixedWidth(scale.w(400));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // accept() is called here and not connected directly, so that a name of blanks only, which
    // trims to nothing, leaves the dialog open.
    connect(_add, &QPushButton::clicked, this, [this] {
        if (!name().isEmpty()) {
            accept();
        }
    });
    _name->setFocus();
}

// Trimmed at each call, so the check on "Add" and the caller see the same text: "  Drinks " gives
// "Drinks".
QString AddCategoryDialog::name() const {
    return _name->text().trimmed();
}

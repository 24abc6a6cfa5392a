/*
 * Builds the form for adding or editing a category: a name, an active switch and the buttons. The
 * optional category passed in decides the mode, that is the title, the text of the confirm button
 * and the starting values. The dialog itself stores and checks nothing here; the entered values
 * are read through nameText() and isActive().
 */
#include "desktop_screens/dashboard_screen/products/category_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/dialog_title_row.h"
#include "core/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Returns rich text with a star in the danger colour. The translated text is escaped first, so
// that characters such as < or & appear as written and are not read as markup; the label must be
// set to Qt::RichText.
QString CategoryDialog::requiredLabel(const QString& text) {
    return Lang::translate(text).toHtmlEscaped() +
           QStringLiteral("<span style=\"color:%1\"> *</span>").arg(AppTheme::danger().name());
}

CategoryDialog::CategoryDialog(const std::optional<Category>& editing, QWidget* parent)
    : QDialog(parent)
    , _editing(editing)
    , _name(new QLineEdit(this))
    , _status(new ToggleSwitch(this))
    , _confirm(new QPushButton(this))
    , _cancel(new QPushButton(Lang::translate(QStringLiteral("Cancel")), this))
    , _close(new QPushButton(this)) {
    setObjectName(QStringLiteral("categoryDialog"));
    const QString title =
        Lang::translate(editing ? QStringLiteral("Edit Category") : QStringLiteral("Add Category"));
    setWindowTitle(title);
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->addLayout(DialogTitleRow::make(title, _close, this));

    auto* nameLabel = new QLabel(requiredLabel(QStringLiteral("Category")), this);
    nameLabel->setTextFormat(Qt::RichText);
    // Dynamic properties such as this one can be matched by style sheet selectors.
    nameLabel->setProperty("role", "fieldLabel");
    column->addWidget(nameLabel);
    _name->setObjectName(QStringLiteral("categoryName"));
    _name->setPlaceholderText(Lang::translate(QStringLiteral("Enter category name")));
    column->addWidget(_name);

    auto* statusRow = new QHBoxLayout;
    auto* statusLabel = new QLabel(requiredLabel(QStringLiteral("Status")), this);
    statusLabel->setTextFormat(Qt::RichText);
    statusLabel->setProperty("role", "fieldLabel");
    statusRow->addWidget(statusLabel);
    statusRow->addStretch();
    _status->setObjectName(QStringLiteral("categoryStatus"));
    statusRow->addWidget(_status);
    column->addLayout(statusRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel->setObjectName(QStringLiteral("cancelCategory"));
    _cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(_cancel);
    _confirm->setObjectName(QStringLiteral("confirmCategory"));
    _confirm->setProperty("variant", "primary");
    _confirm->setCursor(Qt::PointingHandCursor);
    _confirm->setText(
        Lang::translate(editing ? QStringLiteral("Update Category") : QStringLiteral("Add Category")));
    // As the default button it is also pressed by Enter in the name field.
    _confirm->setDefault(true);
    buttons->addWidget(_confirm);
    column->addLayout(buttons);

    _name->setText(editing ? editing->name : QString());
    // A new category starts as active; an edited one keeps its status.
    _status->setChecked(editing ? editing->status : true);

    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Confirming leads to confirmed and not straight to accept(), unlike the two buttons above,
    // which reject the dialog at once.
    connect(_confirm, &QPushButton::clicked, this, &CategoryDialog::confirmed);

    const DesignScale& scale = DesignScale::instance();
    column->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(24));
    column->setSpacing(scale.h(12));
    // Just the width is fixed; the height follows from the layout.
    setFixedWidth(scale.w(480));
}

// The text as typed, with surrounding spaces; trimming and the check for an empty name are left to
// the caller.
QString CategoryDialog::nameText() const {
    return _name->text();
}

bool CategoryDialog::isActive() const {
    return _status->isChecked();
}

/*
 * Builds the quick add form and turns its fields into a stored customer. The add button leads to
 * saveCustomer, which checks the names, has typedCustomer build the record and gives it to the
 * register. Only a stored customer closes the dialog by this path and is announced through
 * customerAdded; each failure before that shows a message and leaves the typed fields open.
 */
#include "desktop_screens/pos/pos_customer_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/widgets/contact_fields.h"
#include "providers/customer_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QFrame* quickAddRule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:%1").arg(AppTheme::border().name()));
    return rule;
}
} // namespace

// The three buttons are created without a parent; adding their rows to the dialog's layout makes
// the dialog their parent, and so their owner. The register pointer may be null: the form still
// opens, and saveCustomer reports it.
POSCustomerDialog::POSCustomerDialog(CustomerProvider* customers, QWidget* parent)
    : OverlayDialog(parent, OutsideClick::closes)
    , _customers(customers)
    , _add(new BusyButton(Lang::translate(QStringLiteral("Add Customer"))))
    , _cancel(new QPushButton(Lang::translate(QStringLiteral("Cancel"))))
    , _close(new QPushButton) {
    const DesignScale& scale = DesignScale::instance();
    setObjectName(QStringLiteral("posCustomerDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Add Customer")));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
    column->setSpacing(scale.h(12));
    auto* titleRow = new QHBoxLayout;
    auto* heading = new QLabel(Lang::translate(QStringLiteral("Add Customer")), this);
    heading->setProperty("role", "heading");
    titleRow->addWidget(heading);
    titleRow->addStretch();
    _close->setObjectName(QStringLiteral("closeQuickAdd"));
    _close->setProperty("variant", "closeCircle");
    _close->setCursor(Qt::PointingHandCursor);
    _close->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white));
    titleRow->addWidget(_close);
    column->addLayout(titleRow);
    column->addWidget(quickAddRule(this));

    _fields = new ContactFields(ContactFields::quickAddOptions(), this);
    column->addWidget(_fields);
    column->addWidget(quickAddRule(this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel->setObjectName(QStringLiteral("cancelQuickAdd"));
    _cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(_cancel);
    _add->setObjectName(QStringLiteral("saveQuickAdd"));
    _add->setProperty("variant", "primary");
    // QDialog clicks its default button on Enter, so the form can be saved from the keyboard.
    _add->setDefault(true);
    buttons->addWidget(_add);
    column->addLayout(buttons);

    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_add, &QPushButton::clicked, this, &POSCustomerDialog::saveCustomer);

    setFixedWidth(scale.w(750));
    // Comes last, when the fields exist and are in the layout.
    firstNameField()->setFocus();
}

QLineEdit* POSCustomerDialog::firstNameField() const {
    return _fields->firstName();
}

QLineEdit* POSCustomerDialog::lastNameField() const {
    return _fields->lastName();
}

QLineEdit* POSCustomerDialog::phoneField() const {
    return _fields->phone();
}

QLineEdit* POSCustomerDialog::addressField() const {
    return _fields->address();
}

// The fixed values are set after the fields are written, so they win over anything writeTo puts
// there. The creation time is that of the call: two calls with the same fields give different
// times.
Customer POSCustomerDialog::typedCustomer() const {
    Customer customer;
    _fields->writeTo(customer);
    customer.status = true;
    customer.imagePath = QString();
    customer.createdOn = QDateTime::currentDateTime();
    customer.isSynced = 0;
    return customer;
}

void POSCustomerDialog::saveCustomer() {
    // accept() hides the dialog, so a second click or Enter that arrives afterwards ends here
    // instead of storing the customer again.
    if (!isVisible()) {
        return;
    }
    // An empty text means that no required name is missing; otherwise the text itself is the
    // message shown.
    if (const QString missing = _fields->missingNames(); !missing.isEmpty()) {
        AppNotifier::error(this, missing);
        return;
    }
    if (!_customers) {
        AppNotifier::error(this,
                           Lang::translate(QStringLiteral("Error: the customer register is not available")));
        return;
    }
    // The register and customerAdded are given this same object, which is how the listener
    // receives the customer with its local id. Calling typedCustomer again for the signal would
    // lose that id.
    Customer customer = typedCustomer();
    if (!_customers->addCustomerFromTill(customer)) {
        // The register keeps why the store refused it; the dialog stays for another try.
        AppNotifier::error(this, _customers->errorMessage().value_or(Lang::translate(QStringLiteral("Add failed"))));
        return;
    }
    // Closing comes before the signal, so a listener that opens a window or moves the focus is not
    // competing with this dialog.
    accept();
    emit customerAdded(customer);
}

/*
 * Shows the sale's customer, or a button to choose one, as two pages of one stack. The till holds
 * the customer and this widget keeps no copy: refresh reads it on each changed signal and picks
 * the page. The buttons do not alter the display themselves; one asks for a picker through
 * selectRequested, the other clears the customer in the till, and the display follows from the
 * till's signal.
 */
#include "desktop_screens/pos/pos_customer_section.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "desktop_screens/pos/customer_picker_model.h"
#include "providers/pos_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Plain text matters because the labels show stored customer data: a name containing "<b>" appears
// as typed instead of being read as markup.
QLabel* sectionLineLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

// _details is created inside _body, and the four labels inside _details. Members are initialised
// in the order the class declares them, so the declarations must keep _body before _details and
// _details before the labels.
PosCustomerSection::PosCustomerSection(PosProvider& pos, QWidget* parent)
    : QWidget(parent)
    , _pos(pos)
    , _clear(new QPushButton(this))
    , _select(new QPushButton(this))
    , _body(new QStackedWidget(this))
    , _details(new QWidget(_body))
    , _name(sectionLineLabel(QStringLiteral("saleCustomerName"), _details))
    , _email(sectionLineLabel(QStringLiteral("saleCustomerEmail"), _details))
    , _phone(sectionLineLabel(QStringLiteral("saleCustomerPhone"), _details))
    , _place(sectionLineLabel(QStringLiteral("saleCustomerPlace"), _details)) {
    setObjectName(QStringLiteral("posCustomerSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(Lang::translate(QStringLiteral("Customer")), this);
    title->setStyleSheet(QStringLiteral("font-weight:700"));
    header->addWidget(title);
    header->addStretch();
    _clear->setObjectName(QStringLiteral("clearSaleCustomer"));
    _clear->setFlat(true);
    _clear->setCursor(Qt::PointingHandCursor);
    _clear->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::danger()));
    header->addWidget(_clear);
    column->addLayout(header);

    // The button: icon, text and the key's badge.
    _select->setObjectName(QStringLiteral("selectCustomer"));
    _select->setCursor(Qt::PointingHandCursor);
    auto* face = new QHBoxLayout(_select);
    face->setContentsMargins(10, 4, 10, 4);
    auto* icon = new QLabel(_select);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("person_add"), AppTheme::primary(), 18));
    auto* text = new QLabel(Lang::translate(QStringLiteral("Select Customer")), _select);
    text->setObjectName(QStringLiteral("selectCustomerText"));
    // The badge only displays the key; this constructor binds no shortcut to it.
    auto* badge = new QLabel(QStringLiteral("F2"), _select);
    badge->setObjectName(QStringLiteral("selectCustomerBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:4px;padding:1px 5px;font-size:11px}")
                             .arg(AppTheme::primarySoft().name(), AppTheme::primaryDark().name()));
    // The labels lie on top of the button and would otherwise receive the mouse events themselves;
    // transparent to the mouse, they let hovering and clicks reach the button.
    for (QLabel* part : {icon, text, badge}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    face->addWidget(icon);
    face->addWidget(text);
    face->addStretch();
    face->addWidget(badge);
    _select->setMinimumHeight(text->sizeHint().height() + 14);

    auto* lines = new QVBoxLayout(_details);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    _name->setStyleSheet(QStringLiteral("font-weight:700"));
    for (QLabel* line : {_name, _email, _phone, _place}) {
        lines->addWidget(line);
    }
    _body->addWidget(_select);
    _body->addWidget(_details);
    column->addWidget(_body);

    connect(_select, &QPushButton::clicked, this, &PosCustomerSection::selectRequested);
    // An empty optional stands for a sale without a customer.
    connect(_clear, &QPushButton::clicked, this, [this] { _pos.setCustomer(std::nullopt); });
    connect(&_pos, &PosProvider::changed, this, &PosCustomerSection::refresh);
    // The till may already have a customer when the section is built, and no signal announces
    // that, so the first state is read here.
    refresh();
}

// Brings the widget in line with the till and can be called at any time, as it depends on nothing
// but the current customer. Without one it returns early, before the optional is dereferenced; the
// old texts then stay in the labels of the hidden page and are overwritten before that page is
// shown again.
void PosCustomerSection::refresh() {
    const std::optional<Customer>& customer = _pos.customer();
    _clear->setVisible(customer.has_value());
    if (!customer) {
        _body->setCurrentWidget(_select);
        _body->setFixedHeight(_select->sizeHint().height());
        return;
    }
    _name->setText(customer->fullName());
    // The picker's own helper supplies the text, so an e-mail reads the same here as it does
    // there.
    _email->setText(CustomerPickerModel::emailShownOf(*customer));
    _phone->setText(customer->phone);
    _place->setText(customer->city + QStringLiteral(", ") + customer->country);
    _body->setCurrentWidget(_details);
    // A stacked widget sizes itself for its largest page, so the height is fixed from the details
    // page's own hint. It is taken after the texts are set, because the hint depends on them.
    _body->setFixedHeight(_details->sizeHint().height());
}

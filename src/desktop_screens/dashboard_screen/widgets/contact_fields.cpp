/*
 * Builds one contact form whose fields, labels, hints and trimming all follow from an Options
 * value fixed at construction. A form calls fill to show a contact, missingNames to check the
 * input and writeTo to store it; writeTo does not check the names itself. The quick rows leave the
 * e-mail, city, state, country and postal code widgets null, so code touching those must first
 * rule out quick rows. The country is kept as text beside its combo box, since the box can show
 * just the listed ones.
 */
#include "desktop_screens/dashboard_screen/widgets/contact_fields.h"

#include "core/localization/app_language.h"
#include "core/localization/enter_hint.h"
#include "core/widgets/design_scale.h"
#include "models/contact.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// A label above its field.
QVBoxLayout* contactColumn(QLabel* label, QWidget* field, int labelGap) {
    // Made without a parent: adding it to the form's layout hands over its ownership and gives the
    // label, also made without one, its parent widget.
    auto* column = new QVBoxLayout;
    column->setSpacing(labelGap);
    column->addWidget(label);
    column->addWidget(field);
    return column;
}
} // namespace

const QStringList& ContactFields::countries() {
    // The combo box is filled from this list and its index is used to look names up here, so both
    // must keep the same order.
    static const QStringList names{
        QStringLiteral("USA"),   QStringLiteral("Canada"),    QStringLiteral("Mexico"),
        QStringLiteral("UK"),    QStringLiteral("Germany"),   QStringLiteral("France"),
        QStringLiteral("Japan"), QStringLiteral("Australia"), QStringLiteral("Pakistan"),
        QStringLiteral("India"), QStringLiteral("China"),     QStringLiteral("Brazil")};
    return names;
}

ContactFields::Options ContactFields::customerOptions() {
    // Everything but the prefix stays at the struct's defaults, so changing a default there
    // changes the customer form.
    Options options;
    options.namePrefix = QStringLiteral("customer");
    return options;
}

ContactFields::Options ContactFields::supplierOptions(bool editing) {
    Options options;
    options.namePrefix = QStringLiteral("supplier");
    options.required = Required::bothNames;
    options.redAsterisks = true;
    options.hints = editing ? Hints::none : Hints::labelPrefixed;
    // When editing, trimming and the blank e-mail rule work together: an e-mail of spaces is
    // trimmed to nothing and stored as none. When adding, the same spaces are stored as typed.
    options.trim = editing ? Trim::everything : Trim::names;
    options.blankEmailIsNone = editing;
    options.rowGap = 12;
    return options;
}

ContactFields::Options ContactFields::quickAddOptions() {
    Options options;
    options.namePrefix = QStringLiteral("quick");
    options.rows = Rows::quick;
    options.hints = Hints::translated;
    options.trim = Trim::everything;
    return options;
}

ContactFields::ContactFields(const Options& options, QWidget* parent)
    : QWidget(parent)
    , _options(options) {
    const DesignScale& scale = DesignScale::instance();
    const bool full = options.rows == Rows::full;
    const bool bothNames = options.required == Required::bothNames;
    // Made in the order the tab key walks them.
    QLabel* firstLabel = nullptr;
    QLabel* lastLabel = nullptr;
    QLabel* emailLabel = nullptr;
    QLabel* phoneLabel = nullptr;
    QLabel* addressLabel = nullptr;
    QLabel* cityLabel = nullptr;
    QLabel* stateLabel = nullptr;
    QLabel* postalCodeLabel = nullptr;
    // Each call also hands back the field's label through its last argument; the labels of fields
    // that are not built stay null.
    _firstName = makeField("First Name", "FirstName", true, firstLabel);
    _lastName = makeField("Last Name", "LastName", bothNames, lastLabel);
    if (full) {
        _email = makeField("Email", "Email", false, emailLabel);
    }
    _phone = makeField("Phone", "Phone", false, phoneLabel);
    _address = makeField("Address", "Address", false, addressLabel);
    if (full) {
        _city = makeField("City", "City", false, cityLabel);
        _state = makeField("State", "State", false, stateLabel);
        _country = new QComboBox(this);
        _country->setObjectName(options.namePrefix + QStringLiteral("Country"));
        _country->addItems(countries());
        _country->setPlaceholderText(Lang::translate(QStringLiteral("Select Country")));
        // Adding items to an empty box selects the first one; clearing the selection lets the hint
        // show and keeps the form from displaying a country nobody chose.
        _country->setCurrentIndex(-1);
        // The activated signal comes from the user's choice and not from setCurrentIndex, so fill
        // can clear the selection for an unlisted country without wiping the kept text.
        connect(_country, &QComboBox::activated, this,
                [this](int index) { _countryText = countries().value(index); });
        _postalCode = makeField("Postal Code", "PostalCode", false, postalCodeLabel);
    }

    const int labelGap = scale.h(4);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(scale.h(options.rowGap));
    // Two fields side by side in equal halves; their labels stay level, and so do the fields.
    const auto addPair = [&](QLabel* leftLabel, QWidget* left, QLabel* rightLabel, QWidget* right) {
        auto* pair = new QGridLayout;
        pair->setHorizontalSpacing(scale.w(16));
        pair->setVerticalSpacing(labelGap);
        pair->setColumnStretch(0, 1);
        pair->setColumnStretch(1, 1);
        pair->addWidget(leftLabel, 0, 0);
        pair->addWidget(left, 1, 0);
        pair->addWidget(rightLabel, 0, 1);
        pair->addWidget(right, 1, 1);
        rows->addLayout(pair);
    };
    addPair(firstLabel, _firstName, lastLabel, _lastName);
    if (!full) {
        addPair(phoneLabel, _phone, addressLabel, _address);
        // The remaining rows use widgets and labels that are null for the quick rows.
        return;
    }
    rows->addLayout(contactColumn(emailLabel, _email, labelGap));
    rows->addLayout(contactColumn(phoneLabel, _phone, labelGap));
    rows->addLayout(contactColumn(addressLabel, _address, labelGap));
    addPair(cityLabel, _city, stateLabel, _state);
    // The country is a combo box and bypasses makeField, so its label is made here.
    addPair(makeLabel("Country", false), _country, postalCodeLabel, _postalCode);
}

QLabel* ContactFields::makeLabel(const char* label, bool required) const {
    const QString english = QString::fromLatin1(label);
    auto* caption = new QLabel;
    caption->setProperty("role", "fieldLabel");
    if (required && _options.redAsterisks) {
        caption->setTextFormat(Qt::RichText);
        // The label becomes rich text for the sake of the red asterisk, so the translation is
        // escaped to keep characters such as "<" or "&" literal.
        caption->setText(Lang::translate(english).toHtmlEscaped() +
                         QStringLiteral("<span style=\"color:#EF4444\"> *</span>"));
    } else {
        // The asterisk is part of the translation key: "First Name *" is looked up as a whole, not
        // as "First Name" with a star added afterwards.
        caption->setText(Lang::translate(required ? english + QStringLiteral(" *") : english));
    }
    return caption;
}

QLineEdit* ContactFields::makeField(const char* label, const char* name, bool required, QLabel*& caption) {
    QString english = QString::fromLatin1(label);
    // This star serves the hint alone. The customer form's first name gets the hint key "Enter
    // first name *", while the supplier form, with its red asterisks, passes on plain "First
    // Name".
    if (required && !_options.redAsterisks) {
        english += QStringLiteral(" *");
    }
    auto* field = new QLineEdit(this);
    field->setObjectName(_options.namePrefix + QString::fromLatin1(name));
    switch (_options.hints) {
    case Hints::translated:
        field->setPlaceholderText(Lang::translate(QStringLiteral("Enter ") + english.toLower()));
        break;
    case Hints::labelPrefixed:
        field->setPlaceholderText(EnterHint::of(english));
        break;
    case Hints::none:
        break;
    }
    // Takes the bare label, since makeLabel adds its own star; passing the extended text would
    // double it.
    caption = makeLabel(label, required);
    return field;
}

void ContactFields::fill(const Contact& contact) {
    _firstName->setText(contact.firstName);
    _lastName->setText(contact.lastName);
    _phone->setText(contact.phone);
    _address->setText(contact.address);
    if (_options.rows == Rows::quick) {
        return;
    }
    _email->setText(contact.email.value_or(QString()));
    _city->setText(contact.city);
    _state->setText(contact.state);
    _postalCode->setText(contact.postalCode);
    // The text is kept even if the list lacks it: indexOf then gives -1, the box shows its hint,
    // and writeTo still stores the original country.
    _countryText = contact.country;
    _country->setCurrentIndex(static_cast<int>(countries().indexOf(_countryText)));
}

QString ContactFields::missingNames() const {
    // Blanks are ignored here whatever the trim option says. A customer name of two spaces is
    // refused, yet " Ann " passes and is stored with its spaces.
    const bool firstMissing = _firstName->text().trimmed().isEmpty();
    if (_options.required == Required::bothNames) {
        return firstMissing || _lastName->text().trimmed().isEmpty()
                   ? Lang::translate(QStringLiteral("First name and last name are required"))
                   : QString();
    }
    return firstMissing ? Lang::translate(QStringLiteral("First name is required")) : QString();
}

QString ContactFields::storedText(const QLineEdit* field, bool isName) const {
    // With the names option " Ann " is stored as "Ann", while a phone typed as " 555 " keeps its
    // spaces.
    const bool trimmed = _options.trim == Trim::everything || (isName && _options.trim == Trim::names);
    return trimmed ? field->text().trimmed() : field->text();
}

QString ContactFields::storedEmail() const {
    return _email != nullptr ? storedText(_email, false) : QString();
}

void ContactFields::writeTo(Contact& contact) const {
    contact.firstName = storedText(_firstName, true);
    contact.lastName = storedText(_lastName, true);
    contact.phone = storedText(_phone, false);
    contact.address = storedText(_address, false);
    // Leaves the contact's e-mail, city, state, country and postal code untouched, as the quick
    // rows have no widgets for them.
    if (_options.rows == Rows::quick) {
        return;
    }
    const QString email = storedEmail();
    // The test sees the e-mail after trimming, so spaces count as blank only where the options
    // trim every text.
    if (email.isEmpty() && _options.blankEmailIsNone) {
        contact.email.reset();
    } else {
        contact.email = email;
    }
    contact.city = storedText(_city, false);
    contact.state = storedText(_state, false);
    // Read from the kept text rather than the box, which shows no selection for a country outside
    // the list.
    contact.country = _options.trim == Trim::everything ? _countryText.trimmed() : _countryText;
    contact.postalCode = storedText(_postalCode, false);
}

#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

struct Contact;
class QComboBox;
class QLabel;
class QLineEdit;

// The fields a customer or supplier form asks for, each under its label: first and last name,
// e-mail, phone, address, city, state, a country from a fixed list and postal code (the till's
// quick add shows only names, phone and address). The forms differ in which names they require,
// how they treat spaces and a blank e-mail and how they hint; each says so through its Options, and
// this class is the one place that applies them.
class ContactFields : public QWidget {
    Q_OBJECT
public:
    // full: names side by side, e-mail, phone, address, city beside state, country beside postal
    // code. quick: names side by side, phone beside address.
    enum class Rows { full, quick };
    // Which names must hold more than blanks.
    enum class Required { firstName, bothNames };
    // What is stored trimmed: nothing (exactly as typed), the names only, or every text.
    enum class Trim { nothing, names, everything };
    // The hint of a field, its English label being e.g. "First Name *":
    //   translated   - "Enter first name *" through the language table;
    //   labelPrefixed - "Enter " and the translated label in lower case;
    //   none         - no hint.
    enum class Hints { translated, labelPrefixed, none };

    struct Options {
        // Starts the fields' object names: "customer" makes "customerFirstName", "customerEmail", ...
        QString namePrefix;
        Rows rows = Rows::full;
        Required required = Required::firstName;
        // Required names carry a red asterisk after the label instead of " *" in it.
        bool redAsterisks = false;
        Hints hints = Hints::translated;
        Trim trim = Trim::nothing;
        // Whether an e-mail that is empty (after the trimming above) is stored as none rather than as
        // the empty text.
        bool blankEmailIsNone = true;
        // Design units between a field and the label of the row below it.
        int rowGap = 4;
    };

    // What each form asks for. The customer form: the first name required, every text stored as
    // typed, a blank e-mail as none, hints from the language table. The supplier forms: both names
    // required with red asterisks; adding hints every field and trims only the names (a blank e-mail
    // is the empty text), editing has no hints and trims every text (a blank e-mail is none). The
    // till's quick add: names, phone and address, the first name required, every text trimmed, hints
    // in English.
    static Options customerOptions();
    static Options supplierOptions(bool editing);
    static Options quickAddOptions();

    // The countries offered, shown and stored as they stand.
    static const QStringList& countries();

    explicit ContactFields(const Options& options, QWidget* parent = nullptr);

    // Shows the contact's values. A country outside the list shows the hint and is kept unless one
    // is chosen.
    void fill(const Contact& contact);
    // Why the typed names cannot be stored ("First name is required", or "First name and last name
    // are required" when both are), translated; empty when they can.
    QString missingNames() const;
    // The e-mail as it will be stored, the empty text for none.
    QString storedEmail() const;
    // Puts the shown values into the contact as the options say; a field the rows do not show leaves
    // its value alone.
    void writeTo(Contact& contact) const;

    QLineEdit* firstName() const { return _firstName; }
    QLineEdit* lastName() const { return _lastName; }
    // Null for the quick rows, as are city, state, country and postal code.
    QLineEdit* email() const { return _email; }
    QLineEdit* phone() const { return _phone; }
    QLineEdit* address() const { return _address; }
    QLineEdit* city() const { return _city; }
    QLineEdit* state() const { return _state; }
    QComboBox* country() const { return _country; }
    QLineEdit* postalCode() const { return _postalCode; }
    // The country as it will be stored (before trimming): the chosen one, or the one filled in.
    const QString& countryText() const { return _countryText; }

private:
    QLineEdit* makeField(const char* label, const char* name, bool required, QLabel*& caption);
    QLabel* makeLabel(const char* label, bool required) const;
    QString storedText(const QLineEdit* field, bool isName) const;

    Options _options;
    QLineEdit* _firstName = nullptr;
    QLineEdit* _lastName = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _phone = nullptr;
    QLineEdit* _address = nullptr;
    QLineEdit* _city = nullptr;
    QLineEdit* _state = nullptr;
    QComboBox* _country = nullptr;
    QLineEdit* _postalCode = nullptr;
    QString _countryText;
};

/*
 * Holds the input rules and small widgets that the ledger dialogs share, so that amounts, dates
 * and blank texts are treated alike in each. The functions keep no state; the date field writes
 * straight into the caller's variable.
 */
#include "desktop_screens/dashboard_screen/suppliers/widgets/ledger_dialog_fields.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/date_field.h"

#include <QLabel>
#include <QLocale>

namespace {
const QString ledgerDatePattern = QStringLiteral("dd/MM/yyyy");
}

std::optional<Money> LedgerDialogFields::positiveAmount(const QString& text) {
    const std::optional<Money> amount = Money::parse(text.trimmed());
    if (!amount || !amount->isPositive()) {
        return std::nullopt;
    }
    return amount;
}

// The signal is connected after setDate(), so filling the field leaves *date alone and it keeps
// its time of day until the text changes.
DateField* LedgerDialogFields::dateField(QDateTime* date, QWidget* parent) {
    auto* field = new DateField(QString(), ledgerDatePattern, QDate(2020, 1, 1), [] { return QDate(2100, 1, 1); },
                                parent);
    field->setObjectName(QStringLiteral("ledgerDate"));
    field->setDate(date->date());
    QObject::connect(field, &QLineEdit::textChanged, field, [date](const QString& text) {
        // Text that is not a full date, such as "12/0", is invalid and leaves the last good day in
        // *date.
        const QDate day = QLocale::c().toDate(text, ledgerDatePattern);
        if (day.isValid()) {
            *date = QDateTime(day, QTime(0, 0));
        }
    });
    return field;
}

QLabel* LedgerDialogFields::amountError(QWidget* parent) {
    auto* label = new QLabel(Lang::translate(QStringLiteral("Enter an amount greater than 0")), parent);
    label->setObjectName(QStringLiteral("amountError"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::danger().name()));
    // The dialogs' submit() shows it when positiveAmount() gives nothing.
    label->setVisible(false);
    return label;
}

std::optional<QString> LedgerDialogFields::trimmedOrNothing(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

#pragma once

#include "core/money.h"

#include <QDateTime>
#include <QString>
#include <optional>

class DateField;
class QLabel;
class QWidget;

// What the supplier ledger's payment, credit note and return dialogs share.
namespace LedgerDialogFields {

// The typed amount, trimmed, when it reads as an amount of a paisa or more; nothing otherwise.
std::optional<Money> positiveAmount(const QString& text);

// The "Date" field: shows the day of *date as dd/MM/yyyy; a day picked in it sets *date to that day
// at midnight. *date must outlive the field.
DateField* dateField(QDateTime* date, QWidget* parent);

// The red line under the amount field that says "Enter an amount greater than 0"; hidden at first.
QLabel* amountError(QWidget* parent);

// The text, trimmed; nothing when that leaves it empty.
std::optional<QString> trimmedOrNothing(const QString& text);

} // namespace LedgerDialogFields

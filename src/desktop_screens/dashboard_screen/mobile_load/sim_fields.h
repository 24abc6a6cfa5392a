#pragma once

#include <QObject>
#include <QString>
#include <optional>

class FinanceDialog;
class MarginPreview;
class QLineEdit;

// The SIM part of the add and edit dialogs: name and number on one row, load amount and sale price
// on the next (each with its note), and the margin preview under them, recomputed whenever either
// amount changes, and whenever the screen that opened the dialog tells it so (another currency).
class SimFields : public QObject {
    Q_OBJECT
public:
    struct Labels {
        QString nameHint;
        QString loadLabel;
        QString saleLabel;
    };

    SimFields(FinanceDialog* dialog, const Labels& labels);

    QLineEdit* name() const { return _name; }
    QLineEdit* number() const { return _number; }
    QLineEdit* loadAmount() const { return _load; }
    QLineEdit* salePrice() const { return _sale; }
    MarginPreview* preview() const { return _preview; }

    // The number as typed, or none when the field is empty.
    std::optional<QString> typedNumber() const;

    // The margin preview worked out again from the typed amounts, and written in the saved currency.
    void recalculate();

    QLineEdit* _name;
    QLineEdit* _number;
    QLineEdit* _load;
    QLineEdit* _sale;
    MarginPreview* _preview;
};

#pragma once

#include "core/values/money.h"

#include <QFrame>
#include <QString>

class QLabel;
class QWidget;

// The live margin of a SIM between the load bought from the operator and the price it sells for:
// "Calculated Margin", the margin without decimals with the saved currency (0 while it cannot be worked out),
// a badge with the margin as a percentage of the load with one decimal (green at 0 or more, red below 0) and,
// below 0, the warning that the sale price is lower than the load amount.
class MarginPreview : public QFrame {
    Q_OBJECT
public:
    // What the preview shows for the two typed amounts; a text that is no amount counts as 0.
    struct Figures {
        Money load;
        Money sale;
        Money margin;       // sale − load
        bool known = false; // both amounts above 0
        double percent = 0; // margin ÷ load × 100, unrounded; 0 while not known

        // "500", "-500", "101"; "0" while not known.
        QString amountText() const;
        // "5.0%", "-5.0%", "33.3%": one decimal, a half away from zero.
        QString percentText() const;
    };
    static Figures figures(const QString& loadText, const QString& saleText);
    // An amount typed into a field: its text read as money, 0 when it is no amount.
    static Money typedAmount(const QString& text);

    explicit MarginPreview(QWidget* parent = nullptr);

    void display(const Figures& figures);
    const Figures& shown() const { return _figures; }

private:
    Figures _figures;
    QLabel* _amount;
    QFrame* _badge;
    QLabel* _trend;
    QLabel* _percent;
    QWidget* _warning;
};

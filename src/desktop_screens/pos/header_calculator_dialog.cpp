/*
 * Puts buttons over a calculator that belongs to the caller. The constructor builds one button for
 * each label of HeaderCalculator::keys(); a click passes the label to press() and then refresh()
 * copies the new display text into the label. The dialog keeps no number of its own, so opening it
 * shows whatever the calculator held before.
 */
#include "desktop_screens/pos/header_calculator_dialog.h"

#include "core/localization/app_language.h"
#include "desktop_screens/pos/header_calculator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The calculator is held by reference and must live as long as the dialog.
HeaderCalculatorDialog::HeaderCalculatorDialog(HeaderCalculator& calculator, QWidget* parent)
    : OverlayDialog(parent)
    , _calculator(calculator)
    , _display(new QLabel) {
    setObjectName(QStringLiteral("headerCalculatorDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Calculator")));
    setModal(true);
    setMinimumWidth(320);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(Lang::translate(QStringLiteral("Calculator")));
    title->setProperty("role", "title");
    auto* close = new QPushButton(Lang::translate(QStringLiteral("Close")));
    close->setObjectName(QStringLiteral("calculatorClose"));
    // In a QDialog an auto-default button can be pressed by Enter; this and the missing focus keep
    // the keyboard from working the buttons, here and in the grid.
    close->setAutoDefault(false);
    close->setFocusPolicy(Qt::NoFocus);
    top->addWidget(title);
    top->addStretch();
    top->addWidget(close);
    layout->addLayout(top);

    _display->setObjectName(QStringLiteral("calculatorDisplay"));
    _display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _display->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700; padding: 8px;"));
    // The display is written left to right whatever the language.
    _display->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(_display);

    auto* grid = new QGridLayout;
    const QStringList& labels = HeaderCalculator::keys();
    // The three labels joined as "C⌫=", used as a set: this works while each is a single character
    // and no other key's label occurs in the joined text.
    const QString accented = QString::fromUtf8(HeaderCalculator::clearKey) +
                             QString::fromUtf8(HeaderCalculator::deleteKey) +
                             QString::fromUtf8(HeaderCalculator::equalsKey);
    for (int n = 0; n < labels.size(); ++n) {
        const QString& label = labels.at(n);
        auto* button = new QPushButton(label);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(48);
        if (accented.contains(label)) {
            button->setProperty("role", "primary");
        } else if (!label.at(0).isDigit() && label != QLatin1String(".")) {
            button->setProperty("role", "secondary");
        }
        // Four to a row: "8" has index 5 and lands in row 1, column 1, both counted from 0.
        grid->addWidget(button, n / 4, n % 4);
        _keys.insert(label, button);
        // The label is captured by copy, and the display is read after press() so that it shows
        // the key's effect.
        connect(button, &QPushButton::clicked, this, [this, label] {
            _calculator.press(label);
            refresh();
        });
    }
    // The grid's order and the display never mirror.
    auto* keysBox = new QWidget;
    keysBox->setLayoutDirection(Qt::LeftToRight);
    keysBox->setLayout(grid);
    layout->addWidget(keysBox);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

void HeaderCalculatorDialog::refresh() {
    _display->setText(_calculator.display());
}

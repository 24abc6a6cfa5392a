/*
 * Fills a combo box with fixed units and lets setUnit() add a stored one that is not among them.
 */
#include "desktop_screens/dashboard_screen/products/unit_box.h"

#include "core/localization/app_language.h"

const QStringList UnitBox::units{QStringLiteral("Pc"),    QStringLiteral("Box"),   QStringLiteral("Kg"),
                                 QStringLiteral("Liter"), QStringLiteral("Meter"), QStringLiteral("Dozen"),
                                 QStringLiteral("Pack"),  QStringLiteral("Set")};

UnitBox::UnitBox(QWidget* parent)
    : QComboBox(parent) {
    setObjectName(QStringLiteral("unitBox"));
    setCursor(Qt::PointingHandCursor);
    addItems(units);
    setPlaceholderText(Lang::translate(QStringLiteral("Select Unit")));
    // addItems() makes the first unit current, so the choice is cleared after it.
    setCurrentIndex(-1);
}

QString UnitBox::unit() const {
    return currentIndex() < 0 ? QString() : currentText();
}

void UnitBox::setUnit(const QString& unit) {
    if (unit.isEmpty()) {
        setCurrentIndex(-1);
        return;
    }
    // The match is exact and case-sensitive: "kg" is not "Kg" and is inserted at the top.
    int index = findText(unit);
    if (index < 0) {
        insertItem(0, unit);
        index = 0;
    }
    setCurrentIndex(index);
}

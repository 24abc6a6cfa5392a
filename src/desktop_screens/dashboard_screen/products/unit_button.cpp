/*
 * Keeps one chosen unit that both the menu's actions and outside callers set through setUnit(), so
 * the stored value and the button's text change together.
 */
#include "desktop_screens/dashboard_screen/products/unit_button.h"

#include "core/localization/app_language.h"

#include <QMenu>

const QStringList UnitButton::units{QStringLiteral("Pc"),    QStringLiteral("Box"),   QStringLiteral("Kg"),
                                    QStringLiteral("Liter"), QStringLiteral("Meter"), QStringLiteral("Dozen"),
                                    QStringLiteral("Pack"),  QStringLiteral("Set")};

UnitButton::UnitButton(QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("unitButton"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("text-align: left;"));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("unitMenu"));
    for (const QString& unit : units) {
        menu->addAction(unit, this, [this, unit] { setUnit(unit); });
    }
    setMenu(menu);
    setUnit(QString());
}

void UnitButton::setUnit(const QString& unit) {
    // Kept apart from the text, because with no unit the button shows a translated prompt while
    // unit() must stay empty.
    _unit = unit;
    setText(unit.isEmpty() ? Lang::translate(QStringLiteral("Select Unit")) : unit);
}

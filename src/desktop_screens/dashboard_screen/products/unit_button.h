#pragma once

#include <QPushButton>
#include <QStringList>

// The unit of the product forms: a button that opens the fixed list of units ("Pc", "Box", "Kg",
// "Liter", "Meter", "Dozen", "Pack", "Set") and shows the chosen one, or "Select Unit". A unit can be
// replaced but not cleared.
class UnitButton : public QPushButton {
    Q_OBJECT
public:
    static const QStringList units;

    explicit UnitButton(QWidget* parent = nullptr);

    const QString& unit() const { return _unit; }
    void setUnit(const QString& unit);

private:
    QString _unit;
};

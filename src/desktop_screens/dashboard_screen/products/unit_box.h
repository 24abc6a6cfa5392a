#pragma once

#include <QComboBox>
#include <QStringList>

// The unit of the product forms: the fixed list of units ("Pc", "Box", "Kg", "Liter", "Meter",
// "Dozen", "Pack", "Set") showing "Select Unit" until one is chosen. A chosen unit can be replaced but
// not cleared; a stored unit outside the list is shown as it is.
class UnitBox : public QComboBox {
    Q_OBJECT
public:
    static const QStringList units;

    explicit UnitBox(QWidget* parent = nullptr);

    // The chosen unit; empty while none is.
    QString unit() const;
    void setUnit(const QString& unit);
};

#pragma once

#include <QColor>
#include <QPushButton>

// One payment method of the order panel: its icon and translated name. The chosen one is drawn in
// the method's colour with a thicker border, a light fill of that colour and bold text; the others
// plain and grey.
class PaymentMethodButton : public QPushButton {
    Q_OBJECT
public:
    // The methods in the order the panel shows them, with their icons and colours.
    struct Method {
        const char* name;
        const char* icon;
        QColor colour;
    };
    static const QList<Method>& methods();

    explicit PaymentMethodButton(const Method& method, QWidget* parent = nullptr);

    // The English text the till stores.
    const QString& method() const { return _method; }
    const QColor& colour() const { return _colour; }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);

private:
    void _paint();

    QString _method;
    QString _icon;
    QColor _colour;
    bool _selected = false;
};

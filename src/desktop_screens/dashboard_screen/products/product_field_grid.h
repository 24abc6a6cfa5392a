#pragma once

#include <QFrame>

class QGridLayout;
class QLabel;

// The "Product Information" card of the product forms: fields under their labels, two per row, and
// rows across the full width.
class ProductFieldGrid : public QFrame {
    Q_OBJECT
public:
    explicit ProductFieldGrid(const QString& title, QWidget* parent = nullptr);

    // A field under its label; an extra control (a link) may stand at the right of the label, and a
    // note or preview under the field.
    static QWidget* labelled(const QString& label, QWidget* field, QWidget* besideLabel = nullptr,
                             QWidget* under = nullptr);
    void addPair(QWidget* left, QWidget* right);
    void addFullRow(QWidget* item);

private:
    QGridLayout* _grid;
    int _rows = 0;
};

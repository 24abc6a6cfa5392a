#pragma once

#include <QWidget>

// The preview under a barcode field: nothing while the trimmed value is empty, else a Code 128
// symbol of the trimmed value with the value printed under the bars, in a white box of 240 by 72
// design units; "Barcode preview" in its place when the value cannot be drawn as Code 128.
class BarcodePreview : public QWidget {
    Q_OBJECT
public:
    explicit BarcodePreview(QWidget* parent = nullptr);

    void setValue(const QString& value);
    const QString& value() const { return _value; }
    // Whether the symbol is drawn (false for the stand-in text and while hidden).
    bool showsSymbol() const { return _encodable; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _value; // trimmed
    bool _encodable = false;
};

#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

// A card of a report's figures: its icon in the card's colour beside the label (grey, one line), the
// value below it (large, bold, one line); both cut with an ellipsis and shown as plain text.
class ReportStatCard : public QFrame {
    Q_OBJECT
public:
    ReportStatCard(const QString& label, const QString& icon, const QColor& colour,
                   QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setColour(const QColor& colour);
    QString value() const { return _value; }
    QString label() const { return _label; }
    QColor colour() const { return _colour; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTexts();

    QString _label;
    QString _icon;
    QString _value;
    QColor _colour;
    QLabel* _iconLabel;
    QLabel* _labelText;
    QLabel* _valueText;
};

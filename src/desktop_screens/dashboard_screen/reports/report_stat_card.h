#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class ProgressRing;
class QLabel;

// A card of a report's figures: its icon in the card's colour beside the label (grey, one line), the
// value below it (large, bold, one line); both cut with an ellipsis and shown as plain text. While its
// figure is being worked out the card shows a small spinner instead of a value.
class ReportStatCard : public QFrame {
    Q_OBJECT
public:
    ReportStatCard(const QString& label, const QString& icon, const QColor& colour,
                   QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setColour(const QColor& colour);
    // Shows the spinner, and no value, until the next setValue.
    void setPending();
    bool isPending() const { return _pending; }
    // The value shown; empty while pending.
    QString value() const { return _pending ? QString() : _value; }
    QString label() const { return _label; }
    QColor colour() const { return _colour; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTexts();

    QString _label;
    QString _icon;
    QString _value;
    bool _pending = false;
    QColor _colour;
    QLabel* _iconLabel;
    QLabel* _labelText;
    QLabel* _valueText;
    ProgressRing* _spinner;
};

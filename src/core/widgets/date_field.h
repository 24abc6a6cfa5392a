#pragma once

#include <QDate>
#include <QLineEdit>
#include <functional>

// A date field of a form: read-only, with a hint and a calendar icon; a click opens the date picker
// (starting on today, offering the days from first to last) and the picked day is written in the
// field's pattern ("dd-MM-yyyy", "dd/MM/yyyy"). The form reads the text back when it saves.
class DateField : public QLineEdit {
    Q_OBJECT
public:
    // last gives the last day offered at the moment the picker opens (today moves on).
    DateField(const QString& hint, const QString& pattern, QDate first, std::function<QDate()> last,
              QWidget* parent = nullptr);

    // Writes the day in the field's pattern (an invalid day empties the field).
    void setDate(QDate day);
    // Opens the picker, as a click does.
    void openPicker();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString _pattern;
    QDate _first;
    std::function<QDate()> _last;
};

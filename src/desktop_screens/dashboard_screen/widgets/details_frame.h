#pragma once

#include <QString>

class QDialog;
class QVBoxLayout;
class QWidget;

// The frame of a row's details dialog (a purchase, a supplier): the title as window title and
// heading, a scrolling column for the details, and a "Close" button at the bottom right.
namespace DetailsFrame {

// Builds the heading and the scrolling column, and answers the column.
QVBoxLayout* open(QDialog* dialog, const QString& title);

// Ends the column, adds the "Close" button (named closeName) and the margins, and sizes the dialog.
void close(QDialog* dialog, QVBoxLayout* column, const QString& closeName, int width, int height);

// One line: the bold label (English, translated), then its value, which takes the rest of the line
// with valueStretches, else keeps its width.
void addRow(QVBoxLayout* column, const QString& objectName, const QString& label, QWidget* value,
            bool valueStretches);

} // namespace DetailsFrame

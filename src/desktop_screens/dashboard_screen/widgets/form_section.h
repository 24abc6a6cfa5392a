#pragma once

#include <QList>
#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

// The pieces the management screens' forms are built from: titled cards, labelled fields and rows of
// equal columns, spaced with the design's scale. Texts arrive translated.
class FormSection {
public:
    // A white card whose head shows the icon (an AppIcons name) and the title above a thin rule; the
    // controls go into content.
    static QFrame* card(const QString& title, const QString& icon, QVBoxLayout** content);
    // The label (bold) above the control; no label line for an empty label. When error is given, a
    // red line under the control is made for it, hidden until used.
    static QWidget* labelled(const QString& label, QWidget* control, QLabel** error = nullptr);
    // Cells side by side in equal columns; a null cell leaves its column empty.
    static QWidget* row(const QList<QWidget*>& cells, int columns);
    // A thin line across a dialog, between its head, body and buttons.
    static QFrame* rule(QWidget* parent);
};

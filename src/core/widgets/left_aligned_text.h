#pragma once

#include <QObject>

// Keeps the texts of labels where the left-to-right layout puts them, also for Urdu: a label whose
// text is written right to left would otherwise turn its "left" alignment into "right". Installed
// once on the application.
class LeftAlignedText : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

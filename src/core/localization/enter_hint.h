#pragma once

#include <QString>

// The hint of a field made from its label: "Enter " and the label in lower case ("Enter first
// name"). In Urdu the hint is one sentence of that language: the table's own text for the whole
// English hint when it has one, otherwise its "Enter %1" with the label translated.
class EnterHint {
public:
    // The label arrives in English, as written on the screen.
    static QString of(const QString& englishLabel);
};

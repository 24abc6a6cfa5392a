#pragma once

#include <QString>

class MyApp;

// Pictures of the add and edit forms that open as dialogs rather than routes: customer, supplier,
// the till's quick add of a customer and the employee edit, each over its screen and, where it edits,
// filled from the first stored record. Returns whether every picture was written.
bool shootFormDialogs(MyApp& root, const QString& folder);

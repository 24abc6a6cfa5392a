#pragma once

#include "models/cash_transaction.h"

#include <QList>

class QFrame;
class QWidget;

// The cash overview of the sales dashboard: the sums of every cash-in and every cash-out entry of
// the drawer (an entry of another type counts as cash out) in whole rupees, and the first five
// entries of the list as it is given, each with its note. Made in the parent given.
QFrame* buildCashCard(const QList<CashTransaction>& entries, QWidget* parent = nullptr);

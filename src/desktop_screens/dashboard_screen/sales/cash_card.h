#pragma once

#include "models/cash_transaction.h"

#include <QList>

class QFrame;

// The cash overview of the sales dashboard: the sums of every cash-in and every cash-out entry of
// the drawer (an entry of another type counts as cash out) in whole rupees, and the first five
// entries of the list as it is given, each with its note.
QFrame* buildCashCard(const QList<CashTransaction>& entries);

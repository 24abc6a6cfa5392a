#pragma once

#include <QtTest>

// The column "inSlices" of a test table run both ways a whole-table read goes: in one statement
// (false), as where no write waits for it, and in slices (true), as on the reader of a file without
// the write-ahead log; the test makes a TableSlices::SlicesOnThisThread(inSlices) around its reads.
inline void addReadWays() {
    QTest::addColumn<bool>("inSlices");
    QTest::newRow("one statement") << false;
    QTest::newRow("in slices") << true;
}

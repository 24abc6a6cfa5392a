/*
 * Each data row gives weights, minimum widths and the widths expected in a table 1000 pixels wide.
 * The test builds one column per weight, shows the table, hands it the columns and reads back the
 * widths it set. The window has to be exposed and its viewport checked first, since the expected
 * numbers hold only for that width.
 */
#include "core/widgets/list_table_view.h"

#include <QStandardItemModel>
#include <QtTest>

// How the lists' columns share a table's width: by weight, fixed ones first, and none narrower than
// its minimum while the table is wide enough.
class ListTableViewTest : public QObject {
    Q_OBJECT

private slots:
    void columnsShareTheWidth_data() {
        QTest::addColumn<QList<double>>("weights");
        QTest::addColumn<QList<int>>("minimums");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("by weight") << QList<double>{1, 1, 2} << QList<int>{0, 0, 0}
                                   << QList<int>{250, 250, 500};
        // 1000 / 3 gives 333 each and 999 in all; the pixel left over makes the last column 334.
        QTest::newRow("the pixels of rounding go to the last")
            << QList<double>{1, 1, 1} << QList<int>{0, 0, 0} << QList<int>{333, 333, 334};
        // A quarter of 1000 is 250, less than 400, so the first column takes 400 and the other
        // gets the remaining 600.
        QTest::newRow("a share below its minimum")
            << QList<double>{1, 3} << QList<int>{400, 0} << QList<int>{400, 600};
        // Equal shares of 333 fall short of both minimums, so 500 and 400 are set aside and the
        // first column is left with 100.
        QTest::newRow("a minimum met leaves another short of its own")
            << QList<double>{1, 1, 1} << QList<int>{0, 500, 400} << QList<int>{100, 500, 400};
        QTest::newRow("a minimum below the share changes nothing")
            << QList<double>{1, 1} << QList<int>{300, 0} << QList<int>{500, 500};
        // The 120 comes off first, then the two equal weights halve the remaining 880.
        QTest::newRow("a column of no weight keeps its minimum")
            << QList<double>{0, 1, 1} << QList<int>{120, 0, 0} << QList<int>{120, 440, 440};
        // The minimums add up to 1300, and the columns keep them rather than shrink to fit.
        QTest::newRow("minimums wider than the table")
            << QList<double>{1, 1} << QList<int>{700, 600} << QList<int>{700, 600};
    }

    void columnsShareTheWidth() {
        QFETCH(QList<double>, weights);
        QFETCH(QList<int>, minimums);
        QFETCH(QList<int>, widths);
        QStandardItemModel model(3, static_cast<int>(weights.size()));
        ListTableView table;
        // A frame or a vertical scroll bar would take pixels from the viewport, and the widths
        // would no longer add up to 1000.
        table.setFrameShape(QFrame::NoFrame);
        table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table.setModel(&model);
        table.resize(1000, 400);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QCOMPARE(table.viewport()->width(), 1000);
        QList<ListTableView::Column> columns;
        for (qsizetype i = 0; i < weights.size(); ++i) {
            ListTableView::Column column;
            column.weight = weights.at(i);
            column.minimumWidth = minimums.at(i);
            columns.append(column);
        }
        table.setColumns(columns);
        QList<int> shown;
        for (int i = 0; i < model.columnCount(); ++i) {
            shown << table.columnWidth(i);
        }
        QCOMPARE(shown, widths);
    }
};

QTEST_MAIN(ListTableViewTest)
#include "list_table_view_test.moc"

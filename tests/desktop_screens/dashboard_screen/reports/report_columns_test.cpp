#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_table_view.h"
#include "desktop_screens/dashboard_screen/reports/report_table_model.h"
#include "providers/app_providers.h"
#include "providers/reports_provider.h"
#include "support/report_screens.h"
#include "support/report_shop.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

namespace {

// A shop as the till writes it: SKUs of a catalogue, order numbers of the till, lines that carry
// their product's server id, amounts in the lakhs.
void storeColumnsShop() {
    const QStringList names{QStringLiteral("Kitchen King Extra Detergent 700"),
                            QStringLiteral("Bluebird Masala 800")};
    for (int n = 0; n < names.size(); ++n) {
        storeReportProduct(names.at(n), QStringLiteral("SKU-%1").arg(n + 1, 6, 10, QLatin1Char('0')),
                           QStringLiteral("Household"), QStringLiteral("Northstar"), 1999.99, 4000, 5,
                           9000 + n);
        ReportOrder order(QStringLiteral("ORD%1").arg(1734250000000 + n),
                          QStringLiteral("2025-03-0%1T10:00:00.000").arg(n + 2),
                          {ReportItem{names.at(n), 120, 1234567.5, 9000 + n}}, 1234567.5);
        order.customerName = QStringLiteral("Sana Mir");
        storeReportOrder(order);
    }
    storeReportContact(QStringLiteral("customers"), QStringLiteral("Sana"), QStringLiteral("Mir"),
                       QStringLiteral("0300-1234567"), QStringLiteral("Lahore"));
    const qint64 supplier =
        storeReportContact(QStringLiteral("suppliers"), QStringLiteral("Ali"), QStringLiteral("Traders"),
                           QStringLiteral("042-35646026"), QStringLiteral("Karachi"));
    storeReportPurchase({QStringLiteral("PO-0000060"), supplier, QStringLiteral("Ali Traders"),
                         QStringLiteral("2025-03-02T09:00:00.000"), 2028505.25, 1000000, 1028505.25});
}

} // namespace

// The report tables' columns at the design width, with the program's own fonts and style: a heading
// is never cut, nor a cell of a column sized to its content (an SKU, an amount, a date).
class ReportColumnsTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void initTestCase() { AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    void init() {
        env.resetDatabase();
        storeColumnsShop();
    }

    void headingsAndSizedCellsShowWhole_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("urdu");
        for (const QString& which : reportScreenNames) {
            QTest::addRow("%s, English", qPrintable(which)) << which << false;
            QTest::addRow("%s, Urdu", qPrintable(which)) << which << true;
        }
    }

    void headingsAndSizedCellsShowWhole() {
        QFETCH(QString, which);
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        const auto english = qScopeGuard([] { Lang::setCurrent(AppLanguage::en); });
        AppProviders providers(nullptr);
        providers.reports().setDateRange(DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 9)));
        std::unique_ptr<ReportScreen> shown(newReportScreen(providers, which));
        shown->resize(1440, 1024);
        shown->show();
        QTRY_VERIFY(shown->model()->rowCount() > 0);
        QTRY_VERIFY(!providers.reports().isLoading());

        const DesignScale& scale = DesignScale::instance();
        QFont headingFont = shown->table()->horizontalHeader()->font();
        headingFont.setBold(true);
        const QFontMetrics heading(headingFont);
        for (int column = 0; column < shown->model()->columnCount(); ++column) {
            const int width = shown->table()->columnWidth(column);
            const QString label =
                shown->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            // As the header cuts a heading: its padding, the sort arrow and the gap before it.
            QVERIFY2(heading.horizontalAdvance(label) <= width - 2 * scale.w(12) - scale.r(14) - scale.w(6),
                     qPrintable(label));
            if (shown->spec().columns.at(column).sample == nullptr) {
                continue;
            }
            for (int row = 0; row < shown->model()->rowCount(); ++row) {
                const QModelIndex cell = shown->model()->index(row, column);
                QFont font = shown->table()->font();
                font.setBold(cell.data(ListCell::BoldRole).toBool());
                const QString text = cell.data().toString();
                // As a cell cuts its text: its padding on both sides.
                QVERIFY2(QFontMetrics(font).horizontalAdvance(text) <= width - 2 * scale.w(8),
                         qPrintable(label + QStringLiteral(": ") + text));
            }
        }
    }
};

QTEST_MAIN(ReportColumnsTest)
#include "report_columns_test.moc"

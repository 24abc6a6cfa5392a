#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/widgets/elided_label.h"
#include "desktop_screens/dashboard_screen/home/dashboard_screen.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"
#include "desktop_screens/my_app.h"
#include "models/settings.h"
#include "providers/app_providers.h"
#include "providers/dashboard_provider.h"
#include "providers/settings_provider.h"
#include "services/local_settings_service.h"
#include "support/language_rows.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/signed_in_shop.h"
#include "support/till_window_case.h"

#include <QLabel>
#include <QtTest>
#include <utility>

// The home dashboard's list of best sellers in the program's own look (its font and style sheet), in
// the shell's window at the sizes of common laptops, in English and in Urdu.
class BestSellersLookTest : public QObject, public TillWindowCase {
    Q_OBJECT

private slots:
    void initTestCase() { installLook(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // A long name is cut with an ellipsis where the room beside its "N Sold" badge ends: the text laid
    // out ends with "…" and fits its label, which ends before the badge begins.
    void aLongNameIsCutBeforeItsBadge_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("urdu");
        for (const QSize window : {QSize(1366, 768), QSize(1440, 900)}) {
            for (const bool urdu : {false, true}) {
                QTest::addRow("%dx%d, %s", window.width(), window.height(), urdu ? "Urdu" : "English")
                    << window << urdu;
            }
        }
    }

    void aLongNameIsCutBeforeItsBadge() {
        QFETCH(QSize, window);
        QFETCH(bool, urdu);
        // The shop's setup done, as the shop sees the page: the side menu beside it.
        Settings business;
        business.companyName = QStringLiteral("Corner Shop");
        business.phone = QStringLiteral("042-1234567");
        business.address = QStringLiteral("12 Mall Road");
        business.printerType = QStringLiteral("80mm");
        business.posPin = QStringLiteral("1234");
        LocalSettingsService::instance().saveAllSections(business);
        const QString name = QStringLiteral("Northstar Classic Notebook 600");
        const qint64 notebook =
            storeReportProduct(name, QStringLiteral("NCN-600"), QStringLiteral("Stationery"), QString(), 1, 40);
        storeReportOrder(ReportOrder{QStringLiteral("ORD-14"),
                                     QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("T09:00:00.000"),
                                     {ReportItem{name, 14, 1400, QJsonValue(QJsonValue::Undefined), notebook}},
                                     1400});
        startIn(urdu);
        ShellFixture shell;
        signInOwner(shell);
        shell.providers().settings().init();
        runTask(shell.providers().settings().loadSettings());
        QVERIFY(shell.providers().settings().isSetupComplete());
        shell.root().resize(window);
        shell.root().show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.root()));
        auto* page = qobject_cast<DashboardScreen*>(shell.open(AppRoutes::dashboard));
        QVERIFY(page);
        QCOMPARE(shell.root().size(), window);
        QVERIFY(page->sideMenu()->isVisible());
        QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("topProductsCard")));
        const QWidget* card = page->findChild<QWidget*>(QStringLiteral("topProductsCard"));
        // The row as laid out once the dashboard has read its figures, the style sheet follows the
        // window's size and the layouts have settled: its name and badge shown, the name cut to its
        // label's width.
        const auto laidOutRow = [card]() -> std::pair<const ElidedLabel*, const QLabel*> {
            for (const ElidedLabel* row : card->findChildren<ElidedLabel*>(QStringLiteral("listRowName"))) {
                const auto* beside = row->parentWidget()->findChild<QLabel*>(QStringLiteral("listRowBadge"));
                if (row->isVisible() && beside != nullptr && beside->isVisible() &&
                    row->text().endsWith(QChar(0x2026))) {
                    return {row, beside};
                }
            }
            return {nullptr, nullptr};
        };
        QTRY_VERIFY(!shell.providers().dashboard().isLoading() && laidOutRow().first != nullptr);
        const auto [shown, badge] = laidOutRow();
        QCOMPARE(badge->text(), inLanguage(urdu, QStringLiteral("%1 Sold")).arg(14));
        QCOMPARE(shown->fullText(), name);
        QCOMPARE(shown->toolTip(), name);

        const QString laidOut = shown->text();
        QVERIFY2(name.startsWith(laidOut.chopped(1)), qPrintable(laidOut));
        QVERIFY(shown->fontMetrics().horizontalAdvance(laidOut) <= shown->contentsRect().width());
        const QRect nameArea(shown->mapTo(card, QPoint(0, 0)), shown->size());
        const QRect badgeArea(badge->mapTo(card, QPoint(0, 0)), badge->size());
        QVERIFY2(nameArea.right() < badgeArea.left(),
                 qPrintable(QStringLiteral("name ends at %1, badge begins at %2")
                                .arg(nameArea.right())
                                .arg(badgeArea.left())));
    }
};

QTEST_MAIN(BestSellersLookTest)
#include "best_sellers_look_test.moc"

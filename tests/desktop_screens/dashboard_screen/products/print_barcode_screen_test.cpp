/*
 * Drives the barcode label screen inside a shell of the app, against a development server and a
 * connectivity monitor that the tests switch on and off. A typical test stores label rows straight
 * in the database, signs a user in locally, opens the screen by its route and clicks painted icons
 * or buttons. It then reads the outcome from the table model, the toasts, the store or the
 * requests the server recorded. The order of these steps carries meaning: opening the screen
 * pushes unsent labels, and storing a server token can start a push too, so a test that needs
 * unsent rows first goes offline or signs in without a token.
 */
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/security/token_store.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "desktop_screens/dashboard_screen/products/barcode_card_delegate.h"
#include "desktop_screens/dashboard_screen/products/barcode_preview_dialog.h"
#include "desktop_screens/dashboard_screen/products/barcode_table_model.h"
#include "desktop_screens/dashboard_screen/products/print_barcode_screen.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/barcode_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_barcode_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <memory>

namespace {

// Label rows written straight to the store, oldest first, for one product on the server.
QList<qint64> storeLabels(const QList<std::pair<QString, qint64>>& valuesAndQuantities,
                          const QString& format = QStringLiteral("Code128")) {
    const qint64 product = addProduct(QStringLiteral("Tea"), 5);
    // Set by SQL after the insert, so the product stands as one already on the server although no
    // upload took place.
    SqlRows::execute(DatabaseService::instance().database(),
                     QStringLiteral("UPDATE products SET serverId = 880 WHERE id = ?"), {product});
    QList<qint64> ids;
    // Numbers the labels from 1 and feeds every field that must differ: the second pair becomes
    // "Tea 2", "TEA-2", sequence number 2 and the date 2026-01-02.
    int n = 0;
    for (const auto& [value, quantity] : valuesAndQuantities) {
        GeneratedBarcode row;
        row.productId = product;
        // The increment happens here, so the lines below must stay after it to use the same
        // number.
        row.productName = QStringLiteral("Tea %1").arg(++n);
        row.sku = QStringLiteral("TEA-%1").arg(n);
        row.barcodeValue = value;
        row.barcodeFormat = format;
        row.price = Money::fromWhole(150);
        row.companyName = QStringLiteral("Corner Shop");
        row.sequenceNumber = n;
        row.quantity = quantity;
        // The digit follows a literal 0, so the dates are well formed for up to nine labels. They
        // rise with the list, which makes the last pair the newest label and so the top row of the
        // screen.
        row.generatedAt = QStringLiteral("2026-01-0%1T10:00:00.000").arg(n);
        ids.append(LocalBarcodeService::instance().addBarcode(row));
    }
    return ids;
}

} // namespace

// The server, the monitor and the home folder last for the whole run, while the shell and the
// stored data are made afresh for each test. State that outlives a test therefore has to be put
// back in init.
class PrintBarcodeScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    // Kept as a pointer to the fake type, so that tests can change the state of the very monitor
    // that initTestCase installs for the app.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    QTemporaryDir home;
    std::unique_ptr<ShellFixture> shell;
    // Never reset, because the server object outlives the single tests: each account gets an
    // address of its own, labels1, then labels2 and so on.
    int accounts = 0;

    // The owner, or a staff user who may view the labels (and delete them when allowed).
    void signInLocally(const QString& role, bool canDelete = false) {
        // The owner is added in both cases, since a staff user is created under an owner and
        // receives the right to the labels from that owner.
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"),
                                                   QStringLiteral("owner"));
        qint64 id = owner;
        if (role != QLatin1String("owner")) {
            id = ShellFixture::addUser(QStringLiteral("staff@shop.test"), QStringLiteral("secret1"), role, owner);
            ShellFixture::grant(owner, id, QStringLiteral("barcode"), true);
            if (canDelete) {
                // An UPDATE changes only rows that exist, so this has to follow the grant above.
                SqlRows::execute(DatabaseService::instance().database(),
                                 QStringLiteral("UPDATE permissions SET canDelete = 1 WHERE subUserId = ?"), {id});
            }
        }
        // The session is restored from the stored user id, without a password being typed, so the
        // id must be in the preferences before the call.
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), id);
        QVERIFY(runTask(shell->providers().user().restoreLocalSessionForPin()));
    }

    // Makes a new account on the server and stores its token; the local user stays who they were.
    // As the token can start a push, set up whatever that push should meet before calling this.
    void signInOnServer() {
        runTask(TokenStore::setToken(
            server.createAccount(QStringLiteral("labels%1@shop.test").arg(++accounts), QStringLiteral("secret1")).token));
    }

    // Returns null when the route leads to another kind of page, or when loading and pushing do
    // not end within the default wait, so callers check the result before they use it.
    PrintBarcodeScreen* openScreen() {
        auto* screen = qobject_cast<PrintBarcodeScreen*>(shell->open(AppRoutes::printBarcode));
        if (screen != nullptr) {
            // Opening loads the rows and pushes the unsent ones.
            QTest::qWait(20);
            // The short wait above lets that work begin. Asked at once, both flags could still be
            // false and the condition would hold before anything had run.
            BarcodeProvider& barcodes = shell->providers().barcode();
            if (!QTest::qWaitFor([&barcodes] { return !barcodes.isLoading() && !barcodes.isPushing(); })) {
                return nullptr;
            }
        }
        return screen;
    }

    // Clicks an action icon of a row.
    static void clickAction(PrintBarcodeScreen* screen, int row, const QString& action) {
        // The icons are painted by a delegate and are no widgets of their own, so the place to
        // click is worked out from the cell's rectangle and the number of icons in it.
        QTableView* table = screen->table();
        const QRect cell = table->visualRect(table->model()->index(row, BarcodeTableModel::actionColumn));
        const QStringList shown = screen->tableModel()->actions();
        // Needed before indexOf below, which gives -1 for an action the row does not offer. A
        // failure leaves only this helper: the test counts as failed, but its caller runs on.
        QVERIFY(shown.contains(action));
        const QRect icon = ListCellDelegate::actionRects(cell, static_cast<int>(shown.size())).at(shown.indexOf(action));
        // visualRect gives viewport coordinates, so the click goes to the viewport; sent to the
        // table itself it would be off by the headers.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, icon.center());
    }

    // Searches anew on each call and gives null when there is no such dialog, so tests can poll it
    // both for the dialog's coming and for its going.
    QDialog* deleteDialog() const { return shell->root().findChild<QDialog*>(QStringLiteral("deleteBarcodeDialog")); }

private slots:
    void initTestCase() {
        // Installed before init builds the first shell, so that every shell finds this monitor.
        ConnectivityMonitor::setInstance(monitor);
        qputenv("HOME", home.path().toUtf8()); // sheets go to its Downloads folder
    }

    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        runTask(TokenStore::clear());
        monitor->setConnected(true);
        server.faults().clear();
        LocalBarcodeService::instance().init();
        // Built last, so that its providers start from the emptied database, preferences and token
        // store.
        shell = std::make_unique<ShellFixture>();
    }

    // Takes the pages down before the next init resets the database under them.
    void cleanup() { shell.reset(); }

    void emptyListSaysSo() {
        signInLocally(QStringLiteral("owner"));
        PrintBarcodeScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->area(), PrintBarcodeScreen::Area::empty);
        storeLabels({{QStringLiteral("111"), 1}, {QStringLiteral("222"), 1}});
        // The rows were stored without the provider's knowledge, so it is told to read them again;
        // the open screen has to follow by changing from the empty area to the table.
        runTask(shell->providers().barcode().loadBarcodesFromDB());
        QCOMPARE(screen->area(), PrintBarcodeScreen::Area::table);
        QCOMPARE(screen->table()->model()->rowCount(), 2);
        // Newest first; the pending badge before any push.
        QCOMPARE(screen->tableModel()->barcodeAt(0).barcodeValue, QStringLiteral("222"));
        QCOMPARE(screen->tableModel()->index(0, BarcodeTableModel::syncColumn).data(BarcodeTableModel::syncedRole),
                 QVariant(false));
    }

    // The bin only for a user who may delete; the other icons for everyone.
    void binFollowsTheDeleteRight_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("canDelete");
        // For the owner, canDelete is only the expected result: signInLocally looks at it for
        // staff alone.
        QTest::newRow("owner") << "owner" << true;
        QTest::newRow("staff who may delete") << "staff" << true;
        QTest::newRow("staff who may only view") << "staff" << false;
    }

    void binFollowsTheDeleteRight() {
        QFETCH(QString, role);
        QFETCH(bool, canDelete);
        storeLabels({{QStringLiteral("111"), 1}});
        signInLocally(role, canDelete);
        monitor->setConnected(false);
        PrintBarcodeScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        const QModelIndex actionCell = screen->tableModel()->index(0, BarcodeTableModel::actionColumn);
        QCOMPARE(actionCell.data(ListCell::ActionsRole).toStringList().contains(BarcodeTableModel::deleteAction),
                 canDelete);
        QCOMPARE(actionCell.data(ListCell::ActionTipsRole).toStringList().contains(QStringLiteral("Delete")),
                 canDelete);

        // Each icon is painted in its own colour: the download icon blue, the last one a red bin or the
        // grey printer.
        QTableView* table = screen->table();
        const QRect cell = table->visualRect(table->model()->index(0, BarcodeTableModel::actionColumn));
        // With the bin there are four icons, without it three. The download icon is at index 1 in
        // both layouts, and only the last place changes hands.
        const QList<QRect> icons = ListCellDelegate::actionRects(cell, canDelete ? 4 : 3);
        // Counts the pixels that have exactly the given colour. Smoothed edges blend with the
        // background and do not count, so the checks ask for more than 10 pixels and not for an
        // exact number.
        const auto inks = [table](const QRect& icon, const QColor& colour) {
            const QImage shot = table->viewport()->grab(icon).toImage();
            int count = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    count += shot.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
                }
            }
            return count;
        };
        QVERIFY(inks(icons.at(1), AppTheme::info()) > 10);
        // Together the two checks tie the last icon to the right in both directions: red exactly
        // when deleting is allowed, grey exactly when it is not.
        QCOMPARE(inks(icons.last(), AppTheme::danger()) > 10, canDelete);
        QCOMPARE(inks(icons.last(), AppTheme::textMuted()) > 10, !canDelete);

        // Where an owner's bin stands, a user without the right has the print icon: no question asked.
        const QPoint lastIcon(cell.right() - 20, cell.center().y());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, lastIcon);
        if (canDelete) {
            QTRY_VERIFY(deleteDialog() != nullptr);
            QTest::mouseClick(deleteDialog()->findChild<QPushButton*>(QStringLiteral("deleteBarcodeCancel")),
                              Qt::LeftButton);
            QTRY_VERIFY(deleteDialog() == nullptr);
            QCOMPARE(LocalBarcodeService::instance().getAllBarcodes().size(), 1);
        } else {
            // A dialog that must not come cannot be waited for, so one gets 50 ms to appear before
            // its absence is checked.
            QTest::qWait(50);
            QVERIFY(deleteDialog() == nullptr);
            QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("🖨️ Print functionality coming soon...")});
        }
    }

    // Deleting offline: the row leaves the table in place (no reload) and the success toast shows.
    void deleteRemovesTheRowInPlace() {
        storeLabels({{QStringLiteral("111"), 1}, {QStringLiteral("222"), 1}, {QStringLiteral("333"), 1}});
        signInLocally(QStringLiteral("owner"));
        monitor->setConnected(false);
        PrintBarcodeScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        // The spies are attached after the screen has loaded, so the resets of that load are not
        // counted.
        QSignalSpy resets(screen->tableModel(), &QAbstractItemModel::modelReset);
        QSignalSpy removals(screen->tableModel(), &QAbstractItemModel::rowsRemoved);
        // The rows stand newest first as 333, 222, 111, so row 1 is 222. Once it is gone, 111
        // moves up to row 1, which is checked below.
        clickAction(screen, 1, BarcodeTableModel::deleteAction);
        QTRY_VERIFY(deleteDialog() != nullptr);
        QTest::mouseClick(deleteDialog()->findChild<QPushButton*>(QStringLiteral("deleteBarcodeConfirm")),
                          Qt::LeftButton);
        QTRY_COMPARE(screen->table()->model()->rowCount(), 2);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removals.count(), 1);
        QCOMPARE(screen->tableModel()->barcodeAt(1).barcodeValue, QStringLiteral("111"));
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Barcode deleted successfully")});
    }

    // The preview holds one card per copy; its symbol is the one the sheet prints.
    void previewShowsEveryCopy_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<bool>("drawable");
        QTest::newRow("three copies") << "SKU-1" << "Code128" << qint64(3) << "SKU-1" << true;
        // No copies means no cards, yet the symbol is still made from the value.
        QTest::newRow("no copies") << "SKU-1" << "Code128" << qint64(0) << "SKU-1" << true;
        // Only the digits count: 12345 is padded with zeros on the left to twelve places. The
        // thirteenth digit of an EAN-13 is a check digit and is not part of this value.
        QTest::newRow("EAN-13 with letters") << "AB-12345" << "EAN13" << qint64(1) << "000000012345" << true;
        QTest::newRow("QR code") << "AB-12345" << "QR Code" << qint64(2) << "AB-12345" << true;
        // Code 128 has no characters for these letters, so the value is kept as it is but the
        // symbol is not valid.
        QTest::newRow("Urdu as Code 128") << "چائے" << "Code128" << qint64(1) << "چائے" << false;
    }

    void previewShowsEveryCopy() {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(qint64, quantity);
        QFETCH(QString, encoded);
        QFETCH(bool, drawable);
        storeLabels({{value, quantity}}, format);
        signInLocally(QStringLiteral("owner"));
        monitor->setConnected(false);
        PrintBarcodeScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        clickAction(screen, 0, BarcodeTableModel::previewAction);
        BarcodePreviewDialog* preview = nullptr;
        // The assignment sits inside the condition because the macro evaluates it again on every
        // poll until the dialog exists.
        QTRY_VERIFY((preview = shell->root().findChild<BarcodePreviewDialog*>()) != nullptr);
        QCOMPARE(preview->cardCount(), static_cast<int>(quantity));
        QCOMPARE(preview->cardDelegate()->symbol().value(), encoded);
        QCOMPARE(preview->cardDelegate()->symbol().isValid(), drawable);
        QTRY_VERIFY(preview->isVisible());
        // Cards laid out left to right: the second beside the first.
        if (quantity >= 2) {
            QListView* cards = preview->cardList();
            const QRect first = cards->visualRect(cards->model()->index(0, 0));
            const QRect second = cards->visualRect(cards->model()->index(1, 0));
            QCOMPARE(second.top(), first.top());
            // QRect::right() is the last pixel inside the rectangle, so a greater left edge means
            // that the cards do not overlap. Equal tops rule out a wrap to the next line.
            QVERIFY(second.left() > first.right());
        }
        preview->close();
    }

    void sequenceBadge_data() {
        QTest::addColumn<qint64>("sequence");
        QTest::addColumn<QString>("badge");
        QTest::newRow("one digit") << qint64(7) << "#007";
        QTest::newRow("three digits") << qint64(123) << "#123";
        // Three digits are a minimum width, not a limit, and this value does not fit in 32 bits,
        // so it also shows that the number is not cut on its way to text.
        QTest::newRow("a time stamp") << qint64(1767261600000) << "#1767261600000";
    }

    void sequenceBadge() {
        QFETCH(qint64, sequence);
        QFETCH(QString, badge);
        QCOMPARE(BarcodeCardDelegate::sequenceText(sequence), badge);
    }

    // Opening pushes; "Sync" pushes, reloads and says what is left, or that the push could not run.
    void syncPushesAndTells_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("unreadable"); // the unsent labels cannot be read
        QTest::addColumn<QString>("toast");   // the toast, or how it begins
        QTest::addColumn<bool>("synced");
        QTest::newRow("online and signed in") << true << true << false << "Sync completed" << true;
        QTest::newRow("offline") << false << true << false << "You're offline" << false;
        QTest::newRow("online without a token")
            << true << false << false << "Sign in again to send changes" << false;
        QTest::newRow("the labels cannot be read")
            << true << true << true << "Barcode labels were not sent: " << false;
    }

    void syncPushesAndTells() {
        QFETCH(bool, online);
        QFETCH(bool, signedIn);
        QFETCH(bool, unreadable);
        QFETCH(QString, toast);
        QFETCH(bool, synced);
        signInLocally(QStringLiteral("owner"));
        monitor->setConnected(false);
        PrintBarcodeScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        // Stored after the screen has opened empty and offline, so the opening had nothing to send
        // and the labels are still unsent when the button is clicked.
        storeLabels({{QStringLiteral("111"), 1}, {QStringLiteral("222"), 1}});
        if (unreadable) {
            // Before the sign-in, whose token starts a push of its own.
            DatabaseService::db().exec("ALTER TABLE generated_barcodes RENAME TO labels_away");
        }
        monitor->setConnected(online);
        if (signedIn) {
            signInOnServer();
        }
        // Drops what was recorded during the set-up, so the count of uploads below starts here.
        server.clearRequests();
        QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages().size(), 1);
        QVERIFY2(ShellFixture::toastMessages().constFirst().startsWith(toast),
                 qPrintable(ShellFixture::toastMessages().constFirst()));
        // A list that could not be read again keeps what it showed.
        const int shown = unreadable ? 0 : 2;
        QCOMPARE(screen->table()->model()->rowCount(), shown);
        for (int row = 0; row < shown; ++row) {
            QCOMPARE(screen->tableModel()->index(row, BarcodeTableModel::syncColumn).data(BarcodeTableModel::syncedRole),
                     QVariant(synced));
        }
        // The labels went in one upload (the run the stored token started joins the screen's push).
        int uploads = 0;
        for (const DevRecordedRequest& request : server.requests()) {
            const bool upload =
                request.method == QLatin1String("POST") && request.path == QLatin1String("/barcodes/bulk");
            uploads += upload ? 1 : 0;
        }
        // Two labels make one bulk request, not two. In the other cases no upload may have reached
        // the server at all.
        QCOMPARE(uploads, synced ? 1 : 0);
    }

    // Here the label, the session and the token are all in place before the screen opens, and init
    // left the monitor connected, so the row must turn synced without a click.
    void openingPushesUnsentRows() {
        storeLabels({{QStringLiteral("111"), 1}});
        signInLocally(QStringLiteral("owner"));
        signInOnServer();
        PrintBarcodeScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        QTRY_COMPARE(screen->tableModel()->index(0, BarcodeTableModel::syncColumn).data(BarcodeTableModel::syncedRole),
                     QVariant(true));
    }

    // The download icon of any row writes one sheet of every row's cards.
    void downloadWritesTheSheetOfAllRows() {
        storeLabels({{QStringLiteral("111"), 1}, {QStringLiteral("222"), 2}});
        signInLocally(QStringLiteral("owner"));
        monitor->setConnected(false);
        PrintBarcodeScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        clickAction(screen, 1, BarcodeTableModel::downloadAction);
        QTRY_COMPARE(ShellFixture::toastMessages().size(), 1);
        const QString toast = ShellFixture::toastMessages().first();
        const QString prefix = QStringLiteral("✅ PDF downloaded: ");
        QVERIFY2(toast.startsWith(prefix), qPrintable(toast));
        // The file's full name is not known beforehand, so the path is cut out of the toast. It
        // has to lie in the temporary home set in initTestCase.
        const QString path = toast.mid(prefix.size());
        QVERIFY(path.startsWith(home.filePath(QStringLiteral("Downloads/barcodes_"))));
        QVERIFY(QFile::exists(path));
        QFile::remove(path);
    }
};

// Supplies a main with a QApplication, which the widgets need. The class is declared in a .cpp, so
// the code moc generates for it is included right below.
QTEST_MAIN(PrintBarcodeScreenTest)
#include "print_barcode_screen_test.moc"

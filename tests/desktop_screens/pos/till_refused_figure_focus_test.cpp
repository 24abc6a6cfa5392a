#include "core/widgets/busy_button.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/service_sale_dialog.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "services/database/database_service.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_shift_service.h"
#include "services/order_service.h"
#include "support/amount_field_till_case.h"
#include "support/focused_widget.h"
#include "support/forced_failure.h"
#include "support/till_cart.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"
#include "support/window_clicks.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

QString labelRefusal() {
    return QStringLiteral("Rs %1.00 is not taken: the till takes amounts below Rs 10000000.00")
        .arg(biscuitLabel);
}

} // namespace

// A figure a dialog over the till refuses, asked for by a click on the dialog's button or by Enter:
// the dialog says why and gives its field the focus back, so that the cashier's Ctrl+A and Backspace
// clear the figure there (and reach nothing of the till: no cart line goes); the figure mended, the
// same click or Enter stores it.
class TillRefusedFigureFocusTest : public QObject, public AmountFieldTillCase {
    Q_OBJECT

    // The button that completes the field.
    QPushButton* buttonFor(const QString& field) const {
        QWidget* window = _screen->window();
        if (field == QLatin1String("opening cash")) {
            return window->findChild<CashRegisterDialog*>()->startButton();
        }
        if (field == QLatin1String("counted cash")) {
            return window->findChild<CashRegisterDialog*>()->closeShiftButton();
        }
        if (field == QLatin1String("cash in")) {
            return window->findChild<CashTransactionDialog*>()->saveButton();
        }
        if (field == QLatin1String("service amount")) {
            return window->findChild<ServiceSaleDialog*>()->addButton();
        }
        return window->findChild<CashCalculatorDialog*>()->confirmButton();
    }

    // The field's figure asked for by a click on its button (and on the close's confirmation, for the
    // count), or by Enter.
    void askFor(const QString& field, bool byClick, TimedKeys& keys) {
        if (!byClick) {
            keys.press(Qt::Key_Return, TimedKeys::personGap);
            return;
        }
        clickInWindow(buttonFor(field));
        if (field == QLatin1String("counted cash")) {
            if (auto* yes = _screen->window()->findChild<QPushButton*>(QStringLiteral("confirmCloseShift"))) {
                clickInWindow(yes);
            }
        }
    }

    // Nothing stored of the refused figure, the count included, and the cart as it was.
    void checkNothingStored(const QString& field) {
        checkNothingCompleted(field);
        for (const ShiftModel& shift : LocalShiftService::instance().getAllShifts()) {
            QVERIFY(!shift.closingCash);
        }
        QCOMPARE(tillCartLines(till()), QStringList{"Sugar x1"});
    }

private slots:
    void initTestCase() { installFakes(); }

    void init() { startCase(); }

    void cleanup() {
        _screen = nullptr;
        endCase();
    }

    // A figure refused by the dialog (nothing typed, letters, 0) or by the till (a label pasted): for
    // the opening cash's Start Shift, Cash In's Save and the service line's Add to Cart, clicked or
    // with Enter; the cash received's Confirm and the count's Close Shift, clicked, beside them.
    void theRefusedFieldHasTheFocus_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("refused"); // "paste": the label pasted; else typed
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<QString>("said");   // "label": what the till says of the label
        QTest::addColumn<QString>("figure"); // the figure then typed and stored
        for (const bool byClick : {true, false}) {
            const QByteArray how = byClick ? ", clicked" : ", Enter";
            QTest::newRow("opening cash, a label" + how) << "opening cash"
                                                         << "paste" << byClick << "label"
                                                         << "1000";
            QTest::newRow("cash in, a label" + how) << "cash in"
                                                    << "paste" << byClick << "label"
                                                    << "250";
            QTest::newRow("service amount, a label" + how) << "service amount"
                                                           << "paste" << byClick << "label"
                                                           << "30";
        }
        QTest::newRow("opening cash, nothing, clicked") << "opening cash"
                                                        << "" << true << "Please enter cash in hand amount"
                                                        << "1000";
        QTest::newRow("opening cash, letters, clicked") << "opening cash"
                                                        << "abc" << true << "Invalid amount"
                                                        << "1000";
        QTest::newRow("cash in, 0, clicked") << "cash in"
                                             << "0" << true << "Enter valid amount"
                                             << "250";
        QTest::newRow("service amount, 0, clicked") << "service amount"
                                                    << "0" << true << "Please enter valid amount"
                                                    << "30";
        QTest::newRow("cash received, a label, clicked") << "cash received"
                                                         << "paste" << true << "label"
                                                         << "500";
        QTest::newRow("counted cash, a label, clicked") << "counted cash"
                                                        << "paste" << true << "label"
                                                        << "480";
    }

    void theRefusedFieldHasTheFocus() {
        QFETCH(QString, field);
        QFETCH(QString, refused);
        QFETCH(bool, byClick);
        QFETCH(QString, said);
        QFETCH(QString, figure);
        const QPointer<QLineEdit> typedIn = openAmountField(field);
        QVERIFY(typedIn);
        TimedKeys keys(_screen->window());
        keys.wait(2000);
        if (refused == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setText(biscuitLabel);
            keys.press(Qt::Key_V, TimedKeys::personGap, Qt::ControlModifier);
        } else {
            keys.type(refused);
        }
        AppNotifier::reset();

        askFor(field, byClick, keys);

        QTRY_COMPARE(toastTexts(), QStringList{said == QLatin1String("label") ? labelRefusal() : said});
        QVERIFY(typedIn && typedIn->isVisible());
        checkNothingStored(field);

        keys.press(Qt::Key_A, TimedKeys::personGap, Qt::ControlModifier);
        keys.press(Qt::Key_Backspace, TimedKeys::personGap);

        checkNothingStored(field);
        QCOMPARE(typedIn->text(), QString());
        QVERIFY2(QApplication::focusWidget() == typedIn, qPrintable(focusedWidgetName()));
        keys.type(figure);
        askFor(field, byClick, keys);
        checkStored(field, figure, 0);
    }

    // A count the shift could not be closed with (the store failed): said, and the count stands in its
    // field with the focus, as it does when the count itself is refused; once the store works again,
    // the same count closes the shift.
    void aCloseNotStoredLeavesTheCountToMend() {
        const QPointer<QLineEdit> typedIn = openAmountField(QStringLiteral("counted cash"));
        QVERIFY(typedIn);
        TimedKeys keys(_screen->window());
        keys.wait(2000);
        keys.type(QStringLiteral("480"));
        failUpdatesOf(DatabaseService::db(), QStringLiteral("shifts"), QStringLiteral("status"));
        AppNotifier::reset();

        askFor(QStringLiteral("counted cash"), true, keys);

        QTRY_COMPARE(toastTexts().size(), 1);
        QVERIFY(toastTexts().first().startsWith(QStringLiteral("Failed to close shift")));
        QVERIFY(shell->providers().shift().activeShift());
        keys.press(Qt::Key_A, TimedKeys::personGap, Qt::ControlModifier);
        keys.press(Qt::Key_Backspace, TimedKeys::personGap);
        QCOMPARE(tillCartLines(till()), QStringList{"Sugar x1"});
        QCOMPARE(typedIn->text(), QString());
        QVERIFY2(QApplication::focusWidget() == typedIn, qPrintable(focusedWidgetName()));

        DatabaseService::db().exec("DROP TRIGGER forced_update_failure_shifts");
        keys.type(QStringLiteral("480"));
        askFor(QStringLiteral("counted cash"), true, keys);
        checkStored(QStringLiteral("counted cash"), QStringLiteral("480"), 0);
    }
};

QTEST_MAIN(TillRefusedFigureFocusTest)
#include "till_refused_figure_focus_test.moc"

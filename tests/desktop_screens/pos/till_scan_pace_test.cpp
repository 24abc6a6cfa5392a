#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/widgets/badge_button.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/in_window_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_order_list_panel_components/cart_line_delegate.h"
#include "desktop_screens/pos/pos_order_list_panel_components/payment_method_button.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/pos_search_bar.h"
#include "desktop_screens/pos/service_sale_dialog.h"
#include "desktop_screens/pos/till_keys_to_search.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_shift_service.h"
#include "services/order_service.h"
#include "support/amount_field_till_case.h"
#include "support/keyboard_till.h"
#include "support/manual_run_alarm.h"
#include "support/product_rows.h"
#include "support/signed_in_till_case.h"
#include "support/till_cart.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"
#include "support/window_clicks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// The milliseconds before each key of a code: "150" every key 150 ms after the one before,
// "151-180" every one between 151 and 180 ms after it, as a wireless scanner's keys come.
int gapBefore(const QString& pace, int key) {
    const qsizetype dash = pace.indexOf(QLatin1Char('-'));
    if (dash < 0) {
        return pace.toInt();
    }
    const int low = pace.left(dash).toInt();
    const int high = pace.mid(dash + 1).toInt();
    return low + (key * 11) % (high - low + 1);
}

// The keys of a code that come 200 ms after the key before each (its length: its Enter).
using LateKeys = QList<int>;

// A code a case sends: its keys at a pace, some of them maybe late, and the product it names.
struct PacedCode {
    QString code;
    QString pace;
    LateKeys late;
    // The product that joins the sale, or "" (the code is said to name none).
    QString joins;
};

// The columns of a PacedCode, after those of the case's own.
void addPacedCodeColumns() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("pace");
    QTest::addColumn<LateKeys>("late");
    QTest::addColumn<QString>("joins");
}

PacedCode fetchPacedCode() {
    QFETCH(QString, code);
    QFETCH(QString, pace);
    QFETCH(LateKeys, late);
    QFETCH(QString, joins);
    return PacedCode{code, pace, late, joins};
}

// The code's keys at the pace, the late ones 200 ms after the key before each, then Enter at the
// pace (late, when it is a late key), or no Enter at all.
void sendCode(TimedKeys& keys, const PacedCode& sent, bool withEnter = true) {
    const auto gap = [&sent](int key) {
        return sent.late.contains(key) ? 200 : gapBefore(sent.pace, key);
    };
    for (int key = 0; key < sent.code.size(); ++key) {
        keys.typeCharacter(sent.code.at(key), gap(key));
    }
    if (withEnter) {
        keys.press(Qt::Key_Return, gap(static_cast<int>(sent.code.size())));
    }
}

// The cart once the code is taken: Sugar, and the product the code names.
QStringList cartWith(const PacedCode& sent) {
    return sent.joins.isEmpty() ? QStringList{"Sugar x1"} : QStringList{"Sugar x1", sent.joins + " x1"};
}

// The product the whole code names joined the sale; when none, the whole code is said, never a part
// of it, once. A product that a code typed into an amount field added is said with the code (the
// field shows nothing of it); one scanned into the search shows in the grid. Nothing else is said
// (nothing of what the code's first keys made of the field's figure).
void checkCodeTaken(const PosProvider& till, const PacedCode& sent, bool intoAmount = true) {
    QCOMPARE(tillCartLines(till), cartWith(sent));
    QCOMPARE(toastTexts(), sent.joins.isEmpty()
                               ? QStringList{QStringLiteral("No product has the code ") + sent.code}
                               : (intoAmount ? QStringList{addedByCode(sent.joins, sent.code)} : QStringList{}));
}

} // namespace

// A barcode scanner at the till, at every pace it may have and with a key that comes late: a scan
// into a field that takes an amount never becomes the amount, the field keeps what it held, the
// product the whole code names joins the sale (or the whole code is said to name none), and its
// Enter completes nothing there. A figure a person types stays a figure; and a figure as long as a
// label's is never taken, with or without Enter.
class TillScanPaceTest : public QObject, public AmountFieldTillCase {
    Q_OBJECT

    // Biscuit's label typed into the field at 170 ms a key, with no Enter: a code kept out of the
    // field, nothing added yet. What the field showed before, and the keys, to go on with.
    struct KeptCode {
        QPointer<QLineEdit> field;
        QString before;
        TimedKeys keys;
    };

    std::optional<KeptCode> keepBiscuitsLabelOutOf(const QString& field) {
        const QPointer<QLineEdit> typedIn = openAmountField(field);
        if (!typedIn) {
            return std::nullopt;
        }
        KeptCode kept{typedIn, shownIn(field, typedIn), TimedKeys(_screen->window())};
        kept.keys.wait(2000);
        sendCode(kept.keys, PacedCode{biscuitLabel, QStringLiteral("170"), {}, QStringLiteral("Biscuit")},
                 false);
        if (tillCartLines(till()) != QStringList{"Sugar x1"}) {
            return std::nullopt;
        }
        return kept;
    }

private slots:
    void initTestCase() { installFakes(); }

    void init() { startCase(); }

    void cleanup() {
        _screen = nullptr;
        endCase();
    }

    // The person's figure in the field, selected, then, a while later, a code at a pace (one key 200
    // ms late, maybe) and Enter: the field keeps the figure, the product the whole code names joins the sale
    // (none: the whole code is said), and the Enter completes nothing; then the figure is what is
    // stored.
    void aCodeIntoAnAmountField_data() {
        QTest::addColumn<QString>("field");
        addPacedCodeColumns();
        for (const QString& field : amountFields()) {
            const QByteArray name = field.toUtf8();
            // A label at the slowest scanner's pace taken, and slower than that.
            QTest::newRow(name + ", a label at 150 ms")
                << field << biscuitLabel << "150" << LateKeys{} << "Biscuit";
            QTest::newRow(name + ", a label at 151-180 ms")
                << field << biscuitLabel << "151-180" << LateKeys{} << "Biscuit";
            // A product's whole code of six characters or more, at a wireless scanner's pace.
            QTest::newRow(name + ", a 7-digit label at 60 ms")
                << field << teaLabel << "60" << LateKeys{} << "Tea";
            QTest::newRow(name + ", a 6-digit SKU at 60 ms")
                << field << riceSku << "60" << LateKeys{} << "Rice";
            // Eight digits typed by hand, with Enter: a code.
            QTest::newRow(name + ", eight digits at 200 ms") << field << "12345678"
                                                             << "200" << LateKeys{} << "";
        }
        QTest::newRow("price, a label at 130 ms")
            << "price" << biscuitLabel << "130" << LateKeys{} << "Biscuit";
        QTest::newRow("counted cash, a label at 130 ms")
            << "counted cash" << biscuitLabel << "130" << LateKeys{} << "Biscuit";
        QTest::newRow("cash received, a label at 130 ms")
            << "cash received" << biscuitLabel << "130" << LateKeys{} << "Biscuit";
        QTest::newRow("opening cash, a 7-digit label at 60 ms, its Enter late")
            << "opening cash" << teaLabel << "60" << LateKeys{int(teaLabel.size())} << "Tea";
        QTest::newRow("cash received, a 6-digit SKU at 60 ms, its Enter late")
            << "cash received" << riceSku << "60" << LateKeys{int(riceSku.size())} << "Rice";
        QTest::newRow("price, an unknown label at 151-180 ms")
            << "price" << unknownLabel << "151-180" << LateKeys{} << "";
        QTest::newRow("opening cash, an unknown label at 151-180 ms")
            << "opening cash" << unknownLabel << "151-180" << LateKeys{} << "";
        // One key late, near the start and in the middle.
        for (const QString& field : {QStringLiteral("price"), QStringLiteral("counted cash")}) {
            const QByteArray name = field.toUtf8();
            QTest::newRow(name + ", a label, a key late near its start")
                << field << biscuitLabel << "6" << LateKeys{1} << "Biscuit";
            QTest::newRow(name + ", a label, a key late in its middle")
                << field << biscuitLabel << "6" << LateKeys{7} << "Biscuit";
            QTest::newRow(name + ", a label at 100 ms, a key late in its middle")
                << field << biscuitLabel << "100" << LateKeys{6} << "Biscuit";
            QTest::newRow(name + ", a 7-digit label at 60 ms, a key late near its start")
                << field << teaLabel << "60" << LateKeys{1} << "Tea";
            QTest::newRow(name + ", a 7-digit label at 60 ms, a key late in its middle")
                << field << teaLabel << "60" << LateKeys{3} << "Tea";
            QTest::newRow(name + ", an unknown label, a key late in its middle")
                << field << unknownLabel << "6" << LateKeys{6} << "";
            // Two keys late, in a row or apart.
            QTest::newRow(name + ", a label, two keys in a row late")
                << field << biscuitLabel << "6" << LateKeys{3, 4} << "Biscuit";
            QTest::newRow(name + ", a label, its second and fourth keys late")
                << field << biscuitLabel << "6" << LateKeys{1, 3} << "Biscuit";
            QTest::newRow(name + ", a label, its second and third keys late")
                << field << biscuitLabel << "6" << LateKeys{1, 2} << "Biscuit";
            QTest::newRow(name + ", an unknown label, two keys in a row late")
                << field << unknownLabel << "6" << LateKeys{3, 4} << "";
            QTest::newRow(name + ", a 7-digit label at 60 ms, two keys in a row late")
                << field << teaLabel << "60" << LateKeys{2, 3} << "Tea";
        }
    }

    void aCodeIntoAnAmountField() {
        QFETCH(QString, field);
        const PacedCode sent = fetchPacedCode();
        const QPointer<QLineEdit> typedIn = openAmountField(field);
        QVERIFY(typedIn);
        TimedKeys keys(_screen->window());
        const QString figure = figureFor(field);
        const std::optional<HeldCart> before = typeTheFigureSelected(keys, field, *typedIn);
        QVERIFY(before);

        sendCode(keys, sent);

        QCOMPARE(shownIn(field, typedIn), figure);
        checkCodeTaken(till(), sent);
        checkTheSalesFiguresAre(*before);
        checkNothingCompleted(field);
        finishAndCheck(field, figure, sent.joins.isEmpty() ? 0 : 1);
    }

    // A person types a figure into the field, and a scan follows at once, one of its keys late: the
    // figure stays the person's, the code is the scan's whole code.
    void aFigureTypedJustBeforeAScan_data() {
        QTest::addColumn<QString>("field");
        addPacedCodeColumns();
        for (const QString& field : {QStringLiteral("price"), QStringLiteral("counted cash")}) {
            const QByteArray name = field.toUtf8();
            QTest::newRow(name + ", a label, a key late in its middle")
                << field << biscuitLabel << "6" << LateKeys{7} << "Biscuit";
            QTest::newRow(name + ", a 7-digit label at 60 ms, a key late in its middle")
                << field << teaLabel << "60" << LateKeys{3} << "Tea";
            QTest::newRow(name + ", an unknown label at 6 ms")
                << field << unknownLabel << "6" << LateKeys{} << "";
        }
    }

    void aFigureTypedJustBeforeAScan() {
        QFETCH(QString, field);
        const PacedCode sent = fetchPacedCode();
        const QPointer<QLineEdit> typedIn = openAmountField(field);
        QVERIFY(typedIn);
        TimedKeys keys(_screen->window());
        keys.wait(2000);
        keys.type(QStringLiteral("48"));
        keys.wait(TimedKeys::personGap);

        sendCode(keys, sent);

        QCOMPARE(shownIn(field, typedIn), QStringLiteral("48"));
        checkCodeTaken(till(), sent);
        checkNothingCompleted(field);
        finishAndCheck(field, QStringLiteral("48"), sent.joins.isEmpty() ? 0 : 1);
    }

    // A figure typed into the field, quickly or not, then Enter at the same pace: it stays the
    // figure, and Enter completes what it completes there. A code of five digits (Salt's label) or
    // of seven that names no product, from a scanner at 60 ms a key, is taken as a figure too.
    void aFigureStaysAFigure_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("pace");
        for (const QString& field : {QStringLiteral("price"), QStringLiteral("opening cash")}) {
            const QByteArray name = field.toUtf8();
            QTest::newRow(name + ", 953 at 30 ms") << field << "953"
                                                   << "30";
            QTest::newRow(name + ", 953 at 200 ms") << field << "953"
                                                    << "200";
            QTest::newRow(name + ", 1250 at 30 ms") << field << "1250"
                                                    << "30";
            QTest::newRow(name + ", 1250 at 200 ms") << field << "1250"
                                                     << "200";
            QTest::newRow(name + ", a 5-digit label at 60 ms") << field << saltLabel << "60";
            QTest::newRow(name + ", 7 digits of no product at 60 ms") << field << "7654321"
                                                                      << "60";
        }
        for (const QString& field :
             {QStringLiteral("cash received"), QStringLiteral("counted cash"), QStringLiteral("cash in")}) {
            const QByteArray name = field.toUtf8();
            QTest::newRow(name + ", 953 at 30 ms") << field << "953"
                                                   << "30";
            QTest::newRow(name + ", 1250 at 200 ms") << field << "1250"
                                                     << "200";
            QTest::newRow(name + ", a 5-digit label at 60 ms") << field << saltLabel << "60";
        }
    }

    void aFigureStaysAFigure() {
        QFETCH(QString, field);
        QFETCH(QString, figure);
        QFETCH(QString, pace);
        const QPointer<QLineEdit> typedIn = openAmountField(field);
        QVERIFY(typedIn);
        TimedKeys keys(_screen->window());
        keys.wait(2000);

        for (const QChar character : figure) {
            keys.typeCharacter(character, pace.toInt());
        }
        QCOMPARE(shownIn(field, typedIn), figure);
        if (field == QLatin1String("price")) {
            QCOMPARE(PosProvider::unitPrice(till().cartItems().first()), *Money::parse(figure));
        }

        QCOMPARE(tillCartLines(till()), QStringList{"Sugar x1"});
        QVERIFY(toastTexts().filter(QStringLiteral("No product has the code")).isEmpty());
        if (field == QLatin1String("price") || field == QLatin1String("counted cash")) {
            // Enter there only leaves the field; the sale is paid, the shift closed, by their buttons.
            keys.press(Qt::Key_Return, pace.toInt());
            QVERIFY(toastTexts().filter(QStringLiteral("No product has the code")).isEmpty());
            finishAndCheck(field, figure, 0);
            return;
        }
        // Enter completes at once: the sale is paid, the shift started, the entry saved.
        keys.press(Qt::Key_Return, pace.toInt());
        if (field == QLatin1String("cash received")) {
            QTRY_COMPARE(OrderService::instance().getAllOrders().size(), 1);
            QCOMPARE(OrderService::instance().getAllOrders().first().cashReceived, *Money::parse(figure));
        } else if (field == QLatin1String("opening cash")) {
            QTRY_VERIFY(shell->providers().shift().activeShift());
            QCOMPARE(shell->providers().shift().activeShift()->cashInHand, *Money::parse(figure));
        } else {
            QTRY_COMPARE(LocalCashTransactionService::instance().getAll().size(), 1);
            QCOMPARE(LocalCashTransactionService::instance().getAll().first().amount, *Money::parse(figure));
        }
        QVERIFY(toastTexts().filter(QStringLiteral("No product has the code")).isEmpty());
    }

    // A figure of eight digits or more typed slowly (or a label from a scanner slower than any taken),
    // and no Enter: the field never takes it, and a click on what completes the field stores what
    // the field held before it; the code is said, or its product joins the sale, at the click.
    void aLongFigureWithoutEnter_data() {
        QTest::addColumn<QString>("field");
        addPacedCodeColumns();
        QTest::newRow("price, eight digits") << "price"
                                             << "12345678"
                                             << "200" << LateKeys{} << "";
        QTest::newRow("price, a label at 170 ms")
            << "price" << biscuitLabel << "170" << LateKeys{} << "Biscuit";
        QTest::newRow("line discount, eight digits") << "line discount"
                                                     << "12345678"
                                                     << "200" << LateKeys{} << "";
        QTest::newRow("order discount, eight digits") << "order discount"
                                                      << "12345678"
                                                      << "200" << LateKeys{} << "";
        QTest::newRow("cash received, eight digits") << "cash received"
                                                     << "12345678"
                                                     << "200" << LateKeys{} << "";
        QTest::newRow("opening cash, eight digits") << "opening cash"
                                                    << "12345678"
                                                    << "200" << LateKeys{} << "";
        QTest::newRow("counted cash, a label at 170 ms")
            << "counted cash" << biscuitLabel << "170" << LateKeys{} << "Biscuit";
        QTest::newRow("cash in, eight digits") << "cash in"
                                               << "12345678"
                                               << "200" << LateKeys{} << "";
    }

    void aLongFigureWithoutEnter() {
        QFETCH(QString, field);
        const PacedCode sent = fetchPacedCode();
        const QPointer<QLineEdit> typedIn = openAmountField(field);
        QVERIFY(typedIn);
        const QString before = shownIn(field, typedIn);
        const Money price = PosProvider::unitPrice(till().cartItems().first());
        TimedKeys keys(_screen->window());
        keys.wait(2000);

        sendCode(keys, sent, false);
        QCOMPARE(shownIn(field, typedIn), before);
        QCOMPARE(PosProvider::unitPrice(till().cartItems().first()), price);
        QCOMPARE(till().typedDiscount(), Money());
        QCOMPARE(till().cartItems().first().lineDiscount, Money());

        QWidget* window = _screen->window();
        const QStringList cart = cartWith(sent);
        if (field == QLatin1String("cash received")) {
            auto* calculator = window->findChild<CashCalculatorDialog*>();
            QVERIFY(calculator);
            clickInWindow(calculator->confirmButton());
            QVERIFY(calculator->isVisible());
            QVERIFY(OrderService::instance().getAllOrders().isEmpty());
        } else if (field == QLatin1String("opening cash")) {
            clickInWindow(window->findChild<CashRegisterDialog*>()->startButton());
            QVERIFY(toastTexts().contains(QStringLiteral("Please enter cash in hand amount")));
            QVERIFY(!shell->providers().shift().activeShift());
        } else if (field == QLatin1String("counted cash")) {
            clickInWindow(window->findChild<CashRegisterDialog*>()->closeShiftButton());
            auto* yes = window->findChild<QPushButton*>(QStringLiteral("confirmCloseShift"));
            QVERIFY(yes);
            clickInWindow(yes);
            QTRY_VERIFY(!shell->providers().shift().activeShift());
            // Closed as not counted: the count was never the label.
            QCOMPARE(LocalShiftService::instance().getAllShifts().first().closingCash,
                     std::optional<Money>());
        } else if (field == QLatin1String("cash in")) {
            clickInWindow(window->findChild<CashTransactionDialog*>()->saveButton());
            QVERIFY(toastTexts().contains(QStringLiteral("Enter valid amount")));
            QVERIFY(LocalCashTransactionService::instance().getAll().isEmpty());
        } else {
            complete(field, keys);
            QTRY_COMPARE(OrderService::instance().getAllOrders().size(), 1);
            const Order order = OrderService::instance().getAllOrders().first();
            QCOMPARE(order.items.first().price(), price);
            QCOMPARE(order.items.first().lenient().lineDiscount, Money());
            QCOMPARE(order.discount, Money());
            QCOMPARE(order.totalAmount, Money::fromWhole(100).times(qint64(cart.size())));
            QCOMPARE(order.items.size(), cart.size());
        }
        if (field != QLatin1String("price") && !field.endsWith(QLatin1String("discount"))) {
            QCOMPARE(tillCartLines(till()), cart);
        }
        QCOMPARE(toastTexts().contains(QStringLiteral("No product has the code ") + sent.code),
                 sent.joins.isEmpty());
    }

    // A label pasted into the field (Ctrl+V, as its menu's Paste does), then what completes the field:
    // the till refuses the figure and says why, and nothing stored holds it; the sale's own figures
    // are stored as they were. A dialog says it while it is still open, without asking anything more
    // (no close of the shift to confirm), with the figure in its field: the cashier's Ctrl+A and
    // Backspace clear the field, and reach nothing of the till (no line removed); the figure mended,
    // what completes the field stores it.
    void aLabelPastedIntoAnAmountField_data() {
        QTest::addColumn<QString>("field");
        for (const QString& field : amountFields()) {
            QTest::newRow(qPrintable(field)) << field;
        }
    }

    void aLabelPastedIntoAnAmountField() {
        QFETCH(QString, field);
        const QPointer<QLineEdit> typedIn = openAmountField(field);
        QVERIFY(typedIn);
        QGuiApplication::clipboard()->setText(biscuitLabel);
        TimedKeys keys(_screen->window());
        keys.wait(2000);

        keys.press(Qt::Key_V, TimedKeys::personGap, Qt::ControlModifier);
        const bool askedToConfirm = complete(field, keys);

        QTRY_VERIFY2(
            toastTexts().contains(QStringLiteral("Rs %1.00 is not taken: the till takes amounts below "
                                                 "Rs 10000000.00")
                                      .arg(biscuitLabel)),
            qPrintable(toastTexts().join(QLatin1Char('|'))));
        QVERIFY(LocalCashTransactionService::instance().getAll().isEmpty());
        QCOMPARE(shell->providers().shift().activeShift().has_value(),
                 field != QLatin1String("opening cash"));
        QCOMPARE(tillCartLines(till()).size() + OrderService::instance().getAllOrders().size(), 1);
        for (const Order& order : OrderService::instance().getAllOrders()) {
            QCOMPARE(order.items.size(), 1);
            QCOMPARE(order.items.first().price(), Money::fromWhole(100));
            QCOMPARE(order.items.first().lenient().lineDiscount, Money());
            QCOMPARE(order.discount, Money());
            QCOMPARE(order.totalAmount, Money::fromWhole(100));
        }
        for (const ShiftModel& shift : LocalShiftService::instance().getAllShifts()) {
            QVERIFY(!shift.closingCash);
            QVERIFY(shift.cashInHand < Money::fromWhole(10'000'000));
        }
        if (!inADialog(field)) {
            return;
        }
        QVERIFY(!askedToConfirm);
        QVERIFY(typedIn && typedIn->isVisible());
        QCOMPARE(typedIn->text(), biscuitLabel);
        QVERIFY(typedIn->hasFocus());
        checkNothingCompleted(field);

        keys.press(Qt::Key_A, TimedKeys::personGap, Qt::ControlModifier);
        keys.press(Qt::Key_Backspace, TimedKeys::personGap);

        QVERIFY(typedIn && typedIn->isVisible());
        QCOMPARE(typedIn->text(), QString());
        QCOMPARE(tillCartLines(till()), QStringList{"Sugar x1"});
        keys.type(figureFor(field));
        finishAndCheck(field, figureFor(field), 0);
    }

    // A label typed slowly into the field, without Enter, is kept out of it; the next key (or a
    // click) ends it, as its Enter would: Biscuit joins the sale, the field and Sugar's line stay as
    // they were, and the key does nothing else (Esc and F1 empty no cart, Delete removes no line, F2
    // opens no customer choice). Esc after the typing's pause (by its own time) found it over, and
    // empties the cart. Nothing is said but what the code added: not what the field made of the
    // label's first keys (the order discount capped at the subtotal).
    void aKeyAfterAKeptCode_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("after"); // ms after the code's last key
        QTest::addColumn<QStringList>("cart");
        const QStringList both{"Sugar x1", "Biscuit x1"};
        for (const QString& field :
             {QStringLiteral("price"), QStringLiteral("line discount"), QStringLiteral("order discount")}) {
            const QByteArray name = field.toUtf8();
            for (const char* key : {"Escape", "Return", "Tab", "F1", "Delete", "F2", "Right", "click"}) {
                QTest::newRow(name + ", " + key + " 180 ms later") << field << key << 180 << both;
            }
            QTest::newRow(name + ", Escape 999 ms later") << field << "Escape" << 999 << both;
            QTest::newRow(name + ", Escape after the pause") << field << "Escape" << 1001 << QStringList{};
        }
        QTest::newRow("counted cash, Escape 180 ms later") << "counted cash"
                                                           << "Escape" << 180 << both;
        QTest::newRow("cash received, Escape 180 ms later") << "cash received"
                                                            << "Escape" << 180 << both;
        QTest::newRow("cash received, a click 180 ms later") << "cash received"
                                                             << "click" << 180 << both;
    }

    void aKeyAfterAKeptCode() {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(int, after);
        QFETCH(QStringList, cart);
        std::optional<KeptCode> kept = keepBiscuitsLabelOutOf(field);
        QVERIFY(kept);

        static const QHash<QString, Qt::Key> named{{"Escape", Qt::Key_Escape}, {"Return", Qt::Key_Return},
                                                   {"Tab", Qt::Key_Tab},       {"F1", Qt::Key_F1},
                                                   {"Delete", Qt::Key_Delete}, {"F2", Qt::Key_F2},
                                                   {"Right", Qt::Key_Right}};
        const qsizetype dialogs = InWindowDialog::dialogsIn(_screen->window()).size();
        if (key == QLatin1String("click")) {
            // On the calculator's change over the till, the till's search beside a field of the till.
            auto* calculator = _screen->window()->findChild<CashCalculatorDialog*>();
            clickInWindow(calculator != nullptr ? static_cast<QWidget*>(calculator->changeLabel())
                                                : _screen->searchField());
        } else {
            kept->keys.press(named.value(key), after);
        }

        QCOMPARE(tillCartLines(till()), cart);
        QCOMPARE(toastTexts(), QStringList{addedByCode(QStringLiteral("Biscuit"), biscuitLabel)});
        QCOMPARE(InWindowDialog::dialogsIn(_screen->window()).size(), dialogs);
        if (!cart.isEmpty()) {
            QCOMPARE(shownIn(field, kept->field), kept->before);
            QCOMPARE(PosProvider::unitPrice(till().cartItems().first()), Money::fromWhole(100));
            QCOMPARE(till().cartItems().first().lineDiscount, Money());
            checkNothingCompleted(field);
        }
    }

    // A label typed slowly into the field, without Enter, and no key after it: the typing ends after
    // its pause (the pause's alarm rings, and rings again once the keys the till had no time for are
    // in), and only then. The label's last key, when it comes before the pause is over (just before
    // its end, or while the till was busy at its end), is part of the code: the whole label is
    // Biscuit's. Without it the code is what was typed, which names no product. Only that is said.
    void aKeptCodeEndsAfterItsPause_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("lastKey"); // how the label's last key comes, if it does
        QTest::addColumn<QString>("said");
        const QString added = addedByCode(QStringLiteral("Biscuit"), biscuitLabel);
        const QString partSaid = QStringLiteral("No product has the code ") + biscuitLabel.chopped(1);
        for (const QString& field :
             {QStringLiteral("price"), QStringLiteral("order discount"), QStringLiteral("cash received")}) {
            const QByteArray name = field.toUtf8();
            QTest::newRow(name + ", the last key in its pace") << field << "170" << added;
            QTest::newRow(name + ", the last key 999 ms late") << field << "999" << added;
            QTest::newRow(name + ", the last key waiting while the till was busy at the pause's end")
                << field << "busy" << added;
            QTest::newRow(name + ", no last key") << field << "" << partSaid;
        }
    }

    void aKeptCodeEndsAfterItsPause() {
        QFETCH(QString, field);
        QFETCH(QString, lastKey);
        QFETCH(QString, said);
        const QPointer<QLineEdit> typedIn = openAmountField(field);
        QVERIFY(typedIn);
        auto* pause = new ManualRunAlarm;
        auto* tillKeys = _screen->findChild<TillKeysToSearch*>();
        QVERIFY(tillKeys);
        tillKeys->setPauseAlarm(std::unique_ptr<RunAlarm>(pause));
        const QString before = shownIn(field, typedIn);
        TimedKeys keys(_screen->window());
        keys.wait(2000);
        sendCode(keys, PacedCode{biscuitLabel.chopped(1), QStringLiteral("170"), {}, QString()}, false);
        QVERIFY(pause->isArmed());

        if (lastKey == QLatin1String("busy")) {
            // The pause's time came; the key, typed before it, was still waiting for the till.
            QVERIFY(pause->ring());
            QVERIFY(pause->isArmed());
            keys.typeCharacter(biscuitLabel.back(), 999);
        } else if (!lastKey.isEmpty()) {
            keys.typeCharacter(biscuitLabel.back(), lastKey.toInt());
        }
        QCOMPARE(pause->delay(), std::optional(std::chrono::milliseconds(ScanBurst::typingPause)));
        QCOMPARE(toastTexts(), QStringList());
        QCOMPARE(tillCartLines(till()), QStringList{"Sugar x1"});

        while (pause->ring()) {
        }

        QCOMPARE(toastTexts(), QStringList{said});
        const QStringList cart = said.contains(QLatin1String("Biscuit"))
                                     ? QStringList{"Sugar x1", "Biscuit x1"}
                                     : QStringList{"Sugar x1"};
        QCOMPARE(tillCartLines(till()), cart);
        QCOMPARE(shownIn(field, typedIn), before);
        checkNothingCompleted(field);
    }

    // A label typed slowly into the field, without Enter, and the keyboard goes to another window:
    // the code ends as the focus leaves the field (before any key, click or pause), Biscuit joins the
    // sale, and the field keeps what it held; that is all that is said.
    void aKeptCodeEndsWhenTheFocusLeaves_data() {
        QTest::addColumn<QString>("field");
        for (const char* field : {"price", "order discount", "counted cash", "cash received"}) {
            QTest::newRow(field) << field;
        }
    }

    void aKeptCodeEndsWhenTheFocusLeaves() {
        QFETCH(QString, field);
        const std::optional<KeptCode> kept = keepBiscuitsLabelOutOf(field);
        QVERIFY(kept);

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        QCOMPARE(tillCartLines(till()), (QStringList{"Sugar x1", "Biscuit x1"}));
        QCOMPARE(toastTexts(), QStringList{addedByCode(QStringLiteral("Biscuit"), biscuitLabel)});
        QCOMPARE(shownIn(field, kept->field), kept->before);
        checkNothingCompleted(field);
    }

    // A label typed slowly into the field, without Enter, and the till goes while it is kept: another
    // page takes the window (the code ends as the focus leaves, and Biscuit joins the sale the till
    // keeps), or the program ends (the code goes with the till, and nothing reaches a till that is
    // no more).
    void aKeptCodeWhenTheTillGoes_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("programEnds");
        for (const QString& field : {QStringLiteral("price"), QStringLiteral("cash received")}) {
            const QByteArray name = field.toUtf8();
            QTest::newRow(name + ", another page opened") << field << false;
            QTest::newRow(name + ", the program ends") << field << true;
        }
    }

    void aKeptCodeWhenTheTillGoes() {
        QFETCH(QString, field);
        QFETCH(bool, programEnds);
        QVERIFY(keepBiscuitsLabelOutOf(field));

        if (programEnds) {
            _screen = nullptr;
            endCase();
            QVERIFY(!shell);
            return;
        }
        QVERIFY(shell->open(AppRoutes::dashboard));
        QCOMPARE(tillCartLines(till()), (QStringList{"Sugar x1", "Biscuit x1"}));
        QCOMPARE(PosProvider::unitPrice(till().cartItems().first()), Money::fromWhole(100));
    }

    // Rice's SKU typed at 120 ms as the cash received, with 500 typed before it: the field keeps 500,
    // Rice joins the sale, the till says so in the cashier's language, and the calculator's total and
    // change follow the sale.
    void aCodeIntoTheCashReceivedSaysWhatItAdded_data() {
        QTest::addColumn<bool>("urdu");
        QTest::newRow("English") << false;
        QTest::newRow("Urdu") << true;
    }

    void aCodeIntoTheCashReceivedSaysWhatItAdded() {
        QFETCH(bool, urdu);
        const QPointer<QLineEdit> typedIn = openAmountField(QStringLiteral("cash received"));
        QVERIFY(typedIn);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        const auto english = qScopeGuard([] { Lang::setCurrent(AppLanguage::en); });
        auto* calculator = _screen->window()->findChild<CashCalculatorDialog*>();
        QVERIFY(calculator);
        TimedKeys keys(_screen->window());
        keys.type(QStringLiteral("500"));
        QCOMPARE(calculator->change(), Money::fromWhole(400));
        keys.wait(2000);

        sendCode(keys, PacedCode{riceSku, QStringLiteral("120"), {}, QStringLiteral("Rice")});

        QCOMPARE(typedIn->text(), QStringLiteral("500"));
        QCOMPARE(tillCartLines(till()), (QStringList{"Sugar x1", "Rice x1"}));
        QCOMPARE(toastTexts(), QStringList{urdu ? QStringLiteral("Rice کوڈ %1 سے کارٹ میں شامل ہو گیا").arg(riceSku)
                                                : addedByCode(QStringLiteral("Rice"), riceSku)});
        QCOMPARE(calculator->totalAmount(), Money::fromWhole(200));
        QCOMPARE(calculator->change(), Money::fromWhole(300));
        QCOMPARE(calculator->changeLabel()->text(), QStringLiteral("Rs 300.00"));
        checkNothingCompleted(QStringLiteral("cash received"));
    }

    // A code scanned into the till's search at a scanner's pace, one key of it 200 ms late (the
    // machine busy): the whole code is looked up, never its tail, and the search shows it whole.
    void aLateKeyIntoTheSearch_data() {
        addPacedCodeColumns();
        QTest::newRow("a label, a key late near its start")
            << biscuitLabel << "5" << LateKeys{1} << "Biscuit";
        QTest::newRow("a label, a key late in its middle") << biscuitLabel << "5" << LateKeys{8} << "Biscuit";
        QTest::newRow("a label, its last key late") << biscuitLabel << "5" << LateKeys{12} << "Biscuit";
        QTest::newRow("a 7-digit label at 60 ms, a key late") << teaLabel << "60" << LateKeys{2} << "Tea";
        QTest::newRow("a 6-digit SKU, a key late") << riceSku << "5" << LateKeys{3} << "Rice";
        QTest::newRow("an unknown label, a key late near its start")
            << unknownLabel << "5" << LateKeys{1} << "";
        QTest::newRow("an unknown label, a key late in its middle")
            << unknownLabel << "5" << LateKeys{8} << "";
        QTest::newRow("a label, two keys in a row late")
            << biscuitLabel << "5" << LateKeys{3, 4} << "Biscuit";
        QTest::newRow("an unknown label, its second and fourth keys late")
            << unknownLabel << "5" << LateKeys{1, 3} << "";
    }

    void aLateKeyIntoTheSearch() {
        const PacedCode sent = fetchPacedCode();
        QVERIFY(openTill());
        TimedKeys keys(_screen->window());
        keys.wait(2000);

        sendCode(keys, sent);

        checkCodeTaken(till(), sent, false);
        QCOMPARE(_screen->searchField()->text(), sent.code);
    }
};

QTEST_MAIN(TillScanPaceTest)
#include "till_scan_pace_test.moc"

#include "core/widgets/in_window_dialog.h"

#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/overlay_dialog.h"
#include "core/widgets/toast_overlay.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// A dialog with a field it focuses on opening and a default button that accepts.
class AmountDialog : public OverlayDialog {
public:
    explicit AmountDialog(QWidget* parent, OutsideClick outsideClick = OutsideClick::ignored)
        : OverlayDialog(parent, outsideClick)
        , field(new QLineEdit(this))
        , ok(new QPushButton(QStringLiteral("OK"), this)) {
        auto* column = new QVBoxLayout(this);
        column->addWidget(field);
        column->addWidget(ok);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        field->setFocus();
    }

    QLineEdit* field;
    QPushButton* ok;
};

// A dialog that takes an amount: a field, a button beside it that writes a figure there, and a default
// button that accepts only an amount (it says nothing otherwise, as a dialog that shows a warning).
class StartDialog : public OverlayDialog {
public:
    explicit StartDialog(QWidget* parent)
        : OverlayDialog(parent)
        , field(new QLineEdit(this))
        , exact(new QPushButton(QStringLiteral("Exact"), this))
        , start(new QPushButton(QStringLiteral("Start"), this)) {
        auto* column = new QVBoxLayout(this);
        column->addWidget(field);
        column->addWidget(exact);
        column->addWidget(start);
        start->setDefault(true);
        connect(exact, &QPushButton::clicked, this, [this] { field->setText(QStringLiteral("50")); });
        connect(start, &QPushButton::clicked, this, [this] {
            if (!field->text().isEmpty()) {
                accept();
            }
        });
        field->setFocus();
    }

    QLineEdit* field;
    QPushButton* exact;
    QPushButton* start;
};

// A field that opens the dialog on F10, the way the till's pay key does (inside the window, or with
// no parent as a window of its own); the dialog goes when it is closed, and what it held then is kept
// here.
class OpeningField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QPointer<AmountDialog> opened;
    bool inWindow = true;
    std::optional<int> result; // how the dialog was closed, once it was
    QString amount;            // what its field held then

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_F10) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        opened = new AmountDialog(inWindow ? this : nullptr);
        opened->setAttribute(Qt::WA_DeleteOnClose);
        AmountDialog* dialog = opened;
        QObject::connect(dialog, &QDialog::finished, this, [this, dialog](int code) {
            result = code;
            amount = dialog->field->text();
        });
        dialog->open();
    }
};

} // namespace

// A dialog shown inside its parent's window: what is typed into the window right after the key that
// opens it, or closes it, goes where it was meant, and the window takes no other input meanwhile.
class InWindowDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    OpeningField* field = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;

    QWindow* native() const { return window->windowHandle(); }

    // Typed as one burst into the window, as the window system hands keys over when they come
    // faster than the program: none of them waits for what the one before opened.
    void typeIntoWindow(const QString& text) {
        for (const QChar letter : text) {
            QTest::keyClick(native(), letter.toLatin1());
        }
    }

    // A click where the button is, as the window system delivers it: to whatever lies on top there.
    void clickOverButton() {
        QTest::mouseClick(native(), Qt::LeftButton, {}, button->mapTo(window.get(), button->rect().center()));
    }

private slots:
    void init() {
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        auto* column = new QVBoxLayout(window.get());
        field = new OpeningField(window.get());
        button = new QPushButton(QStringLiteral("Pay"), window.get());
        column->addWidget(field);
        column->addWidget(button);
        clicks = 0;
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
    }

    void cleanup() {
        AppNotifier::reset();
        window.reset();
    }

    // The key that opens the dialog, the amount and Enter in one burst: the amount reaches the
    // dialog's field, Enter its default button, and what follows the window's field again. A dialog
    // shown as a modal window of its own loses the amount and Enter instead: the toolkit drops keys
    // that reach a window a modal dialog blocks, and the window system had not moved the keyboard yet.
    void keysTypedAheadReachTheDialog_data() {
        QTest::addColumn<bool>("inWindow");
        QTest::newRow("inside the window") << true;
        QTest::newRow("a modal window of its own") << false;
    }

    void keysTypedAheadReachTheDialog() {
        QFETCH(bool, inWindow);
        field->inWindow = inWindow;
        QTest::keyClick(native(), Qt::Key_F10);
        QPointer<AmountDialog> dialog = field->opened;
        QVERIFY(dialog);
        typeIntoWindow(QStringLiteral("42"));
        QTest::keyClick(native(), Qt::Key_Return);
        if (!inWindow) {
            QVERIFY(!field->result);
            QVERIFY(dialog->field->text().isEmpty());
            dialog->reject();
            return;
        }
        QCOMPARE(field->result, std::optional<int>(QDialog::Accepted));
        QCOMPARE(field->amount, QStringLiteral("42"));
        QVERIFY(field->text().isEmpty());

        typeIntoWindow(QStringLiteral("7"));
        QCOMPARE(field->text(), QStringLiteral("7"));
    }

    // Wherever the focus went in the dialog before (onto its default button and back, onto another
    // button, a click on the default button while the field was empty), an amount typed into its field
    // and Enter press the default button.
    void enterPressesTheDefaultButtonWhereverTheFocusWent_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("the focus stayed in the field") << "";
        QTest::newRow("Tab onto the default button, Shift+Tab back") << "Tab Tab Backtab Backtab";
        QTest::newRow("the default button clicked, then the field") << "click start";
        QTest::newRow("the other button clicked, then the field") << "click exact";
        QTest::newRow("Tab onto the other button and back") << "Tab Backtab";
    }

    void enterPressesTheDefaultButtonWhereverTheFocusWent() {
        QFETCH(QString, before);
        auto* dialog = new StartDialog(field);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        std::optional<int> result;
        connect(dialog, &QDialog::finished, this, [&result](int code) { result = code; });
        // A row that fails leaves no dialog behind to answer after it.
        const auto closeAtTheEnd =
            qScopeGuard([watched = QPointer<StartDialog>(dialog)] { delete watched.data(); });
        dialog->open();
        QVERIFY(dialog->field->hasFocus());
        const QStringList steps = before.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype step = 0; step < steps.size(); ++step) {
            if (steps.at(step) == QLatin1String("click")) {
                QPushButton* button =
                    steps.at(++step) == QLatin1String("start") ? dialog->start : dialog->exact;
                QTest::mouseClick(native(), Qt::LeftButton, {},
                                  button->mapTo(window.get(), button->rect().center()));
                QTest::mouseClick(native(), Qt::LeftButton, {},
                                  dialog->field->mapTo(window.get(), dialog->field->rect().center()));
            } else {
                const bool back = steps.at(step) == QLatin1String("Backtab");
                QTest::keyClick(native(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                                back ? Qt::ShiftModifier : Qt::NoModifier);
            }
        }
        QVERIFY(dialog->field->hasFocus());
        QVERIFY(!result);
        dialog->field->clear();

        typeIntoWindow(QStringLiteral("42"));
        QTest::keyClick(native(), Qt::Key_Return);

        QCOMPARE(result, std::optional<int>(QDialog::Accepted));
        QTRY_VERIFY(window->findChildren<InWindowDialog*>().isEmpty());
    }

    // Tab goes round the dialog's own widgets only; Esc closes it and gives the focus back.
    void theKeyboardStaysWithTheDialog() {
        QTest::keyClick(native(), Qt::Key_F10);
        QPointer<AmountDialog> dialog = field->opened;
        QVERIFY(dialog->field->hasFocus());
        QTest::keyClick(native(), Qt::Key_Tab);
        QVERIFY(dialog->ok->hasFocus());
        QTest::keyClick(native(), Qt::Key_Tab);
        QVERIFY(dialog->field->hasFocus());
        QTest::keyClick(native(), Qt::Key_Escape);
        QCOMPARE(field->result, std::optional<int>(QDialog::Rejected));
        QVERIFY(field->hasFocus());
    }

    // The dialog sits in the middle of the window and follows its size; while it is shown the window
    // takes no click, afterwards it does again.
    void theWindowIsHeldBackWhileShown() {
        QTest::keyClick(native(), Qt::Key_F10);
        QPointer<AmountDialog> dialog = field->opened;
        QCOMPARE(InWindowDialog::dialogsIn(window.get()), QList<QDialog*>{dialog.data()});
        QCOMPARE(dialog->mapTo(window.get(), dialog->rect().center()), window->rect().center());
        window->resize(800, 500);
        QTRY_COMPARE(dialog->mapTo(window.get(), dialog->rect().center()), window->rect().center());

        clickOverButton();
        QCOMPARE(clicks, 0);
        dialog->reject();
        QVERIFY(InWindowDialog::dialogsIn(window.get()).isEmpty());
        clickOverButton();
        QCOMPARE(clicks, 1);
    }

    // A dialog kept after closing goes back to its parent as a window of its own, and can be shown
    // in the window again.
    void aKeptDialogComesBack() {
        AmountDialog dialog(field);
        dialog.setModal(true);
        for (int round = 0; round < 2; ++round) {
            dialog.open();
            QVERIFY(!dialog.isWindow());
            QVERIFY(dialog.field->hasFocus());
            dialog.reject();
            QTRY_COMPARE(dialog.parentWidget(), field);
            QVERIFY(dialog.isWindow());
            QVERIFY(dialog.isModal());
            QVERIFY(field->hasFocus());
        }
        QTRY_VERIFY(window->findChildren<InWindowDialog*>().isEmpty());
    }

    // A toast shown just before the dialog opens ("Order placed successfully!" before the receipt)
    // stays above the backdrop, as does one shown while the dialog is open.
    void toastsStayAboveTheBackdrop_data() {
        QTest::addColumn<bool>("beforeOpening");
        QTest::newRow("shown before the dialog opens") << true;
        QTest::newRow("shown while it is open") << false;
    }

    void toastsStayAboveTheBackdrop() {
        QFETCH(bool, beforeOpening);
        if (beforeOpening) {
            AppNotifier::success(window.get(), QStringLiteral("Order placed"));
        }
        QTest::keyClick(native(), Qt::Key_F10);
        QVERIFY(field->opened);
        if (!beforeOpening) {
            AppNotifier::error(field->opened, QStringLiteral("Amount missing"));
        }
        ToastOverlay* toasts = AppNotifier::overlay();
        QVERIFY(toasts);
        QCOMPARE(toasts->parentWidget(), window.get());
        // Painted above: later among the window's children, which are stacked in their order. (The
        // layer lets clicks through, so the widget a click finds there is not the question.)
        auto* backdrop = window->findChild<InWindowDialog*>();
        QVERIFY(backdrop);
        QCOMPARE(backdrop->parentWidget(), window.get());
        QVERIFY(toasts->isVisible());
        QVERIFY(window->children().indexOf(toasts) > window->children().indexOf(backdrop));
    }

    // A dialog deleted while it is shown, whose parent goes, or whose page leaves the window (replaced,
    // as at a sign-out, or covered by another page) leaves nothing over the window. One whose page
    // leaves ends as cancelled, while the page is still there: nothing it would hand back is chosen.
    void nothingIsLeftOverTheWindow_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("overTheWindow"); // opened with the window as its parent
        QTest::newRow("the dialog deleted") << "dialog deleted" << false;
        QTest::newRow("its parent deleted") << "parent deleted" << false;
        QTest::newRow("its page replaced") << "page replaced" << false;
        QTest::newRow("its page replaced, opened over the whole window") << "page replaced" << true;
        QTest::newRow("another page over its page") << "page covered" << false;
    }

    void nothingIsLeftOverTheWindow() {
        QFETCH(QString, ending);
        QFETCH(bool, overTheWindow);
        auto* pages = new AppNavigator(window.get());
        window->layout()->addWidget(pages);
        auto* page = new QWidget;
        pages->push(page);
        pages->show();
        auto* parent = new QWidget(page);
        auto* dialog = new AmountDialog(overTheWindow ? window.get() : parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<AmountDialog> watched(dialog);
        std::optional<int> result;
        connect(dialog, &QDialog::finished, this, [&result](int code) { result = code; });
        dialog->open();
        QCOMPARE(InWindowDialog::dialogsIn(window.get()).size(), 1);

        if (ending == QLatin1String("dialog deleted")) {
            delete dialog;
        } else if (ending == QLatin1String("parent deleted")) {
            delete parent;
        } else if (ending == QLatin1String("page replaced")) {
            pages->pushReplacement(new QWidget);
        } else {
            pages->push(new QWidget);
        }
        QVERIFY(InWindowDialog::dialogsIn(window.get()).isEmpty());
        if (ending.startsWith(QLatin1String("page"))) {
            QCOMPARE(result, std::optional<int>(QDialog::Rejected));
        }
        clickOverButton();
        QCOMPARE(clicks, 1);
        QTRY_VERIFY(!watched);
        QTRY_VERIFY(window->findChildren<InWindowDialog*>().isEmpty());
    }

    // However it is shown (open(), show(), exec() through the dialog's base, or setVisible()), the
    // dialog comes up inside its parent's window, never as a window of its own.
    void everyWayOfShowingItOpensInsideTheWindow_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("open") << "open";
        QTest::newRow("show") << "show";
        QTest::newRow("exec") << "exec";
        QTest::newRow("setVisible") << "setVisible";
    }

    void everyWayOfShowingItOpensInsideTheWindow() {
        QFETCH(QString, way);
        AmountDialog dialog(field);
        std::optional<bool> inside;
        const auto look = [this, &dialog, &inside] {
            inside = !dialog.isWindow() &&
                     InWindowDialog::dialogsIn(window.get()) == QList<QDialog*>{&dialog} &&
                     dialog.field->hasFocus();
            dialog.reject();
        };
        if (way == QLatin1String("exec")) {
            QTimer::singleShot(0, this, look);
            QDialog& plain = dialog;
            QCOMPARE(plain.exec(), int(QDialog::Rejected));
        } else {
            if (way == QLatin1String("open")) {
                dialog.open();
            } else if (way == QLatin1String("show")) {
                dialog.show();
            } else {
                dialog.setVisible(true);
            }
            look();
        }
        QCOMPARE(inside, std::optional<bool>(true));
        QTRY_VERIFY(window->findChildren<InWindowDialog*>().isEmpty());
        QVERIFY(field->hasFocus());
    }

    // A click on the backdrop beside the dialog closes a dialog made so, without a choice; it leaves
    // any other open. A click on the dialog itself, where it has no control, closes neither. The
    // window behind takes none of these clicks.
    void aClickBesideTheDialog_data() {
        QTest::addColumn<bool>("closesOnClick");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("closes");
        QTest::newRow("made to close, clicked beside") << true << true << true;
        QTest::newRow("made to close, clicked on its margin") << true << false << false;
        QTest::newRow("made to stay, clicked beside") << false << true << false;
        QTest::newRow("made to stay, clicked on its margin") << false << false << false;
    }

    void aClickBesideTheDialog() {
        QFETCH(bool, closesOnClick);
        QFETCH(bool, beside);
        QFETCH(bool, closes);
        auto* dialog = new AmountDialog(field, closesOnClick ? OverlayDialog::OutsideClick::closes
                                                             : OverlayDialog::OutsideClick::ignored);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<AmountDialog> watched(dialog);
        std::optional<int> result;
        connect(dialog, &QDialog::finished, this, [&result](int code) { result = code; });
        dialog->open();
        QTest::keyClicks(dialog->field, QStringLiteral("42"));

        const QPoint where = beside ? QPoint(2, 2) : dialog->mapTo(window.get(), QPoint(2, 2));
        QTest::mouseClick(native(), Qt::LeftButton, {}, where);

        QCOMPARE(result, closes ? std::optional<int>(QDialog::Rejected) : std::nullopt);
        QCOMPARE(InWindowDialog::dialogsIn(window.get()).isEmpty(), closes);
        QCOMPARE(clicks, 0);
        if (watched) {
            watched->reject();
        }
        QTRY_VERIFY(window->findChildren<InWindowDialog*>().isEmpty());
    }
};

QTEST_MAIN(InWindowDialogTest)
#include "in_window_dialog_test.moc"

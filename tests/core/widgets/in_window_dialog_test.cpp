#include "core/widgets/in_window_dialog.h"

#include "core/widgets/app_notifier.h"
#include "core/widgets/toast_overlay.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// A dialog with a field it focuses on opening and a default button that accepts.
class AmountDialog : public QDialog {
public:
    explicit AmountDialog(QWidget* parent)
        : QDialog(parent)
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

// A field that opens the dialog on F10, the way the till's pay key does; the dialog goes when it is
// closed, and what it held then is kept here.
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
        opened = new AmountDialog(this);
        opened->setAttribute(Qt::WA_DeleteOnClose);
        AmountDialog* dialog = opened;
        QObject::connect(dialog, &QDialog::finished, this, [this, dialog](int code) {
            result = code;
            amount = dialog->field->text();
        });
        if (inWindow) {
            InWindowDialog::open(dialog);
        } else {
            dialog->open();
        }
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
            InWindowDialog::open(&dialog);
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
        const QPoint middle = toasts->mapTo(window.get(), toasts->rect().center());
        QWidget* onTop = window->childAt(middle);
        QVERIFY(onTop == toasts || toasts->isAncestorOf(onTop));
    }

    // A dialog deleted while it is shown, or whose parent goes, leaves nothing over the window.
    void nothingIsLeftOverTheWindow_data() {
        QTest::addColumn<bool>("parentGoes");
        QTest::newRow("the dialog deleted") << false;
        QTest::newRow("its parent deleted") << true;
    }

    void nothingIsLeftOverTheWindow() {
        QFETCH(bool, parentGoes);
        auto* parent = new QWidget(window.get());
        auto* dialog = new AmountDialog(parent);
        QPointer<AmountDialog> watched(dialog);
        InWindowDialog::open(dialog);
        QCOMPARE(InWindowDialog::dialogsIn(window.get()).size(), 1);
        if (parentGoes) {
            delete parent;
        } else {
            delete dialog;
        }
        QVERIFY(InWindowDialog::dialogsIn(window.get()).isEmpty());
        clickOverButton();
        QCOMPARE(clicks, 1);
        QTRY_VERIFY(!watched);
        QTRY_VERIFY(window->findChildren<InWindowDialog*>().isEmpty());
    }
};

QTEST_MAIN(InWindowDialogTest)
#include "in_window_dialog_test.moc"

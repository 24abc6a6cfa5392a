#include "core/widgets/type_ahead_modal.h"

#include <QApplication>
#include <QCloseEvent>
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
    bool typeAhead = true;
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
        if (typeAhead) {
            TypeAheadModal::open(opened);
        } else {
            opened->open();
        }
    }
};

} // namespace

// A dialog opened modal over a window, with keys that reach that window before the dialog has the
// keyboard: they are the dialog's. Meanwhile the window takes no input of its own.
class TypeAheadModalTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    OpeningField* field = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;

    QWindow* tillWindow() const { return window->windowHandle(); }

    // The window system's close button of the window: whether the window lets itself be closed.
    bool windowSystemCloses() const {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::instance()->notify(window.get(), &close);
        return close.isAccepted();
    }

    // Typed as one burst into the window, none of them waiting for what the one before opened.
    void typeIntoWindow(const QString& text) {
        for (const QChar letter : text) {
            QTest::keyClick(tillWindow(), letter.toLatin1());
        }
    }

private slots:
    void init() {
        window = std::make_unique<QWidget>();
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

    void cleanup() { window.reset(); }

    // The key that opens the dialog, the amount and Enter in one burst: the amount reaches the
    // dialog's field, Enter its default button, and what follows the window again. A dialog opened
    // with the toolkit's modality loses the amount and Enter instead (what this class is for).
    void keysTypedAheadReachTheDialog_data() {
        QTest::addColumn<bool>("typeAhead");
        QTest::newRow("opened through TypeAheadModal") << true;
        QTest::newRow("opened with the toolkit's modality") << false;
    }

    void keysTypedAheadReachTheDialog() {
        QFETCH(bool, typeAhead);
        field->typeAhead = typeAhead;
        QTest::keyClick(tillWindow(), Qt::Key_F10);
        QPointer<AmountDialog> dialog = field->opened;
        QVERIFY(dialog);
        typeIntoWindow(QStringLiteral("42"));
        QTest::keyClick(tillWindow(), Qt::Key_Return);
        if (!typeAhead) {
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

    // Keys that reach the window while the dialog has the keyboard go to it too, to whichever of its
    // widgets has the focus; a dialog without one takes them itself (Esc closes it).
    void keysFollowTheDialogsFocus() {
        QTest::keyClick(tillWindow(), Qt::Key_F10);
        QPointer<AmountDialog> dialog = field->opened;
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        typeIntoWindow(QStringLiteral("5"));
        QCOMPARE(dialog->field->text(), QStringLiteral("5"));
        dialog->field->clearFocus();
        dialog->setFocus();
        QTest::keyClick(tillWindow(), Qt::Key_Escape);
        QCOMPARE(field->result, std::optional<int>(QDialog::Rejected));
        QCOMPARE(field->amount, QStringLiteral("5"));
        QCOMPARE(field->text(), QString());
    }

    // While the dialog is shown the window underneath takes no click and the window system cannot
    // close it; afterwards both work again. A window that is not underneath keeps its input.
    void theWindowUnderneathIsHeldBack() {
        QWidget other;
        auto* otherButton = new QPushButton(QStringLiteral("Other"), &other);
        int otherClicks = 0;
        connect(otherButton, &QPushButton::clicked, this, [&otherClicks] { ++otherClicks; });
        other.show();

        QTest::keyClick(tillWindow(), Qt::Key_F10);
        QPointer<AmountDialog> dialog = field->opened;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 0);
        QVERIFY(!windowSystemCloses());
        QTest::mouseClick(otherButton, Qt::LeftButton);
        QCOMPARE(otherClicks, 1);

        dialog->reject();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY(windowSystemCloses());
    }
};

QTEST_MAIN(TypeAheadModalTest)
#include "type_ahead_modal_test.moc"

#include "core/widgets/wheel_guard.h"
#include "support/wheel_turns.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

// Wheel turns delivered as the window system delivers them, over a shown form with a drop-down and
// a number box, as the settings page has.
class WheelGuardTest : public QObject {
    Q_OBJECT

    // The field under test: a drop-down on its first choice, or a number box at 5.
    static QWidget* makeField(bool comboBox) {
        if (comboBox) {
            auto* printer = new QComboBox;
            printer->addItems({QStringLiteral("80mm Thermal"), QStringLiteral("58mm Thermal"),
                               QStringLiteral("A4 Printer")});
            return printer;
        }
        auto* copies = new QSpinBox;
        copies->setRange(0, 10);
        copies->setValue(5);
        return copies;
    }
    static bool changed(QWidget* field) {
        if (auto* printer = qobject_cast<QComboBox*>(field)) {
            return printer->currentIndex() != 0;
        }
        return qobject_cast<QSpinBox*>(field)->value() != 5;
    }

private slots:
    void initTestCase() { WheelGuard::install(*qApp); }

    void crossingAFieldWhileScrolling_data() {
        QTest::addColumn<bool>("comboBox");
        QTest::addColumn<bool>("clickedIntoEarlier");
        QTest::newRow("drop-down") << true << false;
        QTest::newRow("drop-down clicked into earlier") << true << true;
        QTest::newRow("number box") << false << false;
        QTest::newRow("number box clicked into earlier") << false << true;
    }

    // The pointer rests while the page scrolls under it and the field passes beneath: the page goes
    // on scrolling to its end, the field keeps its value, and the wheel gives it no focus.
    void crossingAFieldWhileScrolling() {
        QFETCH(bool, comboBox);
        QFETCH(bool, clickedIntoEarlier);

        QScrollArea page;
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        // The first field of the form, which takes the focus when the window opens.
        auto* first = new QLineEdit;
        layout->addWidget(first);
        layout->addSpacing(400);
        QWidget* field = makeField(comboBox);
        field->setMinimumWidth(260);
        layout->addWidget(field);
        layout->addSpacing(2000);
        page.setWidget(form);
        page.resize(300, 400);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        if (clickedIntoEarlier) {
            field->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(field->hasFocus());
        }

        // A point of the window the field passes: above it, in its column. Each notch scrolls less
        // than the field's height, so at least one lands on it.
        const QPoint pointer(field->mapTo(&page, field->rect().center()).x(), 300);
        QScrollBar* scroll = page.verticalScrollBar();
        scroll->setSingleStep(4);
        bool crossed = false;
        for (int turn = 0; turn < 1000 && scroll->value() < scroll->maximum(); ++turn) {
            const int before = scroll->value();
            QWidget* under = page.childAt(pointer);
            crossed = crossed || under == field || field->isAncestorOf(under);
            turnWheelAt(&page, pointer);
            QVERIFY2(scroll->value() > before, qPrintable(QStringLiteral("stuck at %1").arg(before)));
        }
        QVERIFY(crossed);
        QCOMPARE(scroll->value(), scroll->maximum());
        QVERIFY(!changed(field));
        QCOMPARE(field->hasFocus(), clickedIntoEarlier);
    }

    void outsideAScrollingPage_data() {
        QTest::addColumn<bool>("comboBox");
        QTest::addColumn<bool>("clickedInto");
        QTest::newRow("drop-down not clicked into: ignored") << true << false;
        QTest::newRow("drop-down clicked into: it changes") << true << true;
        QTest::newRow("number box not clicked into: ignored") << false << false;
        QTest::newRow("number box clicked into: it changes") << false << true;
    }

    // In a window that does not scroll, only a field the user clicked into takes the wheel.
    void outsideAScrollingPage() {
        QFETCH(bool, comboBox);
        QFETCH(bool, clickedInto);
        QWidget dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* first = new QLineEdit;
        layout->addWidget(first);
        QWidget* field = makeField(comboBox);
        layout->addWidget(field);
        dialog.resize(300, 200);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        first->setFocus();
        if (clickedInto) {
            field->setFocus(Qt::MouseFocusReason);
        }
        QTRY_COMPARE(field->hasFocus(), clickedInto);
        turnWheelAt(&dialog, field->mapTo(&dialog, field->rect().center()));
        QCOMPARE(changed(field), clickedInto);
        QCOMPARE(field->hasFocus(), clickedInto);
    }
};

QTEST_MAIN(WheelGuardTest)
#include "wheel_guard_test.moc"

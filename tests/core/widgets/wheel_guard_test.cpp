#include "core/widgets/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

// A long form in a scroll area with a drop-down and a number box in it, as the settings page has.
class WheelGuardTest : public QObject {
    Q_OBJECT

    static void turnWheelOver(QWidget* field) {
        const QPointF inside(field->width() / 2.0, field->height() / 2.0);
        QWheelEvent turn(inside, field->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(field, &turn);
    }

private slots:
    void initTestCase() { WheelGuard::install(*qApp); }

    void wheelOverAField_data() {
        QTest::addColumn<bool>("comboBox");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("changes");
        QTest::newRow("drop-down not clicked into: the page scrolls") << true << false << false;
        QTest::newRow("drop-down in use: it changes") << true << true << true;
        QTest::newRow("number box not clicked into: the page scrolls") << false << false << false;
        QTest::newRow("number box in use: it changes") << false << true << true;
    }
    void wheelOverAField() {
        QFETCH(bool, comboBox);
        QFETCH(bool, focused);
        QFETCH(bool, changes);

        QScrollArea page;
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        // The first field of the form, which takes the focus when the window opens.
        layout->addWidget(new QLineEdit);
        layout->addSpacing(400);
        QComboBox* printer = nullptr;
        QSpinBox* copies = nullptr;
        QWidget* field = nullptr;
        if (comboBox) {
            field = printer = new QComboBox;
            printer->addItems({QStringLiteral("80mm Thermal"), QStringLiteral("58mm Thermal"),
                               QStringLiteral("A4 Printer")});
        } else {
            field = copies = new QSpinBox;
            copies->setRange(0, 10);
            copies->setValue(5);
        }
        layout->addWidget(field);
        layout->addSpacing(2000);
        page.setWidget(form);
        page.resize(300, 400);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.verticalScrollBar()->setValue(200);
        if (focused) {
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
        }

        turnWheelOver(field);

        const bool changed = comboBox ? printer->currentIndex() != 0 : copies->value() != 5;
        QCOMPARE(changed, changes);
        QCOMPARE(page.verticalScrollBar()->value() != 200, !changes);
        QCOMPARE(field->hasFocus(), focused);
    }
};

QTEST_MAIN(WheelGuardTest)
#include "wheel_guard_test.moc"

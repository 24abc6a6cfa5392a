#include "core/widgets/message_dialog.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/in_window_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

// A question asked over a list (the delete questions of the list pages): it opens inside the
// list's window, and its panel is painted there, set off from the dimmed list around it, so that
// its title, text and buttons never stand on the list itself.
class MessageDialogTest : public QObject {
    Q_OBJECT

    // The colour in the picture at a point of the window.
    static QColor colourAt(const QImage& picture, QPoint point) {
        return picture.pixelColor(point * picture.devicePixelRatio());
    }

private slots:
    void initTestCase() { AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    void aQuestionPaintsItsPanelInsideTheWindow_data() {
        QTest::addColumn<bool>("askedByTheList"); // else by the window itself
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("asked by the list") << true << Qt::LeftToRight;
        QTest::newRow("asked over the window") << false << Qt::LeftToRight;
        QTest::newRow("asked by the list, right to left") << true << Qt::RightToLeft;
    }

    void aQuestionPaintsItsPanelInsideTheWindow() {
        QFETCH(bool, askedByTheList);
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(900, 600);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // A white list page, the colour of the panel itself.
        auto* list = new QWidget;
        list->setProperty("surface", "white");
        list->setAttribute(Qt::WA_StyledBackground, true);
        column->addWidget(list);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* question =
            new MessageDialog(askedByTheList ? list : &window, QStringLiteral("Delete Customer"),
                              QStringLiteral("Are you sure you want to delete this customer?"), 420);
        question->setAttribute(Qt::WA_DeleteOnClose);
        question->addButton(QStringLiteral("Cancel"), QStringLiteral("cancelDelete"),
                            MessageDialog::Answer::reject, false);
        question->addButton(QStringLiteral("Delete"), QStringLiteral("confirmDelete"),
                            MessageDialog::Answer::accept, false);
        const QPointer<MessageDialog> watched(question);
        question->open();
        QTRY_VERIFY(question->isVisible());
        QCOMPARE(InWindowDialog::dialogsIn(&window), QList<QDialog*>{question});

        const QImage picture = window.grab().toImage();
        const QRect panel(window.mapFromGlobal(question->mapToGlobal(QPoint(0, 0))), question->size());
        QVERIFY(window.rect().contains(panel));
        const QColor surface = AppTheme::surface();
        const QLabel* heading = question->findChildren<QLabel*>().value(0);
        QVERIFY(heading);
        // Behind the heading's first letters, and at each corner inside the panel: the panel's colour.
        const QPoint headingStart = window.mapFromGlobal(
            heading->mapToGlobal(QPoint(direction == Qt::LeftToRight ? 1 : heading->width() - 2, 1)));
        for (const QPoint inside :
             {headingStart, panel.topLeft() + QPoint(2, 2), panel.topRight() + QPoint(-2, 2),
              panel.bottomLeft() + QPoint(2, -2), panel.bottomRight() + QPoint(-2, -2)}) {
            QCOMPARE(colourAt(picture, inside), surface);
        }
        // Just beside the panel the list is dimmed: the panel stands out from it.
        for (const QPoint beside : {panel.topLeft() + QPoint(-3, 2), panel.topRight() + QPoint(3, 2),
                                    panel.bottomLeft() + QPoint(2, 3)}) {
            QVERIFY2(colourAt(picture, beside).lightness() < surface.lightness() - 40,
                     qPrintable(colourAt(picture, beside).name()));
        }

        question->reject();
        QTRY_VERIFY(!watched);
        QTRY_VERIFY(window.findChildren<InWindowDialog*>().isEmpty());
    }

    // A question naming many rows (a restore's refused changes) lists them in a list that scrolls, so
    // that it stays inside a small window with its buttons in reach; a short list shows whole.
    void itsListScrollsInsideTheWindow_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("three") << 3 << false;
        QTest::newRow("five hundred") << 500 << true;
    }

    void itsListScrollsInsideTheWindow() {
        QFETCH(int, items);
        QFETCH(bool, scrolls);
        QWidget window;
        window.resize(1024, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* question = new MessageDialog(&window, QStringLiteral("Lose the changes the server refused?"),
                                           QStringLiteral("The server refused these changes:"), 560);
        question->setAttribute(Qt::WA_DeleteOnClose);
        QStringList named;
        for (int i = 1; i <= items; ++i) {
            named << QStringLiteral("Order #ORD-%1 (waits for Product Tea)").arg(i);
        }
        question->addList(named);
        QPushButton* accept = question->addButton(QStringLiteral("Restore and lose them"),
                                                  QStringLiteral("accept"), MessageDialog::Answer::accept, true);
        question->open();
        QTRY_VERIFY(question->isVisible());

        const QRect panel(window.mapFromGlobal(question->mapToGlobal(QPoint(0, 0))), question->size());
        QVERIFY(window.rect().contains(panel));
        QVERIFY(question->rect().contains(accept->geometry()));
        const QListView* list = question->findChild<QListView*>(QStringLiteral("messageList"));
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), items);
        QCOMPARE(list->verticalScrollBar()->maximum() > 0, scrolls);
        question->reject();
    }
};

QTEST_MAIN(MessageDialogTest)
#include "message_dialog_test.moc"

/*
 * Drives the static AppNotifier against a real top-level window and reads the result back from the
 * overlay's cards and from the queue behind them. The notifier's state outlives a single test, so
 * init and cleanup both reset it, and init swaps the queue's clock for the member now, which moves
 * only when a test assigns it. The dropping of repeats follows that clock, while the slides and
 * the time a toast stays follow real time. Tests of the latter therefore poll with the QTRY
 * macros, and a plain QCOMPARE means the effect must be there at once.
 */
#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/toast_card.h"
#include "core/widgets/toast_overlay.h"
#include "support/language_rows.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// Lists the cards in the overlay's order, oldest first. A card that is sliding out is still listed
// until it is gone, and without an overlay the list is empty.
QStringList messagesOnScreen() {
    QStringList messages;
    if (ToastOverlay* overlay = AppNotifier::overlay()) {
        for (ToastCard* card : overlay->cards()) {
            messages << card->message();
        }
    }
    return messages;
}

// Counts cards that are sliding out too, so the number can stay up for a moment after a dismissal.
int cardsOnScreen() {
    return static_cast<int>(messagesOnScreen().size());
}

// A card of a page that a click anywhere on works (it takes the focus with the click).
class ClickableFrame : public QFrame {
public:
    explicit ClickableFrame(QWidget* parent)
        : QFrame(parent) {
        setFocusPolicy(Qt::ClickFocus);
    }

    // Read by the test directly, since QFrame has no clicked signal to connect to.
    int clicks = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        ++clicks;
        // The base handler ignores the event, so after being counted here it still travels on to
        // the parent.
        QFrame::mouseReleaseEvent(event);
    }
};

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data supplies
// rows to the slot of the same name, and init and cleanup run around each of those rows, not just
// once per slot.
class AppNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        AppNotifier::reset();
        now = 0;
        // The lambda reads now at each call, so a test moves the queue's time by assigning the
        // member. It holds a pointer to this object, which is why cleanup takes it out again.
        AppNotifier::queue().setClock([this] { return now; });
        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        window->show();
        // The tests compare positions and send clicks through the native window, so it has to be
        // on the screen before they begin.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        // The overlay is a child of the window, so the notifier lets go of its toasts first, while
        // the window still stands.
        AppNotifier::reset();
        AppNotifier::queue().setClock({});
        window.reset();
    }

    void aToastShowsItsTitleAndTrimmedMessageAtTheTopRight() {
        AppNotifier::success(window.get(), QStringLiteral("  Product added  "));
        ToastOverlay* overlay = AppNotifier::overlay();
        QVERIFY(overlay);
        QCOMPARE(overlay->parentWidget(), window.get());
        QVERIFY(overlay->isVisible());
        QCOMPARE(messagesOnScreen(), QStringList{"Product added"});
        ToastCard* card = overlay->cards().first();
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("toastTitle"))->text(), QStringLiteral("Success"));
        QVERIFY(card->width() >= 280 && card->width() <= 360);
        // QRect::right() is x + width - 1, hence the + 1. In a window 1440 wide the overlay's
        // outer edge is at 1422, which leaves a margin of 18, the same as at the top.
        QCOMPARE(overlay->geometry().right() + 1, window->width() - 18);
        QCOMPARE(overlay->y(), 18);
    }

    // Each kind's title in the language chosen.
    void titlesFollowTheLanguage_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("title"); // in English
        const std::pair<AppNotifType, const char*> kinds[] = {{AppNotifType::success, "Success"},
                                                              {AppNotifType::error, "Error"},
                                                              {AppNotifType::warning, "Warning"},
                                                              {AppNotifType::info, "Info"}};
        // The kind travels through the table as an int and is cast back in the test. Both rows of
        // a kind carry the English title; the test turns it into the expected language itself.
        for (const auto& [type, title] : kinds) {
            QTest::addRow("%s", title) << int(type) << false << QString::fromLatin1(title);
            QTest::addRow("%s, Urdu", title) << int(type) << true << QString::fromLatin1(title);
        }
    }

    void titlesFollowTheLanguage() {
        QFETCH(int, type);
        QFETCH(bool, urdu);
        QFETCH(QString, title);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        const auto kind = static_cast<AppNotifType>(type);
        AppNotifier::show(window.get(), QStringLiteral("Saved"), kind);
        // The language is global, and a failing QCOMPARE returns from the function at once, so
        // English is put back before the comparison. The Urdu rows thereby also require a card to
        // keep the title it was shown with.
        Lang::setCurrent(AppLanguage::en);
        QCOMPARE(
            AppNotifier::overlay()->cards().first()->findChild<QLabel*>(QStringLiteral("toastTitle"))->text(),
            inLanguage(urdu, title));
    }

    void messagesAreShownAsPlainText() {
        AppNotifier::error(window.get(), QStringLiteral("<b>Failed</b>"));
        auto* text =
            AppNotifier::overlay()->cards().first()->findChild<QLabel*>(QStringLiteral("toastMessage"));
        // With the label's default, Qt::AutoText, these tags would be taken for markup and the
        // words shown in bold; the message has to appear with its tags as typed.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->text(), QStringLiteral("<b>Failed</b>"));
    }

    // At time 0 the first warning gets a card. "Saved " equals it once trimmed and is of the same
    // kind, so it is dropped, while the error has the same words but another kind and is shown,
    // which makes 2. At exactly 3000 the interval is over and the warning is taken again, which
    // makes 3.
    void repeatsAreDroppedForThreeSeconds() {
        AppNotifier::warning(window.get(), QStringLiteral("Saved"));
        AppNotifier::warning(window.get(), QStringLiteral("Saved "));
        AppNotifier::error(window.get(), QStringLiteral("Saved"));
        QCOMPARE(cardsOnScreen(), 2);
        now = 3000;
        AppNotifier::warning(window.get(), QStringLiteral("Saved"));
        QCOMPARE(cardsOnScreen(), 3);
    }

    // Three spaces trim to nothing, and a null widget leads to no window. Neither call may create
    // the overlay or leave an entry in the queue.
    void nothingIsShownWithoutTextOrWindow() {
        AppNotifier::info(window.get(), QStringLiteral("   "));
        AppNotifier::info(nullptr, QStringLiteral("Hello"));
        QCOMPARE(AppNotifier::overlay(), nullptr);
        QVERIFY(AppNotifier::queue().toasts().isEmpty());
    }

    void aFifthToastSendsTheOldestAway() {
        for (int i = 1; i <= 5; ++i) {
            AppNotifier::info(window.get(), QStringLiteral("Toast %1").arg(i));
        }
        // While the oldest slides out five cards are visible, then four.
        QCOMPARE(cardsOnScreen(), 5);
        // The fifth toast marks the oldest as leaving straight away, but its card stays first in
        // the list until the slide is over.
        QVERIFY(AppNotifier::overlay()->cards().first()->isLeaving());
        // The parentheses around the list keep the preprocessor from splitting the braces at their
        // commas into further macro arguments.
        QTRY_COMPARE(messagesOnScreen(), (QStringList{"Toast 2", "Toast 3", "Toast 4", "Toast 5"}));
    }

    void theCloseButtonRemovesAToastEarly() {
        AppNotifier::info(window.get(), QStringLiteral("First"));
        AppNotifier::info(window.get(), QStringLiteral("Second"));
        ToastCard* first = AppNotifier::overlay()->cards().first();
        QTest::mouseClick(first->findChild<QToolButton*>(QStringLiteral("toastCloseButton")), Qt::LeftButton);
        QTRY_COMPARE(messagesOnScreen(), QStringList{"Second"});
        // A card's y is relative to the overlay, so 0 is the top of the column and not of the
        // window.
        QCOMPARE(AppNotifier::overlay()->cards().first()->y(), 0); // the other moved up

        ToastCard* second = AppNotifier::overlay()->cards().first();
        second->dismiss();
        second->dismiss(); // a card that is leaving ignores further dismissals
        // The layer goes with the last toast.
        QTRY_VERIFY(!AppNotifier::overlay());
        QVERIFY(AppNotifier::queue().toasts().isEmpty());
    }

    // A toast taken back goes at once, and its words may be said again at once; the others stay,
    // and one closed by the person (or gone by itself) still keeps its repeat away. Taking back a
    // toast that is gone, or the last one, leaves nothing behind.
    void aToastTakenBackGoesAtOnce() {
        // The optional holds the toast's id when the toast was taken on and is empty when it was
        // dropped as a repeat. The id is what withdraw needs later.
        const std::optional<quint64> capped =
            AppNotifier::show(window.get(), QStringLiteral("Capped"), AppNotifType::warning);
        AppNotifier::success(window.get(), QStringLiteral("Added"));
        QVERIFY(capped);
        QVERIFY(!AppNotifier::show(window.get(), QStringLiteral("Capped"), AppNotifType::warning));

        // The clock stays at 0 for the whole test, so if the same words are accepted after this,
        // it is because of the withdrawal and not because time has passed.
        AppNotifier::withdraw(*capped);

        // Compared without polling: a withdrawn toast has no slide to wait for, unlike a dismissed
        // one.
        QCOMPARE(messagesOnScreen(), QStringList{"Added"});
        QCOMPARE(AppNotifier::queue().toasts().size(), 1);
        // The id now belongs to a toast that is gone; using it again must not touch the one that
        // is left.
        AppNotifier::withdraw(*capped);
        QCOMPARE(messagesOnScreen(), QStringList{"Added"});
        QVERIFY(!AppNotifier::show(window.get(), QStringLiteral("Added"), AppNotifType::success));
        const std::optional<quint64> again =
            AppNotifier::show(window.get(), QStringLiteral("Capped"), AppNotifType::warning);
        QVERIFY(again);
        QCOMPARE(messagesOnScreen(), (QStringList{"Added", "Capped"}));

        AppNotifier::overlay()->cards().first()->dismiss();
        QTRY_COMPARE(messagesOnScreen(), QStringList{"Capped"});
        // The card of "Added" has gone, yet the clock still stands at 0, so its repeat is within
        // the three seconds and is refused.
        QVERIFY(!AppNotifier::show(window.get(), QStringLiteral("Added"), AppNotifType::success));
        AppNotifier::withdraw(*again);
        QVERIFY(!AppNotifier::overlay());
        QVERIFY(AppNotifier::queue().toasts().isEmpty());
    }

    // A toast at the top right over a row of the page: a button under the card's body, a button, a
    // card that takes clicks or a plain label (maybe in a scrolled page) under its cross. Clicked
    // where the window system delivers it, a control under the toast gets the click as if no toast
    // were there; the cross closes the toast only over what takes no click.
    void aClickOnAToastReachesTheControlUnderIt_data() {
        QTest::addColumn<QString>("clicked"); // "body" or "cross"
        QTest::addColumn<QString>("under");   // what lies under the place clicked
        QTest::addColumn<bool>("closes");
        QTest::newRow("its body over a button") << "body" << "button" << false;
        QTest::newRow("its body over a label") << "body" << "label" << false;
        QTest::newRow("its cross over a button") << "cross" << "button" << false;
        QTest::newRow("its cross over a label") << "cross" << "label" << true;
        QTest::newRow("its cross over a clickable card") << "cross" << "card" << false;
        QTest::newRow("its cross over a label in a scrolled page") << "cross" << "scrolled label" << true;
    }

    void aClickOnAToastReachesTheControlUnderIt() {
        QFETCH(QString, clicked);
        QFETCH(QString, under);
        QFETCH(bool, closes);
        const bool takesClicks = under == QLatin1String("button") || under == QLatin1String("card");
        AppNotifier::success(window.get(), QStringLiteral("Order placed successfully!"));
        ToastCard* card = AppNotifier::overlay()->cards().first();
        // The part holding the close button slides inside the card. Measuring before it reaches x
        // = 0 would give a spot that the button then moves away from.
        QTRY_COMPARE(card->closeButton()->parentWidget()->x(), 0); // slid into its place
        QWidget* place = clicked == QLatin1String("cross") ? static_cast<QWidget*>(card->closeButton())
                                                           : card->findChild<QLabel*>(QStringLiteral("toastMessage"));
        // Taken in the window's coordinates, because the widget placed there is a child of the
        // window and the click is sent to the window.
        const QRect spot(place->mapTo(window.get(), QPoint(0, 0)), place->size());
        // The page under it, made after the toast as a screen's later widgets are.
        int clicks = 0;
        QWidget* page = nullptr;
        ClickableFrame* frame = nullptr;
        if (under == QLatin1String("button")) {
            auto* button = new QPushButton(QStringLiteral("Account"), window.get());
            connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
            page = button;
        } else if (under == QLatin1String("card")) {
            frame = new ClickableFrame(window.get());
            page = frame;
        } else if (under == QLatin1String("scrolled label")) {
            auto* scrolled = new QScrollArea(window.get());
            scrolled->setFrameShape(QFrame::NoFrame);
            scrolled->setWidgetResizable(true);
            // The scroll area owns this label and keeps it inside its viewport, so the widget
            // under the cross lies several levels below the window instead of being its direct
            // child.
            scrolled->setWidget(new QLabel(QStringLiteral("Today")));
            page = scrolled;
        } else {
            page = new QLabel(QStringLiteral("Today"), window.get());
        }
        // The widget fills exactly the place clicked, so the centre of the spot lies both on the
        // toast's part and on what is under it.
        page->setGeometry(spot);
        page->show();
        QVERIFY(!card->isLeaving());

        // Sent to the native window, so that Qt looks for the receiver as it does for a real
        // click. A click sent to a widget would skip that choice, which is the very thing tested.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, spot.center());

        // A button counts through clicks and the card through its own counter, so the sum is the
        // number of clicks that arrived. The cross over a button gives 1 and a toast that stays;
        // the cross over a label gives 0 and a toast that leaves.
        QCOMPARE(clicks + (frame ? frame->clicks : 0), takesClicks ? 1 : 0);
        QCOMPARE(card->isLeaving(), closes);
        if (closes) {
            QTRY_VERIFY(!AppNotifier::overlay());
        }
    }

    // It stays at least two seconds, then leaves with nobody touching it.
    void aToastLeavesByItselfAfterItsTime() {
        QElapsedTimer shown;
        // Started before the toast is made, so the time measured is never shorter than the toast's
        // real stay.
        shown.start();
        AppNotifier::success(window.get(), QStringLiteral("Done"));
        QCOMPARE(cardsOnScreen(), 1);
        // Stays at -1 unless the leaving signal comes, so a toast that vanished without it fails
        // the last check.
        qint64 leftAfterMs = -1;
        connect(AppNotifier::overlay()->cards().first(), &ToastCard::leaving, this,
                [&leftAfterMs, &shown] { leftAfterMs = shown.elapsed(); });
        // A plain QTRY macro gives up after five seconds, which the toast's stay and its slide
        // might exceed.
        QTRY_VERIFY_WITH_TIMEOUT(!AppNotifier::overlay(), 20000);
        QVERIFY2(leftAfterMs >= 2000, qPrintable(QString::number(leftAfterMs)));
    }

    void aToastFromADialogJoinsTheWindowsColumn() {
        AppNotifier::info(window.get(), QStringLiteral("From the page"));
        // The dialog is a window of its own, so the notifier has to go on to the window it belongs
        // to. Standing on the stack, it is destroyed before cleanup deletes its parent.
        QDialog dialog(window.get());
        dialog.show();
        AppNotifier::warning(&dialog, QStringLiteral("From the dialog"));
        QCOMPARE(AppNotifier::overlay()->parentWidget(), window.get());
        QCOMPARE(messagesOnScreen(), (QStringList{"From the page", "From the dialog"}));
    }

    void theLayerStaysAboveWidgetsAddedLater() {
        AppNotifier::info(window.get(), QStringLiteral("On top"));
        auto* page = new QWidget(window.get());
        page->setGeometry(window->rect());
        page->show();
        // Qt keeps sibling widgets in stacking order, the topmost last. The page is added after
        // the toast and covers the whole window, so the overlay has to come back to the end of the
        // list.
        const QObjectList children = window->children();
        QCOMPARE(children.last(), static_cast<QObject*>(AppNotifier::overlay()));
    }

    void aClosedWindowTakesItsToastsAlong() {
        AppNotifier::info(window.get(), QStringLiteral("Before"));
        // This deletes the overlay as the window's child, without any call to the notifier, which
        // must neither keep a pointer to it nor hold on to its toast. The reset in cleanup then
        // finds an empty pointer and does nothing.
        window.reset();
        QCOMPARE(AppNotifier::overlay(), nullptr);
        QWidget other;
        other.resize(800, 600);
        other.show();
        AppNotifier::info(&other, QStringLiteral("After"));
        QCOMPARE(messagesOnScreen(), QStringList{"After"});
        // One entry, not two: "Before" left the queue together with its window.
        QCOMPARE(AppNotifier::queue().toasts().size(), 1);
    }

private:
    qint64 now = 0;
    // Owns the overlay and the pages the tests create too, through Qt's ownership of child
    // widgets.
    std::unique_ptr<QWidget> window;
};

// Makes a QApplication, which widgets need, and runs the slots. The .moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(AppNotifierTest)
#include "app_notifier_test.moc"

#include "core/widgets/card_shadow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QtTest>
#include <cstdlib>

// A card's shadow: where it stands beside the card, and what its picture looks like.
class CardShadowTest : public QObject {
    Q_OBJECT

    static CardShadow::Look look() { return CardShadow::Look{12, QPoint(0, 2), QColor(0, 0, 0, 200), 0}; }

    static int alphaAt(const QImage& picture, int x, int y) { return qAlpha(picture.pixel(x, y)); }

private slots:
    // The shadow follows the card's place, size and visibility, stays just below it, and goes with it.
    void followsTheCard() {
        QWidget page;
        page.resize(400, 300);
        auto* row = new QHBoxLayout(&page);
        row->setContentsMargins(40, 40, 40, 40);
        auto* card = new QFrame;
        card->setMinimumSize(120, 80);
        const QPointer<CardShadow> shadow = CardShadow::attach(card, look());
        // Put in a layout after the shadow was made: the card moves to another parent.
        row->addWidget(card);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const int reach = CardShadow::reachOf(look());
        QCOMPARE(shadow->parentWidget(), &page);
        QCOMPARE(shadow->geometry(), card->geometry().adjusted(-reach, -reach, reach, reach));
        QVERIFY(shadow->isVisible());
        const QObjectList siblings = page.children();
        QVERIFY(siblings.indexOf(shadow.data()) < siblings.indexOf(card));

        page.resize(600, 320);
        QTRY_COMPARE(shadow->geometry(), card->geometry().adjusted(-reach, -reach, reach, reach));
        card->hide();
        QVERIFY(!shadow->isVisible());
        card->show();
        QVERIFY(shadow->isVisible());
        delete card;
        QTRY_VERIFY(shadow.isNull());
    }

    // Dark under the card, fading out to nothing where the blur ends, most below (the offset).
    void picture() {
        const QSize card(100, 60);
        const QImage picture = CardShadow::render(card, look(), 0, 1.0);
        const int reach = CardShadow::reachOf(look());
        QCOMPARE(picture.size(), card + QSize(2 * reach, 2 * reach));
        const int middleX = picture.width() / 2;
        const int middleY = picture.height() / 2;
        QVERIFY2(std::abs(alphaAt(picture, middleX, middleY) - 200) <= 2, "the colour's own alpha under the card");
        QCOMPARE(alphaAt(picture, 0, 0), 0);
        QCOMPARE(alphaAt(picture, picture.width() - 1, picture.height() - 1), 0);
        // Along a line out of the card, the shadow only fades.
        int last = 255;
        for (int x = middleX; x < picture.width(); ++x) {
            const int alpha = alphaAt(picture, x, middleY);
            QVERIFY2(alpha <= last, qPrintable(QStringLiteral("darker again at x = %1").arg(x)));
            last = alpha;
        }
        // The same distance beyond the bottom edge and beyond the top edge: the bottom is darker.
        const int top = reach - 4;
        const int bottom = reach + card.height() - 1 + 4;
        QVERIFY(alphaAt(picture, middleX, bottom) > alphaAt(picture, middleX, top));
    }

    // Painted on the page: the pixels just outside the card's edge are darker than the page.
    void paintsBesideTheCard() {
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette white = page.palette();
        white.setColor(QPalette::Window, Qt::white);
        page.setPalette(white);
        page.resize(300, 200);
        auto* card = new QFrame(&page);
        card->setGeometry(80, 60, 140, 80);
        card->setAutoFillBackground(true);
        card->setPalette(white);
        CardShadow::attach(card, look());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage shown = page.grab().toImage();
        QCOMPARE(shown.pixelColor(150, 100), QColor(Qt::white));
        QVERIFY(shown.pixelColor(150, 143).lightness() < 250);
        QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::white));
    }
};

QTEST_MAIN(CardShadowTest)
#include "card_shadow_test.moc"

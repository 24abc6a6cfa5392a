#include "core/widgets/design_scale.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "providers/app_providers.h"
#include "support/test_environment.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

// The list page as the screens build it: where the search, the filters and the footer's own parts
// stand, and which view of the stack shows.
class ListPageTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

    // A screen of the size the program is designed for, with its list page in a card.
    struct Screen {
        // The holders of the page's frame, which outlive it.
        AppProviders holders{nullptr};
        std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
        ListPage* page;
        ListStack* stack;

        explicit Screen(const ListLook& look)
            : page(new ListPage(FrameHolders::of(holders), QStringLiteral("Suppliers"),
                                QStringLiteral("Suppliers"), QString(), widget.get(), look))
            , stack(
                  page->addList(QStringLiteral("area"), QStringLiteral("loading"), QStringLiteral("card"))) {
            stack->setEmptyView(ListStack::emptyState(QStringLiteral("empty"), QStringLiteral("people"),
                                                      QStringLiteral("Nothing here")));
            stack->setListView(new QTableView);
        }

        void show() {
            widget->resize(1440, 1024);
            widget->show();
            QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        }

        // Where a part of the row stands within the card.
        QRect inCard(QWidget* part) const {
            QWidget* card = page->findChild<QWidget*>(QStringLiteral("card"));
            return QRect(part->mapTo(card, QPoint(0, 0)), part->size());
        }
    };

private slots:
    void rowPlacesSearchAndFilters_data() {
        QTest::addColumn<int>("searchWidth"); // 0: the search stretches
        QTest::addColumn<int>("filters");
        QTest::newRow("a search alone fills the row") << 0 << 0;
        QTest::newRow("a fixed search, then a filter at the end") << 300 << 1;
        QTest::newRow("a stretching search and two filters") << 0 << 2;
    }

    // The search starts the row; the filters end it, in the order added; a search alone takes the row.
    void rowPlacesSearchAndFilters() {
        QFETCH(int, searchWidth);
        QFETCH(int, filters);
        ListLook look;
        look.searchWidth = searchWidth;
        Screen screen(look);
        SearchField* search = screen.page->addSearch(QStringLiteral("Search"), QStringLiteral("search"));
        QList<QComboBox*> boxes;
        for (int n = 0; n < filters; ++n) {
            boxes << screen.page->addFilter(QStringLiteral("filter%1").arg(n), {QStringLiteral("All")});
        }
        screen.show();
        const QRect row = screen.inCard(screen.stack); // as wide as the row above it
        const QRect field = screen.inCard(search);
        QCOMPARE(field.left(), row.left());
        QVERIFY(field.bottom() < row.top());
        if (filters == 0) {
            QCOMPARE(field.right(), row.right());
            return;
        }
        QCOMPARE(screen.inCard(boxes.last()).right(), row.right());
        for (int n = 1; n < boxes.size(); ++n) {
            QVERIFY(screen.inCard(boxes.at(n - 1)).right() < screen.inCard(boxes.at(n)).left());
        }
        // Room is left between the search and the first filter.
        QVERIFY(field.right() < screen.inCard(boxes.first()).left() - 20);
    }

    void stackShowsTheState_data() {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("shown");
        QTest::newRow("reading") << true << true << "loading";
        QTest::newRow("reading again over rows") << true << false << "loading";
        QTest::newRow("nothing to show") << false << true << "empty";
        QTest::newRow("rows") << false << false << "list";
    }

    void stackShowsTheState() {
        QFETCH(bool, loading);
        QFETCH(bool, empty);
        QFETCH(QString, shown);
        Screen screen{ListLook()};
        screen.stack->widget(ListStack::listPage)->setObjectName(QStringLiteral("list"));
        screen.stack->showState(!loading, !empty); // from the other state
        screen.stack->showState(loading, empty);
        QCOMPARE(screen.stack->currentWidget()->objectName(), shown);
    }

    // A list's own footer parts stand after the count, in the order added; a middle part halfway
    // between them and the pages.
    void footerPartsStandInOrder() {
        Screen screen{ListLook()};
        ListFooter* footer = screen.page->addFooter(QStringLiteral("Total: %1"), QStringLiteral("footer"));
        auto* first = new QLabel(QStringLiteral("Rows Per Page"));
        auto* second = new QLabel(QStringLiteral("10"));
        auto* range = new QLabel(QStringLiteral("1 - 5 of 5"));
        footer->addLeading(first);
        footer->addInMiddle(range);
        footer->addLeading(second);
        footer->setCount(5);
        screen.show();
        auto* count = footer->findChild<QLabel*>(QStringLiteral("listFooterCount"));
        auto* previous = footer->findChild<QToolButton*>(QStringLiteral("listFooterPrevious"));
        QCOMPARE(count->text(), QStringLiteral("Total: 5"));
        QVERIFY(count->geometry().right() < first->geometry().left());
        QVERIFY(first->geometry().right() < second->geometry().left());
        QVERIFY(second->geometry().right() + 20 < range->geometry().left());
        QVERIFY(range->geometry().right() + 20 < previous->geometry().left());
        const int roomBefore = range->geometry().left() - second->geometry().right();
        const int roomAfter = previous->geometry().left() - range->geometry().right();
        QVERIFY2(qAbs(roomBefore - roomAfter) <= 2,
                 qPrintable(QStringLiteral("%1 before, %2 after").arg(roomBefore).arg(roomAfter)));
    }

    void pageNumberTakesTheLooksShape_data() {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("radius");
        QTest::newRow("the lists' square") << false << 32 << 8;
        QTest::newRow("the catalogue's circle") << true << 28 << 14;
    }

    // The page number is drawn as the page's look has it, at the design's scale.
    void pageNumberTakesTheLooksShape() {
        QFETCH(bool, compact);
        QFETCH(int, size);
        QFETCH(int, radius);
        Screen screen{compact ? ListPage::compactLook() : ListLook()};
        ListFooter* footer = screen.page->addFooter(QString(), QStringLiteral("footer"));
        auto* page = footer->findChild<QLabel*>(QStringLiteral("listFooterPage"));
        const DesignScale& scale = DesignScale::instance();
        QCOMPARE(page->size(), QSize(scale.r(size), scale.r(size)));
        QVERIFY2(page->styleSheet().contains(QStringLiteral("border-radius: %1px").arg(scale.r(radius))),
                 qPrintable(page->styleSheet()));
    }
};

QTEST_MAIN(ListPageTest)
#include "list_page_test.moc"

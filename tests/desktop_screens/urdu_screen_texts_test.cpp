#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "desktop_screens/dashboard_screen/suppliers/add_supplier_dialog.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/locale_provider.h"
#include "providers/user_provider.h"
#include "services/local_pending_delete_service.h"
#include "support/open_dialogs.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>
#include <memory>

namespace {

// An English sentence of the table with its number or name put in ("Sync (3)", "1 - 5 of 5"), as
// a pattern that takes any text for the placeholders.
QList<QRegularExpression> englishSentencesWithPlaceholders() {
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    QList<QRegularExpression> patterns;
    for (auto it = Lang::urduTable().constBegin(); it != Lang::urduTable().constEnd(); ++it) {
        if (!it.key().contains(placeholder)) {
            continue;
        }
        QString pattern = QRegularExpression::escape(it.key());
        pattern.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral(".+"));
        patterns.append(QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
    }
    return patterns;
}

// What is wrong with a text shown in the Urdu window, or nothing: an English text the table holds,
// or one of its English sentences with a number or name put in.
QString englishIn(const QString& shown) {
    static const QList<QRegularExpression> sentences = englishSentencesWithPlaceholders();
    QString text = shown;
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    text = text.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    if (Lang::urduTable().contains(text)) {
        return QStringLiteral("English the table holds: \"%1\"").arg(text);
    }
    for (const QRegularExpression& sentence : sentences) {
        if (sentence.match(text).hasMatch()) {
            return QStringLiteral("English sentence \"%1\" as \"%2\"").arg(sentence.pattern(), text);
        }
    }
    return {};
}

// Every text a person sees in the widget: labels, buttons, hints, the choices of drop-downs, the
// headings of tables and the texts of their shown rows.
QStringList englishShownIn(QWidget* top) {
    QStringList faults;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    const auto check = [&faults](const QWidget* widget, const QString& text) {
        const QString fault = englishIn(text);
        if (!fault.isEmpty()) {
            faults << QStringLiteral("%1 (%2)").arg(fault, widget->objectName());
        }
    };
    for (QWidget* widget : widgets) {
        if (!widget->isVisible()) {
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            check(widget, label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            check(widget, button->text());
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            check(widget, field->placeholderText());
        } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < box->count(); ++i) {
                check(widget, box->itemText(i));
            }
        }
        if (auto* header = qobject_cast<QHeaderView*>(widget);
            header != nullptr && header->model() != nullptr) {
            for (int column = 0; column < header->model()->columnCount(); ++column) {
                check(widget, header->model()->headerData(column, header->orientation()).toString());
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget);
                   view != nullptr && view->model() != nullptr) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < std::min(model->rowCount(), 20); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    check(widget, model->index(row, column).data().toString());
                }
            }
        }
    }
    return faults;
}

} // namespace

// In Urdu, a screen shows every text the translation table holds in Urdu, and a sentence that
// carries a number or a name as one Urdu sentence; the dialogs opened over the window take its
// direction.
class UrduScreenTextsTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    std::unique_ptr<ShellFixture> shell;

private slots:
    void init() {
        env.resetDatabase();
        Preferences::instance().setValue(QString::fromLatin1(LocaleProvider::preferenceKey),
                                         QStringLiteral("ur"));
        Lang::setCurrent(AppLanguage::ur);
        // Changes waiting to be sent: the header's sync button counts them.
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), 100);
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), 101);
        shell = std::make_unique<ShellFixture>();
        // The shop's owner, named as a person is (a name is shown as it is written).
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey),
                                         ShellFixture::addUser(QStringLiteral("ayesha.rahman@shop.test"),
                                                               QStringLiteral("secret1"),
                                                               QStringLiteral("owner")));
        QVERIFY(runTask(shell->providers().user().restoreLocalSessionForPin()));
    }

    void cleanup() {
        test_support::closeOpenDialogs();
        shell.reset();
        Preferences::instance().remove(QString::fromLatin1(LocaleProvider::preferenceKey));
        Lang::setCurrent(AppLanguage::en);
    }

    void aScreenShowsNoEnglishTheTableHolds_data() {
        QTest::addColumn<QString>("route");
        for (const QString& route :
             {AppRoutes::cashRegister, AppRoutes::products, AppRoutes::pos, AppRoutes::addUser,
              AppRoutes::createProduct, AppRoutes::lowStocks, AppRoutes::customers, AppRoutes::suppliers,
              AppRoutes::purchaseList, AppRoutes::users, AppRoutes::inventoryReport, AppRoutes::reportBuilder,
              AppRoutes::profitLossReport, AppRoutes::salesDashboard, AppRoutes::mobileLoad,
              AppRoutes::dashboard}) {
            QTest::newRow(qPrintable(route)) << route;
        }
    }

    void aScreenShowsNoEnglishTheTableHolds() {
        QFETCH(QString, route);
        QWidget* page = shell->open(route);
        QVERIFY(page != nullptr);
        QCOMPARE(shell->routeName(), route);
        QTest::qWait(300);
        const QStringList faults = englishShownIn(&shell->root());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The supplier form's hints are made from its labels: each one Urdu sentence.
    void aFormDialogShowsNoEnglishTheTableHolds() {
        shell->open(AppRoutes::suppliers);
        auto* add = shell->page()->findChild<QPushButton*>(QStringLiteral("addSupplierButton"));
        QVERIFY(add != nullptr);
        add->click();
        QTRY_VERIFY(test_support::openDialog<AddSupplierDialog>() != nullptr);
        auto* dialog = test_support::openDialog<AddSupplierDialog>();
        const QStringList faults = englishShownIn(dialog);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A dialog opened over the window, here one shown as a window of its own, is laid out as the
    // window is: its heading at the start of its top line, its close button at the end.
    void aDialogFollowsTheWindowsDirection_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("addButton");
        QTest::addColumn<QString>("heading"); // its English text
        QTest::addColumn<QString>("closeButton");
        QTest::addColumn<bool>("rightToLeft"); // the window turned right to left
        for (const bool rightToLeft : {false, true}) {
            const char* window = rightToLeft ? ", window right to left" : ", the Urdu window";
            QTest::addRow("customer form%s", window) << AppRoutes::customers << "addCustomer"
                                                     << "Add Customer"
                                                     << "closeDialog" << rightToLeft;
            QTest::addRow("supplier form%s", window) << AppRoutes::suppliers << "addSupplierButton"
                                                     << "Add Supplier"
                                                     << "supplierDialogClose" << rightToLeft;
        }
    }

    void aDialogFollowsTheWindowsDirection() {
        QFETCH(QString, route);
        QFETCH(QString, addButton);
        QFETCH(QString, heading);
        QFETCH(QString, closeButton);
        QFETCH(bool, rightToLeft);
        QWidget* window = shell->root().window();
        if (rightToLeft) {
            window->setLayoutDirection(Qt::RightToLeft);
        }
        shell->open(route);
        auto* add = shell->page()->findChild<QPushButton*>(addButton);
        QVERIFY(add != nullptr);
        add->click();
        QTRY_COMPARE(test_support::shownDialogs().size(), 1);
        QDialog* dialog = test_support::shownDialogs().constFirst();
        QCOMPARE(dialog->layoutDirection(), window->layoutDirection());
        auto* close = dialog->findChild<QAbstractButton*>(closeButton);
        QVERIFY(close != nullptr);
        const QLabel* title = nullptr;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() == Lang::translate(heading) && label->isVisible()) {
                title = label;
            }
        }
        QVERIFY(title != nullptr);
        QTRY_VERIFY(close->isVisible());
        const auto titleX = [title, dialog] {
            return title->mapTo(dialog, QPoint(0, 0)).x();
        };
        const auto closeX = [close, dialog] {
            return close->mapTo(dialog, QPoint(0, 0)).x();
        };
        QTRY_VERIFY2(rightToLeft ? closeX() < titleX() : titleX() < closeX(),
                     qPrintable(QStringLiteral("heading at %1, close at %2").arg(titleX()).arg(closeX())));
    }
};

QTEST_MAIN(UrduScreenTextsTest)
#include "urdu_screen_texts_test.moc"

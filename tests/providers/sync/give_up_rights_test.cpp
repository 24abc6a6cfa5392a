/*
 * Checks the sentence GiveUpRights returns when a session lacks the delete right for refused rows.
 * Two helpers make its input: rows from table names, and a permission test from a list of modules.
 * One test builds the expected sentence from English words passed through inLanguage, and the
 * other takes the words from the permission matrix itself, so a label changed on one side alone
 * shows up. The language is shared by the whole program, so each test sets it before asking for
 * any text.
 */
#include "core/localization/app_language.h"
#include "core/shell/permission_modules.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_model.h"
#include "providers/sync/give_up_rights.h"
#include "services/refused_rows.h"
#include "support/language_rows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace {

// Refused rows of these tables, one each.
QList<RefusedRows::Row> rowsOf(const QStringList& tables) {
    QList<RefusedRows::Row> rows;
    // Ids count up from 1, so rows stay distinct even if a table is listed twice.
    qint64 id = 0;
    for (const QString& table : tables) {
        rows.append({table, ++id, QString(), QString()});
    }
    return rows;
}

// A session that holds the delete right of these modules only.
GiveUpRights::PermissionTest deleting(const QStringList& modules) {
    // The list is copied into the closure, which outlives the argument. Actions other than delete
    // are answered with false, so a session built here never passes on another right.
    return [modules](const QString& module, const QString& action) {
        return action == QLatin1String("delete") && modules.contains(module);
    };
}

} // namespace

class GiveUpRightsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row, even one that failed, so Urdu doesn't carry over into the next.
    void cleanup() { Lang::setCurrent(AppLanguage::en); }

    // The refusal names each right missing once, as the users screen's permission matrix shows the
    // module and the action, in the window's language: never the words the rights are stored under.
    void theRightsMissingAreNamedAsTheUsersScreenShowsThem_data() {
        // Five cases in two languages make ten rows. An empty "named" means that no refusal is
        // expected at all.
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("held");  // modules whose delete right the session holds
        QTest::addColumn<QStringList>("named"); // the modules named, in English as the matrix shows them
        const QStringList shiftAndCash{QStringLiteral("shifts"), QStringLiteral("cash_transactions")};
        for (const bool urdu : {false, true}) {
            const char* language = urdu ? "Urdu" : "English";
            QTest::addRow("%s: a word of two parts, once for two kinds", language)
                << urdu << shiftAndCash << QStringList() << QStringList{"Cash Register"};
            QTest::addRow("%s: a label and a sale", language)
                << urdu << QStringList{"generated_barcodes", "orders"} << QStringList()
                << QStringList{"Barcode", "Sales"};
            // The held module drops out and a single name is left, so the wording for one right is
            // expected although two tables were asked about.
            QTest::addRow("%s: a purchase and a shift, purchases held", language)
                << urdu << QStringList{"purchases", "shifts"} << QStringList{"purchases"}
                << QStringList{"Cash Register"};
            QTest::addRow("%s: a category and a supplier's payment", language)
                << urdu << QStringList{"categories", "supplier_payments"} << QStringList()
                << QStringList{"Category", "Suppliers"};
            // Three tables need just two modules here. "held" takes the stored keys, such as
            // cash_register, while "named" takes the labels, such as Cash Register.
            QTest::addRow("%s: everything held", language)
                << urdu << shiftAndCash + QStringList{"orders"} << QStringList{"cash_register", "sales"}
                << QStringList();
        }
    }

    void theRightsMissingAreNamedAsTheUsersScreenShowsThem() {
        QFETCH(bool, urdu);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, held);
        QFETCH(QStringList, named);
        // Set before the call, because the refusal is worded in the language current at that time.
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        const std::optional<QString> refusal = GiveUpRights::refusal(deleting(held), rowsOf(tables));
        // No value means that the session may give up all these rows.
        if (named.isEmpty()) {
            QVERIFY(!refusal);
            return;
        }
        QVERIFY(refusal);
        const QString action = inLanguage(urdu, QStringLiteral("Delete"));
        QString rights;
        // One right and several have sentences of their own. Barcode and Sales give "Missing
        // rights: Barcode (Delete), Sales (Delete)." in English.
        if (named.size() == 1) {
            rights = inLanguage(urdu, QStringLiteral("Missing right: %1 (%2)."))
                         .arg(inLanguage(urdu, named.first()), action);
        } else {
            QStringList each;
            for (const QString& module : named) {
                each.append(QStringLiteral("%1 (%2)").arg(inLanguage(urdu, module), action));
            }
            rights =
                inLanguage(urdu, QStringLiteral("Missing rights: %1.")).arg(each.join(QStringLiteral(", ")));
        }
        // The whole text is compared, so the order of the modules, the separators and the single
        // space between the sentences count too.
        QCOMPARE(*refusal,
                 inLanguage(urdu, QStringLiteral("You don't have permission to give up these changes.")) +
                     QLatin1Char(' ') + rights);
    }

    // Every module the refusal can name reads as in the edit dialog's permission matrix, and the
    // action as its header, in both languages.
    void everyModuleReadsAsInThePermissionMatrix_data() { addLanguageRows(); }

    void everyModuleReadsAsInThePermissionMatrix() {
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        // Made after the language is set, so its labels and header come in the language under
        // test.
        const PermissionMatrixModel matrix(PermissionMatrixModel::Labels::words, true, {});
        const QString header =
            matrix.headerData(PermissionMatrixModel::columnOf(QStringLiteral("delete")), Qt::Horizontal)
                .toString();
        // Every kind of row the refusal can be asked about.
        const QStringList tables =
            QStringLiteral("products stock_movements categories generated_barcodes customers suppliers "
                           "supplier_payments supplier_credit_notes supplier_returns employees purchases "
                           "orders sims sim_packages digital_accounts digital_transactions shifts "
                           "cash_transactions users settings")
                .split(QLatin1Char(' '));
        for (const QString& table : tables) {
            const QString module = GiveUpRights::moduleOf(table);
            // The module's place among the keys serves as its row in the matrix, so both must keep
            // the same order. An unknown module gives -1 and stops at the next check, before it is
            // used as a row.
            const qsizetype line = PermissionModules::keys().indexOf(module);
            QVERIFY2(line >= 0, qPrintable(module));
            const QString shown =
                matrix.index(static_cast<int>(line), PermissionMatrixModel::moduleColumn).data().toString();
            // With no rights held and one table asked about, the refusal has one module to name.
            // Should there be no refusal, the empty string fails the next check with a readable
            // message.
            const QString refusal = GiveUpRights::refusal(deleting({}), rowsOf({table})).value_or(QString());
            QVERIFY2(refusal.contains(QStringLiteral("%1 (%2)").arg(shown, header)), qPrintable(refusal));
            // The search is case-sensitive and includes the bracket, so "sales (" would fail where
            // "Sales (" passes.
            QVERIFY2(!refusal.contains(module + QLatin1String(" (")), qPrintable(refusal));
        }
    }
};

QTEST_MAIN(GiveUpRightsTest)
#include "give_up_rights_test.moc"

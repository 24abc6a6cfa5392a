#pragma once

#include "services/csv_import_service.h"
#include "core/security/token_store.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/list_actions.h"
#include "support/open_dialogs.h"
#include "support/run_task.h"
#include "support/scripted_file_picker.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QTableView>
#include <QTest>
#include <memory>

// The ground of a list page's test (purchases, suppliers): the program's shell with a user holding
// the module's rights, the page opened by its route, and what a user sees of it (the area shown, the
// cells, the buttons, the row actions). The machine starts offline and signed out; CSV files come
// from a scripted picker. A test class derives from it beside QObject and calls installFakes() from
// initTestCase(), startCase() then openShell() from init() (preparing its store between the two) and
// endCase() from cleanup().
template <typename Screen> class ListPageCase {
public:
    struct Page {
        QString module;  // the rights' module ("suppliers")
        QString route;
        QString area;    // the object names of the page's stack of views and of its loading view
        QString loading;
        int actionsColumn = 0;
    };

protected:
    explicit ListPageCase(Page page) : _page(std::move(page)) {}
    virtual ~ListPageCase() = default;

    // Whether the page's state holder is reading its list.
    virtual bool holderLoading() const = 0;

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();

    Screen* screen() const { return qobject_cast<Screen*>(shell->page()); }
    QString areaShown() const {
        return screen()->template findChild<QStackedWidget*>(_page.area)->currentWidget()->objectName();
    }
    QString cell(int row, int column) const { return screen()->table()->model()->index(row, column).data().toString(); }
    QPushButton* button(const char* name) const {
        return screen()->template findChild<QPushButton*>(QLatin1String(name));
    }

    void signIn(const QString& role, const QStringList& actions) {
        QVERIFY(shell->signInWithRights(role, _page.module, actions));
    }

    // Opens the page and waits for its opening's loads and push (the lists come from the database
    // reader after the first frame).
    void openScreen() {
        QVERIFY(shell->openLoaded<Screen>(_page.route) != nullptr);
        QVERIFY(screen() != nullptr);
        QTRY_VERIFY(!holderLoading() && areaShown() != _page.loading);
        QTest::qWait(0);
    }

    // Writes the CSV file the next import picks.
    void pickImportFile(const QByteArray& bytes) {
        const QString path = env.path(QStringLiteral("import.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write the import file");
        }
        picker->path = path;
    }

    // The texts of a dialog's labels.
    static QStringList labelTexts(const QWidget* dialog) {
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts;
    }

    // Clicks the named action icon of a row.
    void clickAction(int row, const QString& action) {
        QVERIFY2(ListActions::click(screen()->table(), row, _page.actionsColumn, action), qPrintable(action));
    }

    void installFakes() {
        ConnectivityMonitor::setInstance(monitor);
        CsvImportService::instance().setFilePicker(picker);
    }

    // An empty database, signed out, offline, the server without faults.
    void startCase() {
        env.resetDatabase();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        server.faults().clear();
    }

    void openShell() { shell = std::make_unique<ShellFixture>(); }

    void endCase() {
        closeOpenDialogs();
        shell.reset();
        picker->path.reset();
    }

private:
    Page _page;
};

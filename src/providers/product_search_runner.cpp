/*
 * Runs a pass over the keys on the database reader's thread and hands the matches back to the
 * list, starting over with a fresh pass each time take() refuses them. A failed read ends the loop
 * with true, so find() then does the sweep itself.
 */
#include "providers/product_search_runner.h"

#include "core/shell/app_error.h"
#include "services/database/database_reader.h"

#include <QDebug>
#include <QList>
#include <exception>
#include <utility>

QCoro::Task<bool> ProductSearchRunner::ready(QPointer<QObject> owner, ListOf list, QString text,
                                             StillWanted stillWanted) {
    while (!list().findsNearby(text)) {
        const ProductSearch::Pass pass = list().passFor(text);
        std::function<QList<int>(SQLite::Database&)> sweep = [pass](SQLite::Database&) {
            return pass.run();
        };
        QList<int> matches;
        bool swept = false;
        try {
            matches = co_await DatabaseReader::read(std::move(sweep));
            swept = true;
        } catch (const std::exception& error) {
            qWarning().noquote() << "Product search made on the interface thread, the reader failed: " +
                                        AppError::messageOf(error);
        }
        // Checked before list() is called again, because the owner may have gone during the wait.
        if (!owner || !stillWanted()) {
            co_return false;
        }
        if (!swept || list().take(pass, std::move(matches))) {
            co_return true;
        }
    }
    co_return true;
}

/*
 * Drains the requests, then deletes the network manager that is a direct child of the application,
 * or returns at once when there is none.
 */
#include "support/network_end.h"

#include "core/network/api_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QTest>

namespace test_support {

void endNetworkWork() {
    QCoreApplication* app = QCoreApplication::instance();
    auto* manager =
        app ? app->findChild<QNetworkAccessManager*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (manager == nullptr) {
        return;
    }
    // After ten seconds the wait gives up and the deletion goes ahead regardless.
    const QDeadlineTimer deadline(10000);
    while (ApiClient::requestsInFlight() > 0 && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    // Objects already given to deleteLater go now, while the manager still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
    delete manager;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace test_support

#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class AppProviders;

// The push of every synchronised family, in the order a sync run sends them: each through its state
// holder's own push (the holder's one runner, so that a run and a screen never send a row twice),
// with the store it needs readied first. The families are those of FamilyTables, under the same
// names; there is the place of their tables.
struct FamilyPush {
    QString family;
    // The family's push through the holder of the set given (made when first needed).
    std::function<QCoro::Task<void>(AppProviders&)> push;
    // Readies the family's store, so that the tables made on first use exist even when no screen of
    // the family was opened.
    std::function<void()> prepareStore;
};

namespace FamilyPushes {

const QList<FamilyPush>& all();
// The family names in the order of the pushes.
QStringList order();

} // namespace FamilyPushes

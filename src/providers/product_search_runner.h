#pragma once

#include "providers/product_search.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// Readies a search of a product list without holding the interface thread: a search that looks at
// more products than ProductSearch::nearbyLimit (a first word over a large catalogue) runs on the
// database reader's thread while the list stays in use, and is made again there when the list changed
// meanwhile (a sale, an edit, a load).
class ProductSearchRunner {
public:
    using ListOf = std::function<ProductSearch&()>;
    using StillWanted = std::function<bool()>;

    // Makes list().find(text) answer at once. False when the owner went, or when stillWanted() says
    // that a later search or another change of what is shown replaced this one: its answer is then
    // dropped. When the reader fails, the search is left to find(), where it is asked (logged).
    static QCoro::Task<bool> ready(QPointer<QObject> owner, ListOf list, QString text,
                                   StillWanted stillWanted);
};

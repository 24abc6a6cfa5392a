#pragma once

#include "providers/reports/product_dictionary.h"
#include "services/local_report_service.h"

#include <vector>

// A period's item lines added up per product sold: the lines of one product of the dictionary (found
// by the ids the line carries, or by its name for a line without any) make one group, whatever
// their names; the lines of no known product make one group per name, letter case aside. Each group
// carries the name as written on the first line met walking the orders newest first (each order's
// items in their stored order), and the groups come in the order they are first met. Two products of
// one name are two groups.
struct SoldProductGroup {
    const ProductDictionary::Product* product = nullptr; // none for the lines of no known product
    QString name;
    qint64 quantity = 0;
    Money amount;
};

std::vector<SoldProductGroup> groupSoldLines(const std::vector<LocalReportService::LineTotal>& lines,
                                             const ProductDictionary& products);

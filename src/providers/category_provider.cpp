#include "providers/category_provider.h"

CategoryProvider::CategoryProvider(QObject* parent)
    : QObject(parent) {}

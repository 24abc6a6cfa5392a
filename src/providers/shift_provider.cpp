#include "providers/shift_provider.h"

ShiftProvider::ShiftProvider(QObject* parent)
    : QObject(parent) {}

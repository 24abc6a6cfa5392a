#include "providers/attendance_provider.h"

AttendanceProvider::AttendanceProvider(QObject* parent)
    : QObject(parent) {}

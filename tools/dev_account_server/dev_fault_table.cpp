/*
 * Decides which injected fault, if one applies, a request gets. Faults are stored by method and
 * route, and take() tries the exact key before the wildcards, then the seeded random share. One
 * mutex guards the table, its counters and the generator.
 */
#include "dev_fault_table.h"

#include <QMutexLocker>
#include <QStringList>

namespace {
QString keyOf(const QString& method, const QString& route) {
    return method.toUpper() + QLatin1Char(' ') + route;
}
} // namespace

void DevFaultTable::set(const QString& method, const QString& route, const DevFault& fault) {
    QMutexLocker lock(&_mutex);
    _faults.insert(keyOf(method, route), fault);
}

void DevFaultTable::clear() {
    QMutexLocker lock(&_mutex);
    _faults.clear();
    _random.reset();
    _randomShare = 0;
    _randomKinds.clear();
}

void DevFaultTable::setRandomShare(quint32 seed, double share, const QList<DevFault>& kinds) {
    QMutexLocker lock(&_mutex);
    _random.emplace(seed);
    _randomShare = share;
    _randomKinds = kinds;
}

std::optional<DevFault> DevFaultTable::take(const QString& method, const QString& route) {
    QMutexLocker lock(&_mutex);
    const QStringList keys{keyOf(method, route), keyOf(QStringLiteral("*"), route), keyOf(method, QStringLiteral("*")),
                           keyOf(QStringLiteral("*"), QStringLiteral("*"))};
    for (const QString& key : keys) {
        auto found = _faults.find(key);
        if (found == _faults.end()) {
            continue;
        }
        // With after = 2 the first two requests pass and the third gets the fault. A request that
        // passes here tries no wildcard or random fault.
        if (found->after > 0) {
            --found->after;
            return std::nullopt;
        }
        // Copied first, because erasing the entry on its last use would invalidate it.
        DevFault fault = *found;
        if (found->times > 0 && --found->times == 0) {
            _faults.erase(found);
        }
        return fault;
    }
    if (_random && !_randomKinds.isEmpty() && _random->generateDouble() < _randomShare) {
        return _randomKinds.at(
            static_cast<qsizetype>(_random->bounded(static_cast<quint32>(_randomKinds.size()))));
    }
    return std::nullopt;
}

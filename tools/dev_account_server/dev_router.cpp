/*
 * Finds the handler for a method and path by comparing them, segment by segment, with the routes
 * that add() collected. match() picks the most literal fit and hands back the captured parameters,
 * while knowsPath() ignores the method, so a caller can tell an unknown path from a known one
 * asked with another method.
 */
#include "dev_router.h"

#include <QStringList>

void DevRouter::add(const QString& method, const QString& pattern, Access access, Handler handler) {
    _routes.append({method.toUpper(), pattern, access, std::move(handler)});
}

// Empty segments are dropped, so "/shifts/" equals "/shifts". Pattern "/shifts/{id}" against
// "/shifts/7" captures id = "7".
bool DevRouter::matches(const QString& pattern, const QString& path, QHash<QString, QString>* params) {
    const QStringList wanted = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList given = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (wanted.size() != given.size()) {
        return false;
    }
    // Collected apart, so a mismatch halfway leaves the caller's params untouched.
    QHash<QString, QString> found;
    for (int i = 0; i < wanted.size(); ++i) {
        const QString& segment = wanted.at(i);
        if (segment.startsWith(QLatin1Char('{')) && segment.endsWith(QLatin1Char('}'))) {
            found.insert(segment.mid(1, segment.size() - 2), given.at(i));
        } else if (segment != given.at(i)) {
            return false;
        }
    }
    if (params != nullptr) {
        *params = found;
    }
    return true;
}

std::optional<DevRouter::Match> DevRouter::match(const QString& method, const QString& path) const {
    // Literal routes win over patterns ("/shifts/history" before "/shifts/{id}").
    std::optional<Match> best;
    // Starts below zero so that a route without literal segments can still be chosen.
    int bestLiterals = -1;
    for (const Route& route : _routes) {
        QHash<QString, QString> params;
        if (route.method != method.toUpper() || !matches(route.pattern, path, &params)) {
            continue;
        }
        // "/shifts/history" scores 2 - 0 = 2 and "/shifts/{id}" scores 2 - 1 = 1. The count relies
        // on parameter names being distinct within a pattern.
        const int literals = static_cast<int>(route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts).size()) -
                             static_cast<int>(params.size());
        // The strict comparison lets the route added first win a tie.
        if (literals > bestLiterals) {
            // The match points into _routes, so it must not be kept across a later add().
            best = Match{&route, params};
            bestLiterals = literals;
        }
    }
    return best;
}

bool DevRouter::knowsPath(const QString& path) const {
    for (const Route& route : _routes) {
        if (matches(route.pattern, path, nullptr)) {
            return true;
        }
    }
    return false;
}

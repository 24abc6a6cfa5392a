#pragma once

#include "dev_request.h"
#include "dev_response.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Routes below "/api/v1": a method, a pattern whose "{name}" segments become parameters, whether a
// bearer token is needed, and the handler.
class DevRouter {
public:
    using Handler = std::function<DevResponse(DevRequest&)>;
    enum class Access { Public, SignedIn };

    struct Route {
        QString method;
        QString pattern;
        Access access;
        Handler handler;
    };

    void add(const QString& method, const QString& pattern, Access access, Handler handler);

    struct Match {
        const Route* route = nullptr;
        QHash<QString, QString> params;
    };
    std::optional<Match> match(const QString& method, const QString& path) const;
    bool knowsPath(const QString& path) const;
    // Every route, in the order added.
    const QList<Route>& routes() const { return _routes; }

private:
    static bool matches(const QString& pattern, const QString& path, QHash<QString, QString>* params);

    QList<Route> _routes;
};

#pragma once

#include <QJsonObject>
#include <QSet>
#include <QVariantMap>
#include <optional>

// Reading the account server's finance lists and answers into local rows.
namespace PulledRows {

// A list element as a local row map: its server id taken from "serverId", else from "id" (the
// server's own key); the element's "id" never becomes a local id.
QVariantMap localForm(const QJsonObject& element);

// The server id a create answer gives: its "id" when that is a whole JSON number; nothing for an
// answer without one, or with one of another kind ("7" as text).
std::optional<qint64> answeredId(const QJsonObject& answer);

} // namespace PulledRows

#pragma once

#include <QJsonObject>
#include <QVariantMap>

// Reading the account server's lists into local rows.
namespace PulledRows {

// A list element as a local row map: its server id taken from "serverId", else from "id" (the
// server's own key), as ServerId reads it; the element's "id" never becomes a local id.
QVariantMap localForm(const QJsonObject& element);

// A list element read as its family's row: localForm, then Row::fromMap.
template <typename Row> Row read(const QJsonObject& element) {
    return Row::fromMap(localForm(element));
}

} // namespace PulledRows

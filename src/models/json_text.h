#pragma once

#include <QJsonValue>
#include <QString>

// The text form of a JSON value as the server records read it: a text unchanged, a number in its
// shortest form (5, 2.5), true and false, "null", and an object or array as compact JSON.
namespace JsonText {
QString of(const QJsonValue& value);
}

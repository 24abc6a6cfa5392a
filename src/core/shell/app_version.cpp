/*
 * Returns the version text that the build defines as a string literal.
 */
#include "core/shell/app_version.h"

QString AppVersion::text() {
    return QStringLiteral(VAZURIR_VERSION);
}

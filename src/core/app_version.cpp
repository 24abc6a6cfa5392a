/*
 * Gives the text of the VAZURIR_VERSION macro, fixed at compile time.
 */
#include "core/app_version.h"

QString AppVersion::text() {
    return QStringLiteral(VAZURIR_VERSION);
}

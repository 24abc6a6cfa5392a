#pragma once

#include "dev_account_server.h"

#include <QString>
#include <optional>

// A release published from a folder, so that the whole update path can be tried by hand: the folder
// holds "latest.json" ({"version": "1.0.5", "file": "pos_update.sh", "force_update": 0}, and
// optionally "download_url" for an address elsewhere), the installer under the name "file" gives,
// and beside it its signature "<file>.sig" (base64; a missing one is served as missing). The folder
// is read again at every request, so a new installer or signature needs no restart.
class DevReleaseFolder {
public:
    explicit DevReleaseFolder(QString folder)
        : _folder(std::move(folder)) {}

    // The release the folder holds now; nothing, with the reason, when it holds none that can be
    // read.
    std::optional<DevRelease> read(QString* problem = nullptr) const;
    const QString& folder() const { return _folder; }

private:
    QString _folder;
};

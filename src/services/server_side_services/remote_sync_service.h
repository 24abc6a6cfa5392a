#pragma once

#include "core/network/api_request.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// Downloads the shop's full backup from the account server; the download gives up after 12 seconds
// in which nothing arrived, however long it takes as a whole, and past the answer limit of the whole
// histories (ApiRequest::historyAnswerLimit).
class RemoteSyncService {
public:
    // The backup object. Raises "SubUser not allowed to perform full sync" when the server refuses a
    // staff account (403) and "Full sync failed" on any other status but 200; a time-out, a transport
    // failure, an answer past the limit (AnswerTooLargeError) or a body that is not a JSON object
    // reaches the caller as it is.
    static QCoro::Task<QJsonObject> fullSync(QString token);
    // The same download written to the file as it arrives (never held in memory), telling the bytes
    // received so far. Raises as fullSync does, and AppError when the file cannot be written; what
    // the file holds is not looked at.
    static QCoro::Task<void> fullSyncInto(QString token, QString path, ApiRequest::Progress progress = {});
};

/*
 * Finds a reply header ignoring case; the first match wins, and a missing header gives an empty
 * value.
 */
#include "core/network/http_reply.h"


QByteArray HttpReply::header(const QByteArray &name) const {
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}


#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include "core/utils/json.h"

// A reply of the backend: status, headers and body. A body with a JSON content type arrives
// decoded in `data` (object, list, text, number or boolean; a body that is not valid JSON
// arrives as text); other bodies arrive as text. `body` always has the raw bytes. A success
// whose caller reads the body itself (ApiClient::Options::readBodyItself) leaves `data` null.
struct HttpReply {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Json data;

    QByteArray header(const QByteArray &name) const;
};

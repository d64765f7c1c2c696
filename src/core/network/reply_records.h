#pragma once

#include "core/network/http_reply.h"
#include "core/network/network_transfer.h"
#include "core/utils/off_ui_thread.h"

#include <utility>

// The records of a successful reply whose body its caller reads itself
// (ApiClient::Options::readBodyItself): on the reader thread the body is decoded as every
// reply's is (decodeReplyBody) and `read` turns the decoded value into records. The reply goes
// with the read, so its text and tree are freed on the reader thread as well.
template <typename Read> auto readReplyOffUiThread(HttpReply reply, Read read) {
    return readOffUiThread([reply = std::move(reply), read = std::move(read)]() mutable {
        decodeReplyBody(reply, true);
        return read(std::as_const(reply.data));
    });
}

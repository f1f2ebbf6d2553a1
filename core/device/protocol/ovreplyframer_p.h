#pragma once

#include "core/device/protocol/ovvorantixprotocol.h"

#include <vector>

/// Cuts an analyser's byte stream into whole replies.
class OvReplyFramer
{
public:
    /// A reply with its row of the reply table, or one byte that starts no reply with a null row.
    struct Frame
    {
        const reply_desc *reply;
        QByteArray bytes;
    };

    /// Returns the replies that \a bytes completes. An unfinished one waits for the next call.
    std::vector<Frame> feed(const QByteArray &bytes);
    /// Forgets an unfinished reply.
    void reset() { m_pending.clear(); }

private:
    QByteArray m_pending;
};

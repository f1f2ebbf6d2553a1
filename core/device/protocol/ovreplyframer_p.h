#pragma once

#include "core/device/protocol/ovvorantixprotocol.h"

#include <functional>

/// Cuts an analyser's byte stream into whole replies.
class OvReplyFramer
{
public:
    /// Takes a reply with its row of the reply table, or one byte that starts no reply with a null row.
    using Sink = std::function<void(const reply_desc *reply, QByteArray bytes)>;

    /// Hands \a sink the replies that \a bytes completes. An unfinished one waits for the next call.
    void feed(const QByteArray &bytes, const Sink &sink);
    /// Forgets an unfinished reply.
    void reset() { m_pending.clear(); }

private:
    QByteArray m_pending;
};

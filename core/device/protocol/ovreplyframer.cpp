/*
 * Cuts a byte stream that arrives in arbitrary pieces into replies, taking each length from the
 * table row of the first byte and keeping an unfinished tail for the next call.
 */
#include "core/device/protocol/ovreplyframer_p.h"

namespace {

/// The length of the reply at \a bytes, as far as the \a available bytes tell it.
int replyLength(const reply_desc &reply, const char *bytes, int available)
{
    const int fixedLength = int(reply.length);
    if (reply.code != OvProtocol::UPK_FTREADDAT || available < fixedLength)
        return fixedLength;
    // A count byte of 3 gives 2 + 3 * 2 = 8 bytes.
    return fixedLength + quint8(bytes[1]) * OvProtocol::WordSize;
}

} // namespace

std::vector<OvReplyFramer::Frame> OvReplyFramer::feed(const QByteArray &bytes)
{
    m_pending += bytes;

    std::vector<Frame> frames;
    int offset = 0;
    while (offset < m_pending.size()) {
        const char *const next = m_pending.constData() + offset;
        const int available = m_pending.size() - offset;
        const reply_desc *const reply = OvProtocol::findReply(quint8(*next));
        // An unknown byte becomes a frame of its own, so the search resumes at the next byte.
        const int length = reply ? replyLength(*reply, next, available) : 1;
        if (length > available)
            break;
        frames.push_back({reply, QByteArray(next, length)});
        offset += length;
    }
    m_pending = m_pending.mid(offset);
    return frames;
}

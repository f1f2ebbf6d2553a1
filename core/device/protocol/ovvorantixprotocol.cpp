/*
 * Looks up the length of a reply by its code and builds commands as byte arrays. The builders pass
 * the code and then the arguments to pack(), where the type of each argument fixes its size on the
 * wire.
 */
#include "core/device/protocol/ovvorantixprotocol.h"

#include "core/device/ovhardwareids.h"

namespace OvProtocol {
namespace {

// Lengths include the code byte: UPK_AMPFREQDAT has 1 + 4 * 4 = 17. The framer cuts by them, so a
// wrong one shifts the start of the replies that follow.
constexpr reply_desc replyTable[] = {
    {UPK_NOP, 1, "UPK_NOP"},
    {UPK_IDACK, 5, "UPK_IDACK"},
    {UPK_AMPFREQDAT, 17, "UPK_AMPFREQDAT"},
    {UPK_PHYFREQDAT, 19, "UPK_PHYFREQDAT"},
    {UPK_GETSTPRES, 6, "UPK_GETSTPRES"},
    {UPK_SETSTPRES, 2, "UPK_SETSTPRES"},
    {UPK_FILESTAT, 2, "UPK_FILESTAT"},
    {UPK_FTMAXSIZE, 2, "UPK_FTMAXSIZE"},
    {UPK_FTREADDAT, 2, "UPK_FTREADDAT"},
    {EMUL_GETVAR, 8, "EMUL_GETVAR"},
    {EMUL_SETVAR, 8, "EMUL_SETVAR"},
};

} // namespace

const reply_desc *findReply(quint8 code)
{
    for (const reply_desc &row : replyTable) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

QByteArray identificationRequest()
{
    return command(Identify) + QByteArray(OvIdentificationBytes::Request.data(), OvIdentificationBytes::Request.size());
}

QByteArray identificationAnswer()
{
    return pack(UPK_IDACK) + QByteArray(OvIdentificationBytes::Answer.data(), OvIdentificationBytes::Answer.size());
}

QByteArray command(Command code)
{
    return pack(code);
}

QByteArray getVariableCommand(vid_t vid)
{
    return pack(GetVariable, vid);
}

QByteArray setVariableCommand(vid_t vid, float value)
{
    return pack(SetVariable, vid, value);
}

QByteArray readChunkCommand(quint16 fileId, quint16 wordOffset)
{
    return pack(ReadChunk, fileId, wordOffset);
}

QByteArray writeChunkCommand(quint16 fileId, const QByteArray &chunk)
{
    // The count is in words and must fit one byte: a chunk of 6 bytes is announced as 3.
    return pack(WriteChunk, fileId, quint8(chunk.size() / WordSize)) + chunk;
}

QByteArray deleteFileCommand(quint16 fileId)
{
    return pack(DeleteFile, fileId);
}

QByteArray swappedWords(QByteArray data)
{
    char *const bytes = data.data();
    // With 5 bytes, the pairs 0/1 and 2/3 are swapped and byte 4 stays.
    for (int i = 0; i + 1 < data.size(); i += WordSize)
        std::swap(bytes[i], bytes[i + 1]);
    return data;
}

} // namespace OvProtocol

#pragma once

#include "core/device/tables/ovdevicevariables.h"
#include "core/ovcore_export.h"

#include <QByteArray>
#include <QtEndian>

/// One kind of reply of an analyser.
struct reply_desc
{
    quint8 code;
    quint32 length; ///< In bytes, with the code; for UPK_FTREADDAT without the data.
    char name[32];
};

/// The byte protocol of the analysers. Numbers are little-endian, floats single precision.
namespace OvProtocol {

/// The first byte of a command.
enum Command : quint8 {
    NoOperation = 0x00,
    Identify = 0x01, ///< 4 fixed bytes
    Logout = 0x02,
    ReadChunk = 0x10,  ///< u16 file, u16 offset in words
    WriteChunk = 0x11, ///< u16 file, u8 word count, data
    DeleteFile = 0x12, ///< u16 file
    QueryChunkSize = 0x13,
    GetVariable = 0x20, ///< u16 variable
    SetVariable = 0x21, ///< u16 variable, f32 value
};

/// The first byte of a reply.
enum Reply : quint8 {
    UPK_NOP = 0x00,
    UPK_IDACK = 0x01,      ///< 4 fixed bytes
    UPK_FILESTAT = 0x10,   ///< s8 status
    UPK_FTMAXSIZE = 0x11,  ///< u8 chunk size in words
    UPK_FTREADDAT = 0x12,  ///< u8 word count, data
    UPK_GETSTPRES = 0x20,  ///< u8 status, f32 value
    UPK_SETSTPRES = 0x21,  ///< u8 status
    UPK_AMPFREQDAT = 0x22, ///< u32 time, u32 frequency in 10 Hz, f32 noise floor, f32 level in dBm
    UPK_PHYFREQDAT = 0x23, ///< u32 time, u16 sensor, u32 frequency in 0.1 Hz, f32 noise floor, f32 value
    EMUL_GETVAR = 0x60,    ///< u8 status, u16 variable, f32 value
    EMUL_SETVAR = 0x61,    ///< u8 status, u16 variable, f32 value
};

/// The status byte of a reply that reports success.
constexpr int StatusOk = 0;
/// The status with which the emulator and the simulated device report a missing file.
constexpr int StatusNoSuchFile = 1;
/// Files travel in words of this many bytes.
constexpr int WordSize = 2;

/// \a fields as they travel: one after the other, each in the size of its type.
template<typename... Fields>
QByteArray pack(Fields... fields)
{
    QByteArray bytes(int((sizeof(Fields) + ...)), Qt::Uninitialized);
    char *next = bytes.data();
    ((qToLittleEndian(fields, next), next += sizeof(Fields)), ...);
    return bytes;
}

/// The row for a reply's first byte, or null.
OVCORE_EXPORT const reply_desc *findReply(quint8 code);

/// The whole Identify command, 5 bytes.
OVCORE_EXPORT QByteArray identificationRequest();
/// The whole UPK_IDACK reply, 5 bytes.
OVCORE_EXPORT QByteArray identificationAnswer();

/// A command that consists of its code alone.
OVCORE_EXPORT QByteArray command(Command code);
OVCORE_EXPORT QByteArray getVariableCommand(vid_t vid);
OVCORE_EXPORT QByteArray setVariableCommand(vid_t vid, float value);
OVCORE_EXPORT QByteArray readChunkCommand(quint16 fileId, quint16 wordOffset);
/// \a chunk holds whole words, at most 255.
OVCORE_EXPORT QByteArray writeChunkCommand(quint16 fileId, const QByteArray &chunk);
OVCORE_EXPORT QByteArray deleteFileCommand(quint16 fileId);

/// \a data with the two bytes of every word exchanged. An odd last byte stays.
OVCORE_EXPORT QByteArray swappedWords(QByteArray data);

} // namespace OvProtocol

#pragma once

#include "core/ovcore_export.h"

class QByteArray;
class QIODevice;
class QString;

namespace Ov {

/// Replaces the file \a path by \a content. On any failure the old file stays as it was, the result
/// is false and \a errorString, if given, says why.
OVCORE_EXPORT bool writeFileAtomically(const QString &path, const QByteArray &content, QString *errorString = nullptr);

/// Opens \a device for reading unless it can be read already. False for null and when that fails.
OVCORE_EXPORT bool ensureReadable(QIODevice *device);

/// Opens \a device for writing, which empties it, unless it can be written already. False for null and when that fails.
OVCORE_EXPORT bool ensureWritable(QIODevice *device);

/// Hands what a file has buffered to the system. False when that, or an earlier write, has failed;
/// true for a device that is no file.
OVCORE_EXPORT bool flushDevice(QIODevice *device);

} // namespace Ov

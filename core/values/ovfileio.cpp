#include "core/values/ovfileio.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool writeAll(QFileDevice &file, const QByteArray &content)
{
    // Neither commit() nor close() notices a write that fails only when the buffer is flushed.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

bool fail(const QFileDevice &file, QString *errorString)
{
    if (errorString)
        *errorString = file.errorString();
    return false;
}

} // namespace

bool Ov::writeFileAtomically(const QString &path, const QByteArray &content, QString *errorString)
{
    // QSaveFile would replace a device node or a pipe by a plain file.
    if (const QFileInfo target(path); target.exists() && !target.isFile()) {
        QFile special(path);
        return writeAll(special, content) || fail(special, errorString);
    }

    QSaveFile file(path);
    return (writeAll(file, content) && file.commit()) || fail(file, errorString);
}

bool Ov::ensureReadable(QIODevice *device)
{
    return device && (device->isReadable() || (device->open(QIODevice::ReadOnly) && device->isReadable()));
}

bool Ov::ensureWritable(QIODevice *device)
{
    return device && (device->isWritable() || device->open(QIODevice::WriteOnly | QIODevice::Truncate));
}

bool Ov::flushDevice(QIODevice *device)
{
    auto *file = qobject_cast<QFileDevice *>(device);
    if (!file)
        return true;
    return file->flush() && file->error() != QFileDevice::WriteError && file->error() != QFileDevice::ResourceError;
}

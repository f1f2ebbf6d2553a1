#include "core/values/ovfileio.h"

#include <QSaveFile>

bool Ov::writeFileAtomically(const QString &path, const QByteArray &content, QString *errorString)
{
    QSaveFile file(path);
    // commit() does not notice a write that fails only when the buffer is flushed.
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush() && file.commit())
        return true;
    if (errorString)
        *errorString = file.errorString();
    return false;
}

bool Ov::flushDevice(QIODevice *device)
{
    auto *file = qobject_cast<QFileDevice *>(device);
    if (!file)
        return true;
    return file->flush() && file->error() != QFileDevice::WriteError && file->error() != QFileDevice::ResourceError;
}

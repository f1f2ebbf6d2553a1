#include "core/device/tables/ovvorantixfileindex.h"

#include "core/device/tables/ovdevicefiles.h"

#include <QDataStream>
#include <QIODevice>

QByteArray OvVorantixFileIndex::serialize() const
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    for (auto entry = cbegin(); entry != cend(); ++entry)
        stream << entry.key() << entry.value().toLocal8Bit().constData();
    stream << quint16(OvDeviceFile::None) << "###EOF###";
    return data;
}

void OvVorantixFileIndex::unserialize(const QByteArray &data)
{
    QDataStream stream(data);
    while (!stream.atEnd()) {
        quint16 id = 0;
        quint32 length = 0;
        stream >> id >> length;
        if (stream.status() != QDataStream::Ok || length > stream.device()->bytesAvailable())
            return;
        const QByteArray name = stream.device()->read(length);
        if (id != OvDeviceFile::None)
            insert(id, QString::fromLocal8Bit(name.constData()));
    }
}

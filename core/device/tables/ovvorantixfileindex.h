#pragma once

#include "core/ovcore_export.h"

#include <QByteArray>
#include <QMap>
#include <QString>

/// The names of an analyser's files by file id: the content of OvDeviceFile::FilesystemIndex.
class OVCORE_EXPORT OvVorantixFileIndex : public QMap<quint16, QString>
{
public:
    /// The index as the analyser stores it.
    QByteArray serialize() const;
    /// Adds or replaces the entries that \a data names, up to its first incomplete record.
    void unserialize(const QByteArray &data);
};

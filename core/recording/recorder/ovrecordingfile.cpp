#include "core/recording/recorder/ovrecordingfile_p.h"

OvRecordingFile::OvRecordingFile(const QString &fileName)
    : m_file(fileName)
{
}

bool OvRecordingFile::create()
{
    if (isOpen()) {
        setErrorString(tr("The file is already open"));
        return false;
    }
    if (!m_file.open(WriteOnly | Truncate | Text | Unbuffered)) {
        setErrorString(m_file.errorString());
        return false;
    }
    return open(WriteOnly);
}

bool OvRecordingFile::commit()
{
    while (!m_pending.isEmpty()) {
        const qint64 written = m_file.write(m_pending);
        if (written <= 0) {
            setErrorString(m_file.errorString());
            return false;
        }
        m_pending.remove(0, int(written));
    }
    return true;
}

void OvRecordingFile::close()
{
    m_pending.clear();
    m_file.close();
    QIODevice::close();
}

bool OvRecordingFile::isSequential() const
{
    return true;
}

qint64 OvRecordingFile::readData(char *, qint64)
{
    return -1;
}

qint64 OvRecordingFile::writeData(const char *data, qint64 size)
{
    m_pending.append(data, int(size));
    return size;
}

#include "moc_ovrecordingfile_p.cpp"

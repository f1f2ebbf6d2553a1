/*
 * Collects written bytes in memory and moves them to an unbuffered file in one go. The outer
 * device takes the writes and the inner QFile does the disk work, so create() has to open both. A
 * commit first cuts the file back to the last good size, then writes the buffer and advances that
 * size.
 */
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
    m_committedSize = 0;
    return open(WriteOnly);
}

bool OvRecordingFile::commit()
{
    // Retries a cut that failed earlier; without it new bytes would follow the torn ones.
    if (!restoreCommittedSize())
        return false;
    qint64 done = 0;
    while (done < m_pending.size()) {
        const qint64 written = m_file.write(m_pending.constData() + done, m_pending.size() - done);
        if (written <= 0) {
            // A full disk takes part of a record before it refuses the rest.
            setErrorString(m_file.errorString());
            // The buffer stays whole: if 60 of 100 bytes fitted, the next commit writes all 100
            // again.
            restoreCommittedSize();
            return false;
        }
        done += written;
    }
    m_committedSize += done;
    m_pending.clear();
    return true;
}

void OvRecordingFile::discard()
{
    m_pending.clear();
}

void OvRecordingFile::close()
{
    m_pending.clear();
    restoreCommittedSize();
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
    // Takes everything, so disk errors show up only in commit().
    return size;
}

bool OvRecordingFile::restoreCommittedSize()
{
    if (m_file.pos() == m_committedSize)
        return true;
    // Shrinking a file needs no room, so this fails only on a file that has gone bad.
    if (m_file.resize(m_committedSize))
        return true;
    setErrorString(m_file.errorString());
    return false;
}

#include "moc_ovrecordingfile_p.cpp"

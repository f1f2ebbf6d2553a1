/*
 * Lets tests run out of disk space in two ways: by a limit on the size of files this process
 * writes, or by a small mounted tmpfs that can be filled and emptied.
 */
#include "tests/support/ovtestdisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>

namespace OvTest {

namespace {
constexpr char BallastName[] = ".ballast";
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // A write beyond the limit then fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_usual);
    // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
    // limit again without privileges.
    const rlimit limit{rlim_t(bytes), m_usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_usual);
}

SmallDisk::SmallDisk(const QString &folder, qint64 bytes)
    : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("ovtest", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                options.constData())
        != 0) {
        m_unavailable =
            QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
}

SmallDisk::~SmallDisk()
{
    // Unmounts only what was mounted here; detaching works even while files on it are still open.
    if (m_unavailable.isEmpty())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallDisk::fill()
{
    QFile ballast(m_folder + QLatin1Char('/') + QLatin1String(BallastName));
    if (!ballast.open(QIODevice::Append | QIODevice::Unbuffered))
        qFatal("Cannot make ballast in %s", qPrintable(m_folder));
    const QByteArray block(64 * 1024, '\0');
    // Smaller and smaller pieces, down to the last byte of the last page.
    for (int size = block.size(); size > 0; size /= 2) {
        // Each size repeats until a write fails or falls short, then is halved: 65536, 32768, down
        // to 1. The file is unbuffered so that each result is the system's own.
        while (ballast.write(block.constData(), size) == size) {
        }
    }
}

void SmallDisk::makeRoom()
{
    QFile::remove(m_folder + QLatin1Char('/') + QLatin1String(BallastName));
}

} // namespace OvTest

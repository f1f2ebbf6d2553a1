#pragma once

#include <QString>

#include <sys/resource.h>

namespace OvTest {

/// While it lives, no file of this process can grow beyond a number of bytes, as if the disk were full. Needs no root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();

    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_usual{};
};

/// A small tmpfs mounted over a folder for as long as it lives, whose room a test can use up and give back.
///
/// Mounting needs root; where the machine refuses it, unavailable() says why, for QSKIP.
class SmallDisk
{
public:
    /// Mounts \a bytes of tmpfs over \a folder, which is made if it is missing.
    explicit SmallDisk(const QString &folder, qint64 bytes = 2 * 1024 * 1024);
    ~SmallDisk();

    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    /// Empty when the disk is mounted.
    QString unavailable() const { return m_unavailable; }

    /// Fills the free room with a file of ballast. Files then grow only into the rest of their last page.
    void fill();
    /// Removes the ballast.
    void makeRoom();

private:
    QString m_folder;
    QString m_unavailable;
};

} // namespace OvTest

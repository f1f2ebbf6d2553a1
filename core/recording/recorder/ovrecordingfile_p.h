#pragma once

#include <QFile>

/// The file of a recorder back end: it collects what is written, and commit() hands it to the system whole.
///
/// A commit that the system refuses, as a full disk does, leaves the file as the last good commit left it, so a
/// recording never holds a torn record. The refused bytes wait until a later commit() writes them or discard()
/// drops them.
class OvRecordingFile : public QIODevice
{
    Q_OBJECT

public:
    explicit OvRecordingFile(const QString &fileName);

    /// Opens and truncates the file. Fails if it is open.
    bool create();
    /// Writes all that waits, or nothing of it. On failure errorString() says why.
    bool commit();
    /// Drops what waits for a commit.
    void discard();
    /// Closes the file and gives up what has not been committed.
    void close() override;

    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    /// Cuts off what a failed commit left behind.
    bool restoreCommittedSize();

    QFile m_file;
    QByteArray m_pending;
    qint64 m_committedSize = 0;
};

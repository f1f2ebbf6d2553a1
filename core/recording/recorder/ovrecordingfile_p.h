#pragma once

#include <QFile>

/// The file of a recorder back end: it collects what is written, and commit() hands it to the system.
///
/// Bytes that the system refuses wait for the next commit(). A recording therefore goes on without a
/// torn record once a full disk has room again, and no writer on top ever sees a failure that would
/// stop it for good.
class OvRecordingFile : public QIODevice
{
    Q_OBJECT

public:
    explicit OvRecordingFile(const QString &fileName);

    /// Opens and truncates the file. Fails if it is open.
    bool create();
    /// On failure errorString() says why.
    bool commit();
    /// Closes the file and gives up what has not been committed.
    void close() override;

    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QFile m_file;
    QByteArray m_pending;
};

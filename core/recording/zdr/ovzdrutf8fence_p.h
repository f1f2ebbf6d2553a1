#pragma once

#include <QByteArray>
#include <QIODevice>

namespace OvZdr {

/// Reads a UTF-8 document from another device, and ends before the first byte that is no part of a well-formed
/// character.
///
/// QXmlStreamReader refuses a whole read for one badly encoded byte and stops where that read begins, or reports the
/// end of the data there. Behind this device it finds the data ending at the byte itself, and keeps all that is
/// whole before; atMalformedBytes() then tells the damage from a cut. A document that declares another encoding, or
/// that begins as UTF-16 or UTF-32 does, passes unchanged. The source is not owned and must outlive this device.
class Utf8Fence : public QIODevice
{
public:
    explicit Utf8Fence(QIODevice *source);

    bool isSequential() const override { return true; }
    /// Starts over, after the source was rewound.
    void restart();
    /// Whether the data ended since the source goes on with malformed bytes.
    bool atMalformedBytes() const { return m_atMalformedBytes; }
    /// What the parser says of malformed bytes.
    static QString malformedText();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    /// Appends up to \a maxSize bytes of the source to the pending ones; false when there are none.
    bool readMore(qint64 maxSize);
    /// How many bytes of the pending ones may go in one read.
    qint64 readable(qint64 maxSize);

    QIODevice *m_source;
    QByteArray m_pending;
    int m_from = 0;         ///< Where the pending bytes begin in m_pending.
    qint64 m_delivered = 0; ///< Since the start.
    bool m_fenced = false;  ///< Whether the document is read as UTF-8.
    bool m_atMalformedBytes = false;
};

} // namespace OvZdr

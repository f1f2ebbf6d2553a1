#include "core/recording/zdr/ovzdrutf8fence_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <utility>

namespace OvZdr {

namespace {

// The parser needs this many bytes in its first read to tell the encoding.
constexpr int EncodingSignatureBytes = 4;
// An XML declaration that names an encoding is far shorter.
constexpr int DeclarationBytes = 256;

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

/// The length of the character that \a at begins, 0 where it is malformed, or -1 where it may be whole only with
/// bytes beyond \a end. Stricter than any decoder: overlong forms, surrogates and code points beyond U+10FFFF are
/// malformed.
int characterLength(const uchar *at, const uchar *end)
{
    const uchar lead = at[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80; // the range of the second byte
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (at + i == end)
            return -1;
        if (i == 1 ? at[1] < low || at[1] > high : !isContinuation(at[i]))
            return 0;
    }
    return length;
}

/// The number of bytes at the start of \a text, of \a size bytes, that are whole characters, and whether what follows
/// them is malformed rather than a character that may be whole with more bytes.
std::pair<qint64, bool> wellFormedPrefix(const char *text, qint64 size)
{
    const auto *const begin = reinterpret_cast<const uchar *>(text);
    const uchar *const end = begin + size;
    const uchar *at = begin;
    while (at < end) {
        // Most of a recording is ASCII, eight bytes at a time.
        quint64 word = 0;
        if (end - at >= qint64(sizeof word)) {
            std::memcpy(&word, at, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                at += sizeof word;
                continue;
            }
        }
        const int length = characterLength(at, end);
        if (length <= 0)
            return {at - begin, length == 0};
        at += length;
    }
    return {at - begin, false};
}

/// Whether the document that begins with \a head is to be read as UTF-8.
bool isUtf8(const QByteArray &head)
{
    if (head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE") || head.left(EncodingSignatureBytes).contains('\0'))
        return false;
    if (!head.startsWith("<?xml"))
        return true;
    static const QRegularExpression declared(QStringLiteral("^<\\?xml[^>]*\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch match = declared.match(QString::fromLatin1(head.left(DeclarationBytes)));
    if (!match.hasMatch())
        return true;
    const QString name = match.captured(1);
    return name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

} // namespace

Utf8Fence::Utf8Fence(QIODevice *source)
    : m_source(source)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void Utf8Fence::restart()
{
    m_pending.clear();
    m_from = 0;
    m_delivered = 0;
    m_fenced = false;
    m_atMalformedBytes = false;
}

qint64 Utf8Fence::readData(char *data, qint64 maxSize)
{
    if (m_atMalformedBytes)
        return 0;
    if (m_delivered > 0 && m_from == m_pending.size()) {
        // Nothing is pending, as after most reads: the source fills the parser's buffer itself.
        const qint64 read = std::max<qint64>(m_source->read(data, maxSize), 0);
        const qint64 whole = m_fenced ? wellFormedPrefix(data, read).first : read;
        m_pending.clear();
        m_from = 0;
        if (whole > 0) {
            m_pending.append(data + whole, int(read - whole));
            m_delivered += whole;
            return whole;
        }
        m_pending.append(data, int(read));
    }
    const qint64 pending = m_pending.size() - m_from;
    if (pending < maxSize) {
        m_pending.remove(0, m_from);
        m_from = 0;
        readMore(maxSize - pending);
    }
    if (m_delivered == 0) {
        // A short read may end inside the declaration, which names the encoding.
        while (m_pending.size() < DeclarationBytes && !m_pending.contains('>')) {
            if (!readMore(DeclarationBytes - m_pending.size()))
                break;
        }
        m_fenced = isUtf8(m_pending);
    }
    const qint64 size = readable(maxSize);
    std::memcpy(data, m_pending.constData() + m_from, size_t(size));
    m_from += int(size);
    m_delivered += size;
    return size;
}

bool Utf8Fence::readMore(qint64 maxSize)
{
    // Into a buffer of its own, as the parser reads.
    const int size = m_pending.size();
    m_pending.resize(size + int(maxSize));
    const qint64 read = std::max<qint64>(m_source->read(m_pending.data() + size, maxSize), 0);
    m_pending.resize(size + int(read));
    return read > 0;
}

qint64 Utf8Fence::readable(qint64 maxSize)
{
    for (;;) {
        const qint64 pending = std::min<qint64>(m_pending.size() - m_from, maxSize);
        if (!m_fenced)
            return pending;
        const auto [whole, malformed] = wellFormedPrefix(m_pending.constData() + m_from, pending);
        // The parser looks for the encoding in its first read, which must not be too short; at the very start, the
        // parser finds the bad bytes itself.
        if (m_delivered == 0 && whole < EncodingSignatureBytes)
            return pending;
        if (whole > 0)
            return whole;
        if (malformed) {
            m_atMalformedBytes = true;
            return 0;
        }
        // A character that the source has not given whole yet. The parser takes a read without a whole character
        // for the end of the data, so it waits for the rest, unless the source ends inside it.
        if (pending == maxSize || !readMore(maxSize - pending))
            return pending;
    }
}

QString Utf8Fence::malformedText()
{
    // As the parser says it.
    return QStringLiteral("Encountered incorrectly encoded content.");
}

qint64 Utf8Fence::writeData(const char *, qint64)
{
    return -1;
}

} // namespace OvZdr

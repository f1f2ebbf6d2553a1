#include "core/recording/zdr/ovzdrinputfence_p.h"

#include "core/values/ovxml.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <tuple>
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

/// The width in bytes of the code units of the document that begins with \a head, as the parser tells it, and
/// whether they are big-endian: 2 or 4 for UTF-16 and UTF-32, 1 for the rest.
std::pair<int, bool> codeUnits(const QByteArray &head)
{
    const auto begins = [&head](const char(&bytes)[5]) { return head.startsWith(QByteArray(bytes, 4)); };
    if (begins("\xFF\xFE\0\0") || begins("<\0\0\0"))
        return {4, false};
    if (begins("\0\0\xFE\xFF") || begins("\0\0\0<"))
        return {4, true};
    if (head.startsWith("\xFF\xFE") || head.startsWith(QByteArray("<\0", 2)))
        return {2, false};
    if (head.startsWith("\xFE\xFF") || head.startsWith(QByteArray("\0<", 2)))
        return {2, true};
    return {1, false};
}

} // namespace

qint64 AttributeCounter::pass(const char *data, qint64 size)
{
    const char *at = data;
    const char *const end = data + size;
    while (at < end) {
        // Text and values make up most of a document; they are passed over whole, as far as the byte that ends them.
        if (m_state == Text || m_state == Quoted) {
            const char wanted = m_state == Text ? '<' : m_quote;
            const auto *found = static_cast<const char *>(std::memchr(at, wanted, size_t(end - at)));
            if (!found)
                return size;
            at = found + 1;
            m_state = m_state == Text ? Open : m_inDeclaration ? Declaration : StartTag;
            continue;
        }
        const char c = *at;
        switch (m_state) {
        case Open:
            if (c == '!') {
                m_state = Bang;
            } else if (c == '?') {
                m_state = Instruction;
                m_closing = 0;
            } else if (c == '/') {
                m_state = Text; // an end tag holds neither values nor markup
            } else {
                m_state = StartTag;
                m_attributes = 0;
                continue; // the first character of the name
            }
            break;
        case Bang:
        case InnerBang:
            if (c == '-') {
                m_state = m_state == Bang ? BangDash : InnerBangDash;
            } else if (c == '[' && m_state == Bang) {
                m_state = CData;
                m_closing = 0;
            } else {
                // Anything else that begins so is a declaration, of the document type or within it, or damage.
                enterDeclaration();
                continue;
            }
            break;
        case BangDash:
        case InnerBangDash:
            if (c == '-') {
                m_inDeclaration = m_state == InnerBangDash;
                m_state = Comment;
                m_closing = 0;
            } else {
                enterDeclaration();
                continue;
            }
            break;
        case StartTag:
            if (c == '"' || c == '\'') {
                m_state = Quoted;
                m_quote = c;
            } else if (c == '=') {
                // Each attribute has one '=' outside its value, and nothing else in a tag has one.
                if (++m_attributes > Ov::MaxXmlAttributes)
                    return at - data;
            } else if (c == '>') {
                m_state = Text;
            }
            break;
        case Comment:
            if (c == '-') {
                ++m_closing;
            } else {
                if (c == '>' && m_closing >= 2)
                    m_state = outer();
                m_closing = 0;
            }
            break;
        case CData:
            if (c == ']') {
                ++m_closing;
            } else {
                if (c == '>' && m_closing >= 2)
                    m_state = Text;
                m_closing = 0;
            }
            break;
        case Instruction:
            if (c == '>' && m_closing > 0)
                m_state = outer();
            m_closing = c == '?';
            break;
        case Declaration:
            if (c == '"' || c == '\'') {
                m_state = Quoted;
                m_quote = c;
            } else if (c == '[') {
                ++m_brackets;
            } else if (c == ']') {
                --m_brackets;
            } else if (c == '<') {
                m_state = InnerOpen;
            } else if (c == '>' && m_brackets <= 0) {
                m_state = Text;
                m_inDeclaration = false;
            }
            break;
        case InnerOpen:
            if (c == '!') {
                m_state = InnerBang;
            } else if (c == '?') {
                m_state = Instruction;
                m_closing = 0;
            } else {
                m_state = Declaration;
                continue;
            }
            break;
        case Text:
        case Quoted:
            break;
        }
        ++at;
    }
    return size;
}

InputFence::InputFence(QIODevice *source)
    : m_source(source)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void InputFence::restart()
{
    m_pending.clear();
    m_from = 0;
    m_delivered = 0;
    m_fenced = false;
    m_atMalformedBytes = false;
    m_attributes = AttributeCounter();
    m_atTooManyAttributes = false;
    m_unitWidth = 1;
    m_bigEndian = false;
    m_carried.clear();
}

QString InputFence::refusal() const
{
    if (m_atMalformedBytes)
        return QStringLiteral("Encountered incorrectly encoded content."); // as the parser says it
    if (m_atTooManyAttributes)
        return Ov::XmlExcess{Ov::XmlExcess::Attributes, Ov::MaxXmlAttributes}.message();
    return {};
}

qint64 InputFence::readData(char *data, qint64 maxSize)
{
    if (m_atMalformedBytes || m_atTooManyAttributes)
        return 0;
    if (m_delivered > 0 && m_from == m_pending.size()) {
        // Nothing is pending, as after most reads: the source fills the parser's buffer itself.
        const qint64 read = std::max<qint64>(m_source->read(data, maxSize), 0);
        const qint64 whole = m_fenced ? wellFormedPrefix(data, read).first : read;
        m_pending.clear();
        m_from = 0;
        if (whole > 0) {
            m_pending.append(data + whole, int(read - whole));
            const qint64 passing = counted(data, whole);
            m_delivered += passing;
            return passing;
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
        std::tie(m_unitWidth, m_bigEndian) = codeUnits(m_pending);
    }
    const qint64 size = counted(m_pending.constData() + m_from, readable(maxSize));
    std::memcpy(data, m_pending.constData() + m_from, size_t(size));
    m_from += int(size);
    m_delivered += size;
    return size;
}

bool InputFence::readMore(qint64 maxSize)
{
    // Into a buffer of its own, as the parser reads.
    const int size = m_pending.size();
    m_pending.resize(size + int(maxSize));
    const qint64 read = std::max<qint64>(m_source->read(m_pending.data() + size, maxSize), 0);
    m_pending.resize(size + int(read));
    return read > 0;
}

qint64 InputFence::readable(qint64 maxSize)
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

qint64 InputFence::counted(const char *data, qint64 size)
{
    qint64 passing = size;
    if (m_unitWidth == 1) {
        passing = m_attributes.pass(data, size);
    } else {
        // Each code unit goes to the counter as one byte: ASCII as it is, any other character as a letter, so
        // that no byte of one passes for a quote.
        const int carried = m_carried.size();
        const QByteArray units = m_carried + QByteArray::fromRawData(data, int(size));
        const int count = units.size() / m_unitWidth;
        m_narrowed.resize(count);
        for (int i = 0; i < count; ++i) {
            quint32 unit = 0;
            for (int b = 0; b < m_unitWidth; ++b)
                unit = unit << 8 | uchar(units.at(i * m_unitWidth + (m_bigEndian ? b : m_unitWidth - 1 - b)));
            m_narrowed[i] = unit < 0x80 ? char(unit) : 'x';
        }
        m_carried = units.mid(count * m_unitWidth);
        const qint64 passed = m_attributes.pass(m_narrowed.constData(), count);
        if (passed < count)
            passing = std::max<qint64>(passed * m_unitWidth - carried, 0);
    }
    m_atTooManyAttributes = passing < size;
    return passing;
}

qint64 InputFence::writeData(const char *, qint64)
{
    return -1;
}

} // namespace OvZdr

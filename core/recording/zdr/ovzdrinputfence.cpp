#include "core/recording/zdr/ovzdrinputfence_p.h"

#include "core/values/ovxml.h"

#include <QRegularExpression>
#include <QTextCodec>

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
// A longer one would hide the encoding from the fence as long as the source gives a few bytes at a time.
constexpr int MaxDeclarationBytes = 4096;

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

constexpr int Utf8Mib = 106;
constexpr int Utf16Mib = 1015; // either byte order, by its mark
constexpr int Utf16BigEndianMib = 1013;
constexpr int Utf16LittleEndianMib = 1014;
constexpr int Utf32Mib = 1017;
constexpr int Utf32BigEndianMib = 1018;
constexpr int Utf32LittleEndianMib = 1019;

/// How the parser decodes a document before its declaration, as it tells from the first four bytes.
struct Signature
{
    int mib = Utf8Mib;
    int unitWidth = 1; ///< in bytes
    bool bigEndian = false;
};

Signature signatureOf(const QByteArray &head)
{
    const auto begins = [&head](const char(&bytes)[5]) { return head.startsWith(QByteArray(bytes, 4)); };
    if (begins("\xFF\xFE\0\0") || begins("\0\0\xFE\xFF"))
        return {Utf32Mib, 4, head.startsWith('\0')};
    if (begins("<\0\0\0"))
        return {Utf32LittleEndianMib, 4, false};
    if (begins("\0\0\0<"))
        return {Utf32BigEndianMib, 4, true};
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return {Utf16Mib, 2, head.startsWith('\xFE')};
    if (head.startsWith(QByteArray("<\0", 2)))
        return {Utf16LittleEndianMib, 2, false};
    if (head.startsWith(QByteArray("\0<", 2)))
        return {Utf16BigEndianMib, 2, true};
    return {};
}

/// Whether a document of \a signature that declares the encoding of \a mib is read as its signature tells: in
/// UTF-16 or UTF-32 of either byte order, or of its own.
bool keepsUnits(const Signature &signature, int mib)
{
    if (signature.unitWidth == 2)
        return mib == Utf16Mib || mib == (signature.bigEndian ? Utf16BigEndianMib : Utf16LittleEndianMib);
    return mib == Utf32Mib || mib == (signature.bigEndian ? Utf32BigEndianMib : Utf32LittleEndianMib);
}

bool isUnicodeUnits(int mib)
{
    return (mib >= Utf16BigEndianMib && mib <= Utf16Mib) || (mib >= Utf32Mib && mib <= Utf32LittleEndianMib);
}

/// The XML declaration at the start of \a text: the encoding it names, if any, and its length in characters; a
/// length of 0 where there is none, and of -1 where \a text ends inside it.
std::pair<QString, int> declarationOf(const QString &text)
{
    const QLatin1String opening("<?xml");
    if (!text.startsWith(opening) || text.size() <= opening.size() || !text.at(opening.size()).isSpace())
        return {};
    const int end = text.indexOf(QLatin1String("?>"));
    if (end < 0)
        return {QString(), -1};
    static const QRegularExpression declared(QStringLiteral("\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const int length = end + 2;
    const QRegularExpressionMatch match = declared.match(text.left(length));
    return {match.hasMatch() ? match.captured(1) : QString(), length};
}

/// \a size characters of \a text for the markup counter, a byte each: ASCII as it is, any other character as a
/// letter, so that no part of one passes for a quote.
void narrow(const QChar *text, int size, QByteArray &narrowed)
{
    narrowed.resize(size);
    for (int i = 0; i < size; ++i)
        narrowed[i] = text[i].unicode() < 0x80 ? char(text[i].unicode()) : 'x';
}

} // namespace

bool MarkupCounter::declare()
{
    if (++m_declarations <= MaxDeclarations)
        return true;
    m_excess = Declarations;
    return false;
}

bool MarkupCounter::beginDeclaration()
{
    // An entity may stand for declarations of any number, which the counter would not see.
    if (m_keyword == "ENTITY") {
        m_excess = Entities;
        return false;
    }
    // The reader keeps notations and the attributes of lists, not the declarations of elements.
    if (m_keyword == "NOTATION" && !declare())
        return false;
    m_inAttributeList = m_keyword == "ATTLIST";
    m_keyword.clear();
    return true;
}

qint64 MarkupCounter::pass(const char *data, qint64 size)
{
    // The longest name of a declaration, ATTLIST or NOTATION; a longer one is none.
    constexpr int LongestKeyword = 8;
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
            if (c == '-') {
                m_state = BangDash;
            } else if (c == '[') {
                m_state = CData;
                m_closing = 0;
            } else {
                // Anything else that begins so is the document type, or damage.
                enterDeclaration();
                continue;
            }
            break;
        case InnerBang:
            if (c == '-') {
                m_state = InnerBangDash;
            } else {
                m_state = Keyword;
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
        case Keyword:
            if (c >= 'A' && c <= 'Z' && m_keyword.size() < LongestKeyword) {
                m_keyword += c;
            } else {
                if (!beginDeclaration())
                    return at - data;
                m_state = Declaration;
                continue;
            }
            break;
        case StartTag:
            if (c == '"' || c == '\'') {
                m_state = Quoted;
                m_quote = c;
            } else if (c == '=') {
                // Each attribute has one '=' outside its value, and nothing else in a tag has one.
                if (++m_attributes > Ov::MaxXmlAttributes) {
                    m_excess = Attributes;
                    return at - data;
                }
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
            if (m_inAttributeList && (c == '"' || c == '\'')) {
                // The only quoted text of an attribute list is a default value.
                m_excess = DefaultValues;
                return at - data;
            } else if (m_inAttributeList && c == '#') {
                // Each attribute of a list without defaults has one: #REQUIRED or #IMPLIED.
                if (!declare())
                    return at - data;
            } else if (c == '"' || c == '\'') {
                m_state = Quoted;
                m_quote = c;
            } else if (c == '[') {
                ++m_brackets;
            } else if (c == ']') {
                --m_brackets;
            } else if (c == '<') {
                m_state = InnerOpen;
            } else if (c == '>') {
                m_inAttributeList = false;
                if (m_brackets <= 0) {
                    m_state = Text;
                    m_inDeclaration = false;
                }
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

InputFence::~InputFence() = default;

void InputFence::restart()
{
    m_pending.clear();
    m_from = 0;
    m_delivered = 0;
    m_decoding = Decoding::Utf8;
    m_refusal = Refusal::None;
    m_markup = MarkupCounter();
    m_unitWidth = 1;
    m_bigEndian = false;
    m_carried.clear();
    m_decoder.reset();
    m_declarationCharacters = 0;
    m_declarationBytes = 0;
    m_declaredEncoding.clear();
}

QString InputFence::refusal() const
{
    switch (m_refusal) {
    case Refusal::None:
        break;
    case Refusal::MalformedBytes:
        return QStringLiteral("Encountered incorrectly encoded content."); // as the parser says it
    case Refusal::Encoding:
        return QStringLiteral("the declared encoding %1 is not the one of the document").arg(m_declaredEncoding);
    case Refusal::LongDeclaration:
        return QStringLiteral("an XML declaration longer than %1 bytes").arg(MaxDeclarationBytes);
    case Refusal::Markup:
        switch (m_markup.excess()) {
        case MarkupCounter::None:
            break;
        case MarkupCounter::Attributes:
            return Ov::XmlExcess{Ov::XmlExcess::Attributes, Ov::MaxXmlAttributes}.message();
        case MarkupCounter::Declarations:
            return Ov::XmlExcess{Ov::XmlExcess::Declarations, MarkupCounter::MaxDeclarations}.message();
        case MarkupCounter::Entities:
            return QStringLiteral("a document type that declares entities"); // as Ov::refuseDeclaredEntities() says it
        case MarkupCounter::DefaultValues:
            return QStringLiteral("a document type that declares default values of attributes");
        }
        break;
    }
    return {};
}

void InputFence::chooseDecoding()
{
    const Signature signature = signatureOf(m_pending);
    m_unitWidth = signature.unitWidth;
    m_bigEndian = signature.bigEndian;
    m_decoding = signature.unitWidth == 1 ? Decoding::Utf8 : Decoding::Units;

    QTextCodec *const initial = QTextCodec::codecForMib(signature.mib);
    auto [name, length] = declarationOf(initial->toUnicode(m_pending));
    while (length < 0 && m_pending.size() < MaxDeclarationBytes && readMore(MaxDeclarationBytes - m_pending.size()))
        std::tie(name, length) = declarationOf(initial->toUnicode(m_pending));
    if (length < 0 ? m_pending.size() >= MaxDeclarationBytes : length * signature.unitWidth > MaxDeclarationBytes) {
        m_refusal = Refusal::LongDeclaration;
        return;
    }
    if (name.isEmpty())
        return;
    QTextCodec *const declared = QTextCodec::codecForName(name.toLatin1());
    if (!declared) {
        // The reader stops at the declaration, for an encoding that it does not know.
        m_decoding = signature.unitWidth == 1 ? Decoding::Bytes : Decoding::Units;
        return;
    }
    const int mib = declared->mibEnum();
    if (signature.unitWidth == 1 ? isUnicodeUnits(mib) : !keepsUnits(signature, mib)) {
        m_declaredEncoding = name;
        m_refusal = Refusal::Encoding;
    } else if (signature.unitWidth == 1 && mib != Utf8Mib) {
        m_decoding = Decoding::Decoder;
        m_decoder.reset(declared->makeDecoder());
        m_declarationCharacters = length;
        // An ASCII declaration, in UTF-8 perhaps behind a byte order mark.
        m_declarationBytes = m_pending.indexOf("?>") + 2;
    }
}

qint64 InputFence::readData(char *data, qint64 maxSize)
{
    if (m_refusal != Refusal::None)
        return 0;
    if (m_delivered > 0 && m_from == m_pending.size()) {
        // Nothing is pending, as after most reads: the source fills the parser's buffer itself.
        const qint64 read = std::max<qint64>(m_source->read(data, maxSize), 0);
        const qint64 whole = m_decoding == Decoding::Utf8 ? wellFormedPrefix(data, read).first : read;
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
        chooseDecoding();
        if (m_refusal != Refusal::None)
            return 0;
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
        if (m_decoding != Decoding::Utf8)
            return pending;
        const auto [whole, malformed] = wellFormedPrefix(m_pending.constData() + m_from, pending);
        // The parser looks for the encoding in its first read, which must not be too short; at the very start, the
        // parser finds the bad bytes itself.
        if (m_delivered == 0 && whole < EncodingSignatureBytes)
            return pending;
        if (whole > 0)
            return whole;
        if (malformed) {
            m_refusal = Refusal::MalformedBytes;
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
    switch (m_decoding) {
    case Decoding::Utf8:
    case Decoding::Bytes:
        passing = m_markup.pass(data, size);
        break;
    case Decoding::Units:
        passing = countedUnits(data, size);
        break;
    case Decoding::Decoder:
        passing = countedDecoded(data, size);
        break;
    }
    if (passing < size)
        m_refusal = Refusal::Markup;
    return passing;
}

qint64 InputFence::countedUnits(const char *data, qint64 size)
{
    const int carried = m_carried.size();
    const QByteArray units = m_carried + QByteArray::fromRawData(data, int(size));
    const int count = units.size() / m_unitWidth;
    m_narrowed.resize(count);
    for (int i = 0; i < count; ++i) {
        quint32 unit = 0;
        for (int b = 0; b < m_unitWidth; ++b)
            unit = unit << 8 | uchar(units.at(i * m_unitWidth + (m_bigEndian ? b : m_unitWidth - 1 - b)));
        // Any unit beyond ASCII goes as a letter, so that no byte of one passes for a quote.
        m_narrowed[i] = unit < 0x80 ? char(unit) : 'x';
    }
    m_carried = units.mid(count * m_unitWidth);
    const qint64 passed = m_markup.pass(m_narrowed.constData(), count);
    return passed < count ? std::max<qint64>(passed * m_unitWidth - carried, 0) : size;
}

qint64 InputFence::countedDecoded(const char *data, qint64 size)
{
    const bool first = m_delivered == 0;
    if (first) {
        // The reader decodes its first read again in the declared encoding, and goes on behind the declaration.
        const QString head = m_decoder->toUnicode(data, int(size));
        const int skipped = std::min(m_declarationCharacters, head.size());
        narrow(head.constData() + skipped, head.size() - skipped, m_narrowed);
    } else {
        const QString text = m_decoder->toUnicode(data, int(size));
        narrow(text.constData(), text.size(), m_narrowed);
    }
    if (m_markup.pass(m_narrowed.constData(), m_narrowed.size()) == m_narrowed.size())
        return size;
    // Where the decoder's characters began in the bytes is not known; the read goes no further than the
    // declaration.
    return first ? std::min<qint64>(m_declarationBytes, size) : 0;
}

qint64 InputFence::writeData(const char *, qint64)
{
    return -1;
}

} // namespace OvZdr

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

class QTextDecoder;

namespace OvZdr {

/// Follows the markup of a document character by character, as far as it tells start tags from text, quoted values,
/// comments, CDATA sections, processing instructions and the document type, and counts the attributes of the start
/// tag in progress and the declarations of the document type. It takes characters a byte each: ASCII as it is, any
/// other character as a byte that is none of ASCII's marks, so a document in an encoding that writes ASCII as ASCII
/// passes as its bytes.
///
/// A recording declares nothing. A stream reader checks each attribute that a document type lists against all that
/// it listed before, looks through all of them at every start tag, and gives every element the defaults listed for
/// it, so a document type of a megabyte keeps it busy for minutes; the counter goes past one that lists more than
/// MaxDeclarations attributes and notations, or that declares an entity, which may stand for any number of
/// declarations, or a default value.
class MarkupCounter
{
public:
    /// The most attributes and notations that a document type may list. At this bound a megabyte of start tags costs
    /// the reader a tenth of a second more; at a thousand, seconds.
    static constexpr int MaxDeclarations = 64;

    /// What the document goes past.
    enum Excess { None, Attributes, Declarations, Entities, DefaultValues };

    /// How many of the \a size characters at \a data, which follow those passed before, may pass: all of them, or
    /// those before the character that goes past a bound.
    qint64 pass(const char *data, qint64 size);
    /// The bound that the document went past, once pass() stopped at it.
    Excess excess() const { return m_excess; }

private:
    enum State {
        Text,
        Open,          // after a '<'
        Bang,          // after "<!"
        BangDash,      // after "<!-"
        StartTag,      // in a start tag, outside its values
        Quoted,        // in a quoted value
        Comment,       // up to "-->"
        CData,         // up to "]]>"
        Instruction,   // up to "?>"
        Declaration,   // a document type, up to the '>' behind its internal subset
        InnerOpen,     // after a '<' in the internal subset
        InnerBang,     // after "<!" there
        InnerBangDash, // after "<!-" there
        Keyword        // the name of a declaration in the internal subset, such as ATTLIST
    };

    /// Where a value, a comment or an instruction leaves the counter when it ends.
    State outer() const { return m_inDeclaration ? Declaration : Text; }
    /// Goes on in the document type, from its start or from a declaration within it.
    void enterDeclaration()
    {
        if (!m_inDeclaration)
            m_brackets = 0;
        m_inDeclaration = true;
        m_state = Declaration;
    }
    /// Counts a notation, or an attribute that a list declares; false once there are too many.
    bool declare();
    /// Takes the name of the declaration that m_keyword holds; false where it declares an entity or a notation too
    /// many.
    bool beginDeclaration();

    State m_state = Text;
    Excess m_excess = None;
    bool m_inDeclaration = false;
    bool m_inAttributeList = false;
    char m_quote = 0;
    int m_closing = 0; ///< the characters of "-->", "]]>" or "?>" met so far
    int m_brackets = 0;
    int m_attributes = 0;
    int m_declarations = 0;
    QByteArray m_keyword;
};

/// Reads a document from another device for QXmlStreamReader, and ends its data before the first byte that would
/// make the reader stop at the wrong place or work beyond measure: a byte that is no part of a well-formed UTF-8
/// character, or one that goes past a bound of the MarkupCounter.
///
/// QXmlStreamReader refuses a whole read for one badly encoded byte and stops where that read begins, or reports the
/// end of the data there. Behind this device it finds the data ending at the byte itself, and keeps all that is
/// whole before. A document that declares another encoding, or that begins as UTF-16 or UTF-32 does, is left to the
/// reader's decoder there. The reader checks each attribute of a tag against all before it once the tag is
/// whole, which takes it half a minute on a megabyte of them; behind this device it finds the data ending inside the
/// tag.
///
/// The markup is counted in the characters that the reader decodes: a document in UTF-16 or UTF-32 a code unit at a
/// time, one that declares another encoding, such as ISO-8859-1 or the EBCDIC of IBM037, as that encoding's decoder
/// gives it, where its data ends before the read in which it goes past a bound. A document in UTF-16 or UTF-32 that
/// declares an encoding of another width or byte order, or one in UTF-8 that declares UTF-16 or UTF-32, is one that
/// the reader would read as something else than its bytes hold: its data ends at once, as it does for a declaration
/// too long to be read for its encoding. refusal() tells each end from a cut. The source is not owned and must outlive
/// this device.
class InputFence : public QIODevice
{
public:
    explicit InputFence(QIODevice *source);
    ~InputFence() override;

    bool isSequential() const override { return true; }
    /// Starts over, after the source was rewound.
    void restart();
    /// Why the data ended before the source does, if it did: "Encountered incorrectly encoded content.", as the
    /// parser says it, where the source goes on with malformed bytes, "an element with more than 1024 attributes",
    /// "a document type with more than 64 declarations", "a document type that declares entities", "a document
    /// type that declares default values of attributes", "the declared encoding X is not the one of the document" or
    /// "an XML declaration longer than 4096 bytes"; empty otherwise.
    QString refusal() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    /// How the characters of the document reach the counter.
    enum class Decoding {
        Utf8,    ///< as they are, a byte each, and checked to be well-formed UTF-8
        Bytes,   ///< as they are, in a declared encoding that the reader cannot read
        Units,   ///< a code unit of UTF-16 or UTF-32 at a time
        Decoder, ///< through the decoder of the declared encoding
    };
    enum class Refusal { None, MalformedBytes, Markup, Encoding, LongDeclaration };

    /// Takes the encoding from the first bytes of the document, which are pending, as the reader does.
    void chooseDecoding();
    /// Appends up to \a maxSize bytes of the source to the pending ones; false when there are none.
    bool readMore(qint64 maxSize);
    /// How many bytes of the pending ones may go in one read.
    qint64 readable(qint64 maxSize);
    /// How many of the \a size bytes at \a data, about to go to the reader, may go, as the markup counter finds.
    qint64 counted(const char *data, qint64 size);
    /// The same for a document in UTF-16 or UTF-32.
    qint64 countedUnits(const char *data, qint64 size);
    /// The same for a document in an encoding that its decoder reads.
    qint64 countedDecoded(const char *data, qint64 size);

    QIODevice *m_source;
    QByteArray m_pending;
    int m_from = 0;         ///< Where the pending bytes begin in m_pending.
    qint64 m_delivered = 0; ///< Since the start.
    Decoding m_decoding = Decoding::Utf8;
    Refusal m_refusal = Refusal::None;
    MarkupCounter m_markup;
    int m_unitWidth = 1; ///< in bytes: 2 or 4 for UTF-16 and UTF-32, which the counter reads a unit at a time
    bool m_bigEndian = false;
    QByteArray m_carried;  ///< the bytes of a unit that the last read cut
    QByteArray m_narrowed; ///< the characters of a read, a byte each
    /// The decoder of the declared encoding, which the reader takes up behind the declaration; it decodes the first
    /// read again from its start and goes on with the character behind the declaration.
    std::unique_ptr<QTextDecoder> m_decoder;
    int m_declarationCharacters = 0; ///< before that character
    int m_declarationBytes = 0;      ///< that the declaration takes in the first read
    QString m_declaredEncoding;
};

} // namespace OvZdr

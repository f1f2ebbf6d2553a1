#pragma once

#include <QByteArray>
#include <QIODevice>

namespace OvZdr {

/// Follows the markup of a document byte by byte, as far as it tells start tags from text, quoted values, comments,
/// CDATA sections, processing instructions and the document type, and counts the attributes of the start tag in
/// progress. It reads a document in any encoding that writes the characters of markup as ASCII does, a byte each.
class AttributeCounter
{
public:
    /// How many of the \a size bytes at \a data, which follow those passed before, may pass: all of them, or those
    /// before the '=' that gives a start tag more than Ov::MaxXmlAttributes attributes.
    qint64 pass(const char *data, qint64 size);

private:
    enum State {
        Text,
        Open,         // after a '<'
        Bang,         // after "<!"
        BangDash,     // after "<!-"
        StartTag,     // in a start tag, outside its values
        Quoted,       // in a quoted value
        Comment,      // up to "-->"
        CData,        // up to "]]>"
        Instruction,  // up to "?>"
        Declaration,  // a document type, up to the '>' behind its internal subset
        InnerOpen,    // after a '<' in the internal subset
        InnerBang,    // after "<!" there
        InnerBangDash // after "<!-" there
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

    State m_state = Text;
    bool m_inDeclaration = false;
    char m_quote = 0;
    int m_closing = 0; ///< the characters of "-->", "]]>" or "?>" met so far
    int m_brackets = 0;
    int m_attributes = 0;
};

/// Reads a document from another device for QXmlStreamReader, and ends its data before the first byte that would
/// make the reader stop at the wrong place or work beyond measure: a byte that is no part of a well-formed UTF-8
/// character, or the '=' that gives a start tag more than Ov::MaxXmlAttributes attributes.
///
/// QXmlStreamReader refuses a whole read for one badly encoded byte and stops where that read begins, or reports the
/// end of the data there. Behind this device it finds the data ending at the byte itself, and keeps all that is
/// whole before. A document that declares another encoding, or that begins as UTF-16 or UTF-32 does, passes
/// unchecked for its encoding. The reader checks each attribute of a tag against all before it once the tag is
/// whole, which takes it half a minute on a megabyte of them; behind this device it finds the data ending inside the
/// tag. The attributes of a document in UTF-16 or UTF-32 are counted a code unit at a time. refusal() tells either
/// end from a cut. The source is not owned and must outlive this device.
class InputFence : public QIODevice
{
public:
    explicit InputFence(QIODevice *source);

    bool isSequential() const override { return true; }
    /// Starts over, after the source was rewound.
    void restart();
    /// Why the data ended before the source does, if it did: "Encountered incorrectly encoded content.", as the
    /// parser says it, where the source goes on with malformed bytes, or "an element with more than 1024 attributes";
    /// empty otherwise.
    QString refusal() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    /// Appends up to \a maxSize bytes of the source to the pending ones; false when there are none.
    bool readMore(qint64 maxSize);
    /// How many bytes of the pending ones may go in one read.
    qint64 readable(qint64 maxSize);
    /// How many of the \a size bytes at \a data, about to go to the reader, may go, as the attribute counter finds.
    qint64 counted(const char *data, qint64 size);

    QIODevice *m_source;
    QByteArray m_pending;
    int m_from = 0;         ///< Where the pending bytes begin in m_pending.
    qint64 m_delivered = 0; ///< Since the start.
    bool m_fenced = false;  ///< Whether the document is read as UTF-8.
    bool m_atMalformedBytes = false;
    AttributeCounter m_attributes;
    bool m_atTooManyAttributes = false;
    int m_unitWidth = 1; ///< in bytes: 2 or 4 for UTF-16 and UTF-32, which the counter reads a unit at a time
    bool m_bigEndian = false;
    QByteArray m_carried;  ///< the bytes of a unit that the last read cut
    QByteArray m_narrowed; ///< the units of a read, a byte each
};

} // namespace OvZdr

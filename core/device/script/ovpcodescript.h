#pragma once

#include "core/ovcore_export.h"

#include <QByteArray>
#include <QString>

/// One instruction of the analysers' stack machine.
struct op_code
{
    enum LabelKind : int { NoLabel = 0, RelativeLabel = -1, AbsoluteLabel = 1 };

    quint32 code;
    const char *mnemonic;
    const char *description;
    int byteOperands;  ///< 1 when the low byte of the instruction word is an operand.
    int wordOperands;  ///< Operands behind the instruction word; none when 0 or less.
    int stringOperand; ///< Which of those is a string, or -1.
    int labelKind;     ///< A relative label is the byte operand, an absolute one the word operand.
};

/// The text of a device script, with the way to its byte code and back.
/// \code
/// OvPcodeScript script(QStringLiteral("again: LOADSET StartFrequency  PRINTINT 1  JUMP again"));
/// device->writeFile(OvDeviceFile::ScanProgram, script.assemble());
/// \endcode
class OVCORE_EXPORT OvPcodeScript
{
public:
    /// What compreadtoken() accepts; the flags combine.
    enum TokenMode : int { Identifiers = 1, Numbers = 2, LabelDefinitions = 4, QuotedStrings = 8 };

    static constexpr int MaxTokenLength = 256;
    /// The size of the buffer that compreadtoken() needs.
    static constexpr int TokenBufferSize = MaxTokenLength + 2;

    OvPcodeScript() = default;
    explicit OvPcodeScript(const QString &text);

    /// The source, or the listing made by disassemble().
    QString text() const { return m_text; }
    /// 0 after success. After assemble() failed, the position in the text's local 8-bit form;
    /// after disassemble() failed, the byte offset, negated.
    int errorPosition() const { return m_errorPosition; }

    /// The byte code of the text; empty on failure.
    QByteArray assemble();
    /// A listing of \a code, for reading: it need not assemble again. The listing of faulty code
    /// ends in "DECODING ERROR".
    static OvPcodeScript disassemble(const QByteArray &code);

    /// The instruction \a code. An unknown one gives "BAD OPCODE" if \a fallback is set, else null.
    static const op_code *findopcode(int code, int fallback);
    /// The instruction \a mnemonic, in any case, or null.
    static const op_code *findopcode(const char *mnemonic);

    /// Reads the first token of \a text into \a token and, for a number, its value into \a value.
    /// Returns the characters consumed, 0 at the end of the text, or -1 for what \a mode forbids.
    static int compreadtoken(const char *text, int mode, char *token, int *value);

    /// Two upper-case hexadecimal digits.
    static QString chartohex(unsigned char byte);

private:
    QString m_text;
    int m_errorPosition = 0;
};

#pragma once

// What the tokenizer, the assembler and the disassembler of device scripts share.

#include <QByteArray>

namespace OvPcode {

/// Byte code is made of little-endian words. An instruction word holds the byte operand, then the code.
constexpr int WordSize = 2;
/// A SETUP instruction reaches this many variable ids from its base on, one for each bit of its mask.
constexpr int SetupRange = 16;

/// The instructions that the table's columns do not describe fully.
enum Code : quint32 {
    AbsoluteCall = 0x04,
    LoadConstant = 0x11,
    LoadSetting = 0x14,
    StoreSetting = 0x15,
    Setup = 0x16,
    BadOpcode = 0xFF,
};

struct Token
{
    enum Kind { Error, End, Name, Label, String, Decimal, Hexadecimal, Fraction };

    bool isValid() const { return kind != Error && kind != End; }
    bool isInteger() const { return kind == Decimal || kind == Hexadecimal; }
    bool isIntegerIn(int lowest, int highest) const
    {
        return isInteger() && !overflow && value >= lowest && value <= highest;
    }

    Kind kind = Error;
    QByteArray text; ///< Without quotes and without the "h" of a number; a label with its colon.
    int consumed = 0;
    int value = 0; ///< Of an integer; its low bits if it overflows.
    bool overflow = false;
};

/// The first token of \a text, for a combination of OvPcodeScript::TokenMode.
Token readToken(const char *text, int mode);
/// Whether \a text is at a separator, a comment or its end.
bool atWordBoundary(const char *text);

} // namespace OvPcode

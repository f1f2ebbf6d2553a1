#include "core/device/script/ovpcodescript.h"

#include "core/device/script/ovpcode_p.h"
#include "core/ovcorelogging_p.h"

#include <cstring>
#include <iterator>

namespace {

constexpr int None = op_code::NoLabel;
constexpr int Relative = op_code::RelativeLabel;
constexpr int Absolute = op_code::AbsoluteLabel;
/// More operands than any code holds, so that a listing ends at an unknown instruction.
constexpr int Unsatisfiable = 8388607;

constexpr op_code Instructions[] = {
    {0x00, "NOP", "NOP command", 0, -1, 0, None},
    {0x01, "STOP", "Stop command", 0, -1, 0, None},
    {0x02, "JUMP", "Relative jump", 1, 0, -1, Relative},
    {0x03, "AJUMP", "Absolute jump", 0, 1, -1, Absolute},
    {0x04, "ACALL", "Absolute call", 0, 1, -1, Absolute},
    {0x05, "RET", "Return", 0, 0, -1, None},
    {0x06, "JUMPGE", "Jump greater equal", 1, 0, -1, Relative},
    {0x07, "JUMPLT", "Jump less than", 1, 0, -1, Relative},
    {0x08, "JUMPEQ", "Jump equal", 1, 0, -1, Relative},
    {0x09, "JUMPNZ", "Jump non zero", 1, 0, -1, Relative},
    {0x0A, "JUMPZ", "Jump zero", 1, 0, -1, Relative},
    {0x0B, "CHAIN", "Chain next program", 0, 0, -1, None},
    {0x10, "LDSHCO", "Load short constant", 1, 0, -1, None},
    {0x11, "LDCONST", "Load floating constant", 0, 1, -1, None},
    {0x12, "LOADVAR", "Load from variable", 1, 0, -1, None},
    {0x13, "STOREVAR", "Store into variable", 1, 0, -1, None},
    {0x14, "LOADSET", "Load from setup var.", 1, 0, -1, None},
    {0x15, "STORESET", "Store into setup var.", 1, 0, -1, None},
    {0x16, "SETUP", "Setup multiple Environment Vars", 1, 1, -1, None},
    {0x20, "SWAP", "Swap top of stack", 0, 0, -1, None},
    {0x21, "DUP", "Duplicate top of stack", 0, 0, -1, None},
    {0x22, "ADD", "Add top of stack", 0, 0, -1, None},
    {0x23, "SUB", "Subtract top of stack", 0, 0, -1, None},
    {0x24, "MUL", "Multiply top of stack", 0, 0, -1, None},
    {0x25, "DIV", "Divide top of stack", 0, 0, -1, None},
    {0x26, "POW", "Raise power on top of stack", 0, 0, -1, None},
    {0x27, "CHSIGN", "Change sign top of stack", 0, 0, -1, None},
    {0x28, "SQUARE", "Square top of stack", 0, 0, -1, None},
    {0x29, "SQRT", "Square root top of stack", 0, 0, -1, None},
    {0x2A, "EXP", "Exp. top of stack", 0, 0, -1, None},
    {0x2B, "LOG", "Log. top of stack", 0, 0, -1, None},
    {0x2C, "LOG10", "Log. 10 top of stack", 0, 0, -1, None},
    {0x2D, "SIN", "sin top of stack", 0, 0, -1, None},
    {0x2E, "COS", "cos top of stack", 0, 0, -1, None},
    {0x40, "LOGNOT", "Logical not", 0, 0, -1, None},
    {0x41, "CHECKRNG", "Check range", 0, 0, -1, None},
    {0x42, "MAX", "Get maximum", 0, 0, -1, None},
    {0x43, "IMOD", "Get integer modulo", 0, 0, -1, None},
    {0x50, "FILEREAD", "File read", 0, 0, -1, None},
    {0x51, "FILEWRITE", "File write", 0, 0, -1, None},
    {0x52, "FILEDEL", "File delete", 0, 0, -1, None},
    {0x60, "CLRFLD", "Clear display field", 1, 0, -1, None},
    {0x61, "PRINTSTR", "Print string function", 1, 1, 0, None},
    {0x62, "PRINTINT", "Print integer function", 1, 0, -1, None},
    {0x63, "PPIXTEXT", "Print pixel field text", 1, 2, 1, None},
    {0x64, "PPIXDBL", "Print pixel field double", 1, 2, 1, None},
    {0x65, "PPIXBAR", "Print pixel field bar", 1, 0, -1, None},
    {0x66, "PPIXDOT", "Print pixel field dot", 1, 0, -1, None},
    {0x67, "PPIXLINE", "Print pixel field line", 1, 0, -1, None},
    {0x68, "PPIXRECT", "Print pixel field rectangle", 1, 0, -1, None},
    {0xFF, "BAD OPCODE", "Bad opcode", 0, Unsatisfiable, 0, None},
};

constexpr const op_code &Sentinel = Instructions[std::size(Instructions) - 1];
static_assert(Sentinel.code == OvPcode::BadOpcode);

} // namespace

OvPcodeScript::OvPcodeScript(const QString &text)
    : m_text(text)
{
}

const op_code *OvPcodeScript::findopcode(int code, int fallback)
{
    for (const op_code &row : Instructions) {
        if (int(row.code) == code)
            return &row;
    }
    if (fallback)
        return &Sentinel;
    qCDebug(lcOvCore, "%s: op 0x%0X code undefined!", Q_FUNC_INFO, uint(code));
    return nullptr;
}

const op_code *OvPcodeScript::findopcode(const char *mnemonic)
{
    for (const op_code &row : Instructions) {
        if (qstricmp(row.mnemonic, mnemonic) == 0)
            return &row;
    }
    return nullptr;
}

int OvPcodeScript::compreadtoken(const char *text, int mode, char *token, int *value)
{
    using OvPcode::Token;
    const Token read = OvPcode::readToken(text, mode);
    const QByteArray terminated = read.text + QByteArray(TokenBufferSize - MaxTokenLength, '\0');
    std::memcpy(token, terminated.constData(), size_t(terminated.size()));
    if (value && (read.isInteger() || read.kind == Token::Fraction))
        *value = read.value;
    return read.kind == Token::Error ? -1 : read.consumed;
}

QString OvPcodeScript::chartohex(unsigned char byte)
{
    return QString::asprintf("%02X", byte);
}

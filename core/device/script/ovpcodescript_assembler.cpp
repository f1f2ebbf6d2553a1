#include "core/device/protocol/ovvorantixprotocol.h"
#include "core/device/script/ovpcode_p.h"
#include "core/device/script/ovpcodescript.h"
#include "core/device/tables/ovdevicevariables.h"

#include <QHash>
#include <QMap>
#include <QVector>
#include <QtEndian>

#include <cstdint>
#include <optional>

using namespace OvPcode;

namespace {

constexpr int StatementMode = OvPcodeScript::Identifiers | OvPcodeScript::LabelDefinitions;
constexpr int VariableMode = OvPcodeScript::Numbers | OvPcodeScript::QuotedStrings;

/// The operand of LDCONST: mantissa times ten to the power of exponent.
struct Constant
{
    int exponent;
    int mantissa;
};

std::optional<Constant> checkedConstant(int exponent, const QByteArray &decimalMantissa)
{
    bool ok = false;
    const int mantissa = decimalMantissa.toInt(&ok);
    if (!ok || mantissa < INT16_MIN || mantissa > UINT16_MAX || exponent < INT8_MIN || exponent > INT8_MAX)
        return std::nullopt;
    return Constant{exponent, mantissa};
}

std::optional<Constant> constantOfFraction(QByteArray digits)
{
    const int point = digits.indexOf('.');
    digits.remove(point, 1);
    int exponent = point - digits.size();
    for (; digits.toDouble() > UINT16_MAX; ++exponent)
        digits.chop(1);
    return checkedConstant(exponent, digits);
}

std::optional<Constant> constantOfPair(const Token &exponent, const Token &mantissa)
{
    // In hexadecimal the exponent may be written as the byte that holds it.
    if (!exponent.isIntegerIn(INT8_MIN, exponent.kind == Token::Hexadecimal ? UINT8_MAX : INT8_MAX))
        return std::nullopt;
    return checkedConstant(qint8(exponent.value), mantissa.text);
}

/// The variable that a token such as "StartFrequency:" or "1:" names.
std::optional<int> setupVariable(const Token &token)
{
    if (token.kind != Token::Label)
        return std::nullopt;
    const QByteArray name = token.text.chopped(1);
    if (const device_variable_desc *variable = find_vardesc(name.constData()))
        return variable->id;
    bool ok = false;
    const int id = name.toInt(&ok);
    return ok && id >= 0 ? std::optional(id) : std::nullopt;
}

/// One run over a source text. Each stage returns false on an error, with position() at the fault.
class Assembler
{
public:
    explicit Assembler(QByteArray source)
        : m_source(std::move(source))
    {
    }

    bool run()
    {
        while (peek(StatementMode).kind != Token::End) {
            if (!statement())
                return false;
        }
        // To the tokenizer a NUL is the end; what follows must not be dropped in silence.
        if (const int nul = m_source.indexOf('\0'); nul >= 0) {
            m_position = nul;
            return false;
        }
        return std::all_of(m_references.cbegin(), m_references.cend(), [this](const auto &r) { return resolve(r); });
    }

    QByteArray code() const { return m_code; }
    int position() const { return m_position; }

private:
    struct Reference
    {
        QByteArray label;
        int kind; ///< An op_code::LabelKind.
        int instruction;
        int position;
    };

    const char *rest() const { return m_source.constData() + m_position; }
    Token peek(int mode) const { return readToken(rest(), mode); }

    Token take(int mode)
    {
        const Token token = peek(mode);
        m_position += token.consumed;
        return token;
    }

    bool statement()
    {
        const Token token = take(StatementMode);
        if (token.kind == Token::Label) {
            m_labels.insert(token.text.chopped(1).toLower(), m_code.size());
            return true;
        }
        const op_code *instruction = OvPcodeScript::findopcode(token.text.constData());
        if (!instruction)
            return false;
        m_instruction = m_code.size();
        m_code.append('\0').append(char(instruction->code));
        return operands(*instruction);
    }

    bool operands(const op_code &instruction)
    {
        switch (instruction.code) {
        case LoadConstant:
            return constantOperand();
        case LoadSetting:
        case StoreSetting:
            return variableOperand();
        case Setup:
            return setupOperands();
        }
        if (instruction.labelKind != op_code::NoLabel)
            return labelOperand(instruction.labelKind);
        if (instruction.byteOperands > 0 && !byteOperand(take(OvPcodeScript::Numbers)))
            return false;
        for (int i = 0; i < instruction.wordOperands; ++i) {
            if (!(i == instruction.stringOperand ? stringOperand() : wordOperand()))
                return false;
        }
        return true;
    }

    bool byteOperand(const Token &token)
    {
        setByteOperand(token.value);
        return token.isIntegerIn(0, UINT8_MAX);
    }

    bool wordOperand()
    {
        const Token token = take(OvPcodeScript::Numbers);
        appendWord(token.value);
        return token.isInteger();
    }

    bool stringOperand()
    {
        const Token token = take(OvPcodeScript::QuotedStrings);
        const QByteArray terminator(WordSize - token.text.size() % WordSize, '\0');
        m_code += OvProtocol::swappedWords(token.text + terminator);
        return token.isValid();
    }

    bool variableOperand()
    {
        const Token token = take(VariableMode);
        const device_variable_desc *variable = token.text.isEmpty() ? nullptr : find_vardesc(token.text.constData());
        if (!variable)
            return byteOperand(token);
        setByteOperand(variable->id);
        return true;
    }

    bool labelOperand(int kind)
    {
        const Token token = take(OvPcodeScript::Identifiers);
        m_references.append({token.text.toLower(), kind, m_instruction, m_position});
        if (kind == op_code::AbsoluteLabel)
            appendWord(0);
        return token.isValid();
    }

    bool constantOperand()
    {
        const std::optional<Constant> constant = readConstant();
        if (constant) {
            setByteOperand(constant->exponent);
            appendWord(constant->mantissa);
        }
        return constant.has_value();
    }

    std::optional<Constant> readConstant()
    {
        const Token first = take(OvPcodeScript::Numbers);
        if (!first.isValid())
            return std::nullopt;
        if (first.kind == Token::Fraction)
            return constantOfFraction(first.text);

        // Only a whole word counts: DIV or EXP, too, begins like a hexadecimal number.
        const Token second = peek(OvPcodeScript::Numbers);
        if (second.isValid() && atWordBoundary(rest() + second.consumed))
            return constantOfPair(first, take(OvPcodeScript::Numbers));
        return first.isIntegerIn(INT16_MIN, UINT16_MAX) ? std::optional(Constant{0, first.value}) : std::nullopt;
    }

    bool setupOperands()
    {
        if (!peek(StatementMode).isValid())
            return false;

        QMap<int, int> values;
        while (const std::optional<int> id = setupVariable(peek(StatementMode))) {
            take(StatementMode);
            const Token value = take(OvPcodeScript::Numbers);
            if (!value.isInteger() || values.contains(*id))
                return false;
            values.insert(*id, value.value);
            if (values.lastKey() - values.firstKey() >= SetupRange)
                return false;
        }

        const int base = values.isEmpty() ? 0 : values.firstKey();
        int mask = 0;
        for (auto id = values.keyBegin(); id != values.keyEnd(); ++id)
            mask |= 1 << (*id - base);
        setByteOperand(base);
        appendWord(mask);
        for (const int value : qAsConst(values))
            appendWord(value);
        return base <= UINT8_MAX;
    }

    bool resolve(const Reference &reference)
    {
        m_position = reference.position;
        const auto target = m_labels.constFind(reference.label);
        if (target == m_labels.cend())
            return false;

        const int following = reference.instruction + WordSize;
        if (reference.kind == op_code::AbsoluteLabel) {
            const int word = *target / WordSize;
            qToLittleEndian(quint16(word), m_code.data() + following);
            return word <= UINT16_MAX;
        }
        const int words = (*target - following) / WordSize;
        m_code[reference.instruction] = char(words);
        return words >= INT8_MIN && words <= INT8_MAX;
    }

    void setByteOperand(int value) { m_code[m_instruction] = char(value); }
    void appendWord(int value) { m_code.append(char(value)).append(char(value >> 8)); }

    const QByteArray m_source;
    int m_position = 0;
    QByteArray m_code;
    int m_instruction = 0; ///< The offset of the instruction whose operands are being read.
    QHash<QByteArray, int> m_labels;
    QVector<Reference> m_references;
};

} // namespace

QByteArray OvPcodeScript::assemble()
{
    Assembler assembler(m_text.toLocal8Bit());
    const bool ok = assembler.run();
    m_errorPosition = ok ? 0 : qMax(1, assembler.position()); // 0 would mean success.
    return ok ? assembler.code() : QByteArray();
}

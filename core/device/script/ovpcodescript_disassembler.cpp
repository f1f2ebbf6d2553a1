#include "core/device/script/ovpcode_p.h"
#include "core/device/script/ovpcodescript.h"
#include "core/device/tables/ovdevicevariables.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <QtEndian>

#include <cmath>

using namespace OvPcode;

namespace {

/// The long name of a variable, or an empty text.
QString variableName(int id)
{
    const device_variable_desc *variable = id >= 0 ? find_vardesc(vid_t(id)) : nullptr;
    return variable ? QString::fromLatin1(variable->name) : QString();
}

QString hexByte(qint8 byte)
{
    return OvPcodeScript::chartohex(quint8(byte)) + QLatin1Char('h');
}

QString hexWord(quint16 word)
{
    return QString::asprintf("%04Xh", word);
}

/// One run over a byte code. Each stage returns false on an error.
class Disassembler
{
public:
    explicit Disassembler(QByteArray code)
        : m_code(std::move(code))
    {
    }

    bool run()
    {
        while (m_offset < m_code.size()) {
            if (!instruction())
                return false;
        }
        return true;
    }

    int errorOffset() const { return m_errorOffset; }

    QString listing() const
    {
        QString text;
        for (const Line &line : m_lines) {
            if (m_labels.contains(line.offset))
                text += m_labels.value(line.offset) + QLatin1String(":\r\n");
            text += line.toString();
        }
        return text;
    }

    QString listingUpToError() const
    {
        QString text;
        for (const Line &line : m_lines)
            text += line.toString();
        return text + QLatin1String("DECODING ERROR");
    }

private:
    struct Line
    {
        int offset = 0;
        QString mnemonic = {};
        QStringList operands = {};
        QString setupPairs = {};

        QString toString() const
        {
            QString text = mnemonic.isEmpty() ? QString() : QLatin1Char(' ') + mnemonic;
            if (!operands.isEmpty())
                text += QLatin1Char(' ') + operands.join(QLatin1String(", "));
            return text + setupPairs + QLatin1String("\r\n");
        }
    };

    bool hasWords(int count) const { return count <= (m_code.size() - m_offset) / WordSize; }

    quint16 takeWord()
    {
        m_offset += WordSize;
        return qFromLittleEndian<quint16>(m_code.constData() + m_offset - WordSize);
    }

    void addOperand(const QString &text) { m_lines.last().operands.append(text); }

    bool instruction()
    {
        m_lines.append(Line{m_offset});
        m_errorOffset = m_offset + WordSize;
        if (!hasWords(1))
            return false;

        const quint16 word = takeWord();
        const op_code &row = *OvPcodeScript::findopcode(word >> 8, true);
        const auto byte = qint8(word);
        m_lines.last().mnemonic = QLatin1String(row.mnemonic);

        if (row.labelKind != op_code::NoLabel)
            return labelOperand(row, byte);
        if (row.byteOperands > 0) {
            const QString name = row.code == LoadSetting || row.code == StoreSetting ? variableName(byte) : QString();
            addOperand(name.isEmpty() ? hexByte(byte) : name);
        }
        return row.code != BadOpcode && hasWords(row.wordOperands) && wordOperands(row, byte);
    }

    bool wordOperands(const op_code &row, qint8 byte)
    {
        if (row.code == Setup)
            return setupOperands(byte);
        if (row.code == LoadConstant) {
            addOperand(QString::number(qint16(takeWord()) * std::pow(10.0, byte), 'f', qMax(-byte, 0)));
            return true;
        }
        // A string is always the last operand, so the words before it have been counted.
        for (int i = 0; i < row.wordOperands; ++i)
            addOperand(i == row.stringOperand ? takeString() : hexWord(takeWord()));
        return true;
    }

    QString takeString()
    {
        QByteArray characters;
        bool terminated = false;
        while (!terminated && hasWords(1)) {
            const quint16 word = takeWord();
            characters.append(char(word >> 8)).append(char(word));
            terminated = characters.right(WordSize).contains('\0');
        }
        return QLatin1Char('"') + QString::fromLocal8Bit(characters.constData()) + QLatin1Char('"');
    }

    bool labelOperand(const op_code &row, qint8 displacement)
    {
        if (!hasWords(row.wordOperands))
            return false;
        const int target =
            row.labelKind == op_code::AbsoluteLabel ? WordSize * takeWord() : m_offset + WordSize * displacement;
        if (target < 0) {
            m_errorOffset = m_lines.last().offset;
            return false;
        }
        addOperand(target < m_code.size() ? labelOf(target, row.code == AbsoluteCall) : QStringLiteral("BAD-LABEL"));
        return true;
    }

    QString labelOf(int target, bool called)
    {
        QString &name = m_labels[target];
        if (name.isEmpty())
            name =
                called ? QStringLiteral("PROG-%1").arg(m_nextProgram++) : QStringLiteral("LABEL-%1").arg(m_nextLabel++);
        return name;
    }

    bool setupOperands(int base)
    {
        const quint16 mask = takeWord();
        QVector<int> ids;
        for (int bit = 0; bit < SetupRange; ++bit) {
            if (mask & (1 << bit))
                ids.append(base + bit);
        }
        if (!hasWords(ids.size()))
            return false;

        addOperand(hexWord(mask));
        QString &pairs = m_lines.last().setupPairs;
        for (int i = 0; i < ids.size(); ++i) {
            const QString id = QString::number(ids.at(i));
            const QString name = variableName(ids.at(i));
            pairs += i % 2 == 0 ? QLatin1String("\r\n     ") : QLatin1String(" ");
            pairs += QStringLiteral("%1:%2:%3")
                         .arg(id.rightJustified(ids.last() < 10 ? 1 : 2), name.isEmpty() ? id : name,
                              QString::number(qint16(takeWord())));
        }
        return true;
    }

    const QByteArray m_code;
    int m_offset = 0;
    int m_errorOffset = 0; ///< What is reported if the current instruction fails.
    QVector<Line> m_lines;
    QHash<int, QString> m_labels;
    int m_nextProgram = 0;
    int m_nextLabel = 1;
};

} // namespace

OvPcodeScript OvPcodeScript::disassemble(const QByteArray &code)
{
    Disassembler disassembler(code);
    if (disassembler.run())
        return OvPcodeScript(disassembler.listing());

    OvPcodeScript script(disassembler.listingUpToError());
    script.m_errorPosition = -qMax(1, disassembler.errorOffset()); // 0 would mean success.
    return script;
}

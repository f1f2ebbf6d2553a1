/*
 * Tests OvPcodeScript in both directions, from source text to bytecode and from bytecode to a
 * listing, and calls its token reader directly. A slot ending in _data fills the table that Qt
 * Test feeds, row by row, to the slot of the same name without the suffix. Bytes are written as
 * hex text, in which fromHex() skips the blanks. An error position of 0 means success, a positive
 * one is an offset into the source, and a negative one comes from disassembly.
 */
#include "core/device/script/ovpcodescript.h"
#include "tests/support/ovtestmain.h"

#include <QTest>

class PcodeScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assembles_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("code");
        // An instruction word holds the operand byte first and the opcode second, so operand 1Fh
        // with opcode 10h gives 1f10. The line break ends the comment, and the comma merely
        // separates.
        QTest::newRow("case and comments") << "ldshco 1Fh// one\n, Nop // last"
                                           << "1f10 0000";
        // The operand byte is a power of ten and the next word the mantissa, low byte first: 3.14
        // is 314 with exponent -2, hence fe and 3a01. 123456.7 is cut to 12345 with exponent 1.
        QTest::newRow("fractions") << "LDCONST 3.14 LDCONST 123456.7 LDCONST -.5"
                                   << "fe11 3a01 0111 3930 ff11 fbff";
        QTest::newRow("exponent and mantissa") << "LDCONST -3, 65535"
                                               << "fd11 ffff";
        // DIV, ADD and face begin with hex digits, yet must not be taken for a second operand of
        // LDCONST. The label face stands at word 8, hence 0800.
        QTest::newRow("mnemonics that begin like numbers") << "LDCONST 5 DIV LDCONST 5 ADD LDCONST 5 face: ACALL face"
                                                           << "0011 0500 0025 0011 0500 0022 0011 0500 0004 0800";
        // Characters are swapped within each word and a zero ends the string. AB needs an extra
        // word for the zero, while A// shares its last word with it.
        QTest::newRow("strings") << R"(PRINTSTR 3 "AB" PRINTSTR 0 "" PPIXTEXT 1 -2 "A//")"
                                 << "0361 4241 0000 0061 0000 0163 feff 2f41 002f";
        QTest::newRow("variables") << R"(LOADSET stopfrequency STORESET "StartFrequency" LOADSET 1E)"
                                   << "0214 0115 1e14";
        // The operand is the lowest id, 1. In the mask 0300, bit 0 stands for id 1 and bit 1 for
        // id 2, and the values follow in the order of the ids, not of the source.
        QTest::newRow("setup") << "SETUP StopFrequency: 10 1: 5 next: JUMP next"
                               << "0116 0300 0500 0a00 ff02";
        // JUMPZ counts from the word after it, so offset 1 at word 0 reaches word 2, where the
        // label 5 stands. AJUMP holds the absolute word, here 1.
        QTest::newRow("labels") << "JUMPZ 5 Back: NOP 5: AJUMP back"
                                << "010a 0000 0003 0100";
        QTest::newRow("farthest jump") << "JUMP x " + QString("NOP ").repeated(127) + "x:"
                                       << "7f02" + QString("0000").repeated(127);
        QString labels;
        for (int i = 0; i < 150; ++i)
            labels += QStringLiteral("l%1: JUMP l%1\n").arg(i);
        QTest::newRow("many labels") << labels << QString("ff02").repeated(150);
    }

    void assembles()
    {
        QFETCH(QString, source);
        QFETCH(QString, code);
        OvPcodeScript script(source);
        QCOMPARE(script.assemble().toHex(), QByteArray::fromHex(code.toLatin1()).toHex());
        QCOMPARE(script.errorPosition(), 0);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("source"); // "|" marks the error position.
        const auto row = [](const char *name, const QString &source) { QTest::newRow(name) << source; };
        row("first token", "?|");
        row("mnemonic", "NOP FOO| NOP");
        row("byte too large", "LDSHCO 300| NOP");
        // This is 2 to the power of 32, which would turn into a valid 0 if it were cut to 32 bits
        // before the range check.
        row("byte that wraps", "LDSHCO 4294967296|");
        row("fraction as byte", "LDSHCO 1.5|");
        row("operand missing", "LDSHCO| ADD");
        row("text ends", "PRINTSTR 1| ");
        row("open quote", "PRINTSTR 1| \"abc");
        row("overlong token", "PRINTSTR 1| \"" + QString(257, 'x') + '"');
        row("unknown variable", "LOADSET Nonsense|");
        row("undefined label", "JUMP nowhere| NOP");
        // The offset would be 128, one more than a signed byte holds. The error points at the
        // jump, not at the label that is too far away.
        row("jump too far", "JUMP x| " + QString("NOP ").repeated(128) + "x:");
        row("mantissa too large", "LDCONST 65536|");
        row("mantissa too small", "LDCONST -3.2769|");
        row("exponent too large", "LDCONST 200 1|");
        row("setup id repeated", "SETUP 1: 1 StartFrequency: 2|");
        row("setup ids apart", "SETUP 17: 1 1: 2|");
        row("NUL", "NOP |" + QString(QChar::Null) + "STOP");
    }

    void refuses()
    {
        QFETCH(QString, source);
        // Taken before remove() changes the source in place. With one mark per row, its index is
        // also the offset in the cleaned text.
        const int position = source.indexOf('|');
        OvPcodeScript script(source.remove('|'));
        QCOMPARE(script.assemble(), QByteArray());
        QCOMPARE(script.errorPosition(), position);
    }

    void lists_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("listing");
        QTest::addColumn<int>("error");
        QTest::newRow("constants") << "fe11 3a01 0111 3930"
                                   << " LDCONST 3.14\n LDCONST 123450\n"
                                   << 0;
        QTest::newRow("operands") << "0163 feff 2f41 002f 0214 7f15"
                                  << " PPIXTEXT 01h, FFFEh, \"A//\"\n LOADSET StopFrequency\n STORESET 7Fh\n"
                                  << 0;
        // The first JUMP, at word 2 with fd, goes to 2 + 1 - 3 = 0. The second, at word 3, would
        // land on word 9, past the end, so it has no label to name.
        QTest::newRow("labels") << "0004 0400 fd02 0502 0005"
                                << "LABEL-1:\n ACALL PROG-0\n JUMP LABEL-1\n JUMP BAD-LABEL\nPROG-0:\n RET\n"
                                << 0;
        QTest::newRow("setup") << "0116 0300 0500 f6ff"
                               << " SETUP 01h, 0003h\n     1:StartFrequency:5 2:StopFrequency:-10\n"
                               << 0;
        QTest::newRow("setup, two-digit ids") << "1416 0700 0100 0200 0300"
                                              << " SETUP 14h, 0007h\n     20:20:1 21:21:2\n     22:22:3\n"
                                              << 0;
        QTest::newRow("setup value missing") << "0116 0300 0500"
                                             << " SETUP 01h\nDECODING ERROR" << -2;
        QTest::newRow("half a label word") << "ff02 0003 00"
                                           << " JUMP LABEL-1\n AJUMP\nDECODING ERROR" << -4;
        QTest::newRow("odd length") << "0000 00"
                                    << " NOP\n\nDECODING ERROR" << -4;
        QTest::newRow("unknown code") << "0077"
                                      << " BAD OPCODE\nDECODING ERROR" << -2;
        // 80 is -128, and 0 + 1 - 128 lies before word 0.
        QTest::newRow("jump before the start") << "8002"
                                               << " JUMP\nDECODING ERROR" << -1;
    }

    void lists()
    {
        QFETCH(QString, code);
        QFETCH(QString, listing);
        const OvPcodeScript script = OvPcodeScript::disassemble(QByteArray::fromHex(code.toLatin1()));
        QCOMPARE(script.text(), listing.replace('\n', "\r\n"));
        QTEST(script.errorPosition(), "error");
    }

    void listsAnyInstructionCutAnywhere()
    {
        for (int code = 0; code < 256; ++code) {
            // The literals stay apart because the letters a to f would be read as more digits of
            // the \x01 escape. The opcode is added as a single char, so that 0 counts as a byte
            // too.
            const QByteArray whole = QByteArray("\x80") + char(code) + "\x03\x01" + "abcdef";
            for (int size = 1; size <= whole.size(); ++size) {
                const OvPcodeScript script = OvPcodeScript::disassemble(whole.left(size));
                QCOMPARE(script.text().endsWith("\r\nDECODING ERROR"), script.errorPosition() < 0);
                QVERIFY(size % 2 == 0 || script.errorPosition() < 0);
            }
        }
    }

    void readsTokens()
    {
        char token[OvPcodeScript::TokenBufferSize];
        int value = 0;
        // 5 is the offset just behind the h. The token loses that suffix, but the value is still
        // read as hex.
        QCOMPARE(OvPcodeScript::compreadtoken(" -10h x", OvPcodeScript::Numbers, token, &value), 5);
        QCOMPARE(QByteArray(token), QByteArray("-10"));
        QCOMPARE(value, -16);
        QCOMPARE(OvPcodeScript::compreadtoken("1.A", OvPcodeScript::Numbers, token, &value), -1);
        QCOMPARE(OvPcodeScript::compreadtoken("a:", OvPcodeScript::Identifiers, token, &value), -1);
        QCOMPARE(OvPcodeScript::compreadtoken(" // only", OvPcodeScript::Identifiers, token, &value), 0);
    }
};

OV_TEST_MAIN(PcodeScriptTest)
#include "tst_pcodescript.moc"

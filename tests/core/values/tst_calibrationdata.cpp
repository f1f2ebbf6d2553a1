/*
 * Checks OvCalibrationData, a labelled curve of gains over frequency, from lookup to XML and CSV
 * files. saveAll writes a file anew, readAll collects curves from labelled objects, nested or not,
 * and rewriteAll changes an existing file to match a list of curves. The rewriting tests write a
 * file, edit its curves, rewrite it and compare the bytes, so that spacing, quotes and foreign
 * attributes are seen to survive. A rewrite that would not read back as asked must fail and leave
 * the file as it was. The last tests expect a refusal for files that cost too much to parse or
 * nest too deeply.
 */
#include "core/values/calibration/ovcalibrationdata.h"
#include "core/values/ovxml.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"

#include <QBuffer>
#include <QDir>

namespace {

OvFrequency megahertz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

// Every curve made here is an antenna. CSV carries the type, while the XML form does not, and
// readAll gives its curves the type it is called with.
OvCalibrationData curveOf(const QString &label, const QMap<OvFrequency, double> &points)
{
    OvCalibrationData curve;
    curve.setLabel(label);
    curve.setType(OvCalibrationData::Antenna);
    curve.setLevel(points);
    return curve;
}

} // namespace

class CalibrationDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looksUpGains()
    {
        const auto curve = curveOf("A", {{megahertz(100), 1.0}, {megahertz(200), 3.0}});
        QCOMPARE(curve.valueAt(megahertz(125)), 1.5);
        QCOMPARE(curve.valueAt(megahertz(200)), 3.0);
        // Without interpolation the nearest point counts, and halfway, at 150 MHz, that is the
        // lower one. Outside the points the gain is 0, not that of the end point.
        QCOMPARE(curve.valueAt(megahertz(150), false), 1.0);
        QCOMPARE(curve.valueAt(megahertz(151), false), 3.0);
        QCOMPARE(curve.valueAt(megahertz(99)), 0.0);
        QCOMPARE(curve.valueAt(megahertz(201)), 0.0);
        QCOMPARE(OvCalibrationData().valueAt(megahertz(1)), 0.0);

        // The sum keeps the frequencies of the first curve. At 100 MHz it is 1 + 2, halfway
        // between the other curve's 0 and 4; at 200 MHz the other curve has ended and 3 stays 3.
        // The label %1 must pass through as text and not as a place to fill in.
        const auto sum = curve.add(curveOf("%1", {{megahertz(50), 0.0}, {megahertz(150), 4.0}}));
        QCOMPARE(sum.label(), "A (with %1)");
        QCOMPARE(sum.level().values(), (QList<double>{3.0, 3.0}));
        QCOMPARE(curve.valueAt(megahertz(100)), 1.0);
    }

    void xmlKeepsEveryPoint()
    {
        const OvTest::ScopedLocale german(QLocale::German);
        const QString path = QDir::home().filePath("curves.xml");
        QVERIFY(
            OvCalibrationData::saveAll(path, {curveOf("R&D", {{OvFrequency("16.7"), -1.25}, {megahertz(8.2), 2.0}})}));
        // Frequencies are written in whole hertz, so 16.7 Hz becomes 17, and gains with three
        // decimals and a point, even in a German locale.
        QCOMPARE(OvTest::readFile(path),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><calibration>\n<object label=\"R&amp;D\">"
                 "<level frequency=\"17\" gain=\"-1.250\"/><level frequency=\"8200000\" gain=\"2.000\"/>"
                 "</object>\n</calibration>\n");

        QList<OvCalibrationData> curves;
        QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Probe));
        QCOMPARE(curves.value(0).level().values(), (QList<double>{-1.25, 2.0}));
        QCOMPARE(curves.value(0).type(), OvCalibrationData::Probe);

        // Labels with what XML cannot carry, written anew and into a file that is there.
        const QString unsafe = QString::fromUtf16(u"a\u0001b") + QChar(0xDC00);
        // The control character U+0001 and the lone half of a surrogate pair each turn into
        // U+FFFD, so the file stays well-formed at the price of a changed label.
        const QString safe = QString::fromUtf16(u"a\uFFFDb\uFFFD");
        QVERIFY(OvCalibrationData::saveAll(path, {curveOf(unsafe, {{megahertz(1), 1.0}})}));
        QVERIFY(OvCalibrationData::rewriteAll(path, {curveOf(unsafe, {}), curveOf(unsafe + "2", {})},
                                              OvCalibrationData::Antenna));
        QVERIFY(OvTest::isWellFormed(OvTest::readFile(path)));
        curves.clear();
        QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Probe));
        QCOMPARE(curves.value(0).label(), safe);
        QCOMPARE(curves.value(1).label(), safe + "2");
    }

    void readsOtherXmlForms()
    {
        const QString path = OvTest::writeFile(QDir::home().filePath("other.xml"), R"(<a><b><object label="x">
            <level frequency="8.2e+06" value="3"/><level frequency="2" gain="-100"/><level frequency="3"/>
            </object></b><object><level frequency="1" gain="1"/></object></a>)");
        QList<OvCalibrationData> curves;
        QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable));
        // The attribute value holds the gain with its sign turned, so 3 reads as -3.0. A gain of
        // -100 and a level without a gain make no point, and an object without a label makes no
        // curve.
        QCOMPARE(curves.size(), 1);
        QCOMPARE(curves[0].level(), (QMap<OvFrequency, double>{{megahertz(8.2), -3.0}}));

        // First comes a file that ends before its root is closed, then one with the object nested
        // by MaxXmlDepth. Both fail and leave the list as it was.
        OvTest::writeFile(path, R"(<a><object label="y"/>)");
        QVERIFY(!OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable));
        OvTest::writeFile(
            path, OvTest::nestedIn(R"(<object label="y"><level frequency="1" gain="1"/></object>)", Ov::MaxXmlDepth));
        QVERIFY(!OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable));
        QCOMPARE(curves.size(), 1);
    }

    void rewriteKeepsWhatIsNotRead()
    {
        // Only two levels of A become points: 1 MHz with 1.0 and 4 MHz with -2.0. The others, like
        // the object without a label, have to pass through the rewrite untouched. B counts as a
        // curve although it sits in a group.
        const QString path = OvTest::writeFile(QDir::home().filePath("made by hand.xml"), R"(<?xml version="1.0"?>
<!-- by hand -->
<calibration vendor="lab">
  <meta owner="me">notes &amp; more</meta>
  <object label="A" serial="7">
    <level frequency="1000000" gain="1" note="checked"/>
    <level frequency="2000000" gain="-100"/>
    <level frequency="3000000"/>
    <level frequency="4000000" value="2"/>
    <level frequency="6000000" gain="nan"/>
  </object>
  <object><level frequency="1" gain="1"/></object>
  <group><object label="B"><level frequency="1" gain="1"/></object></group>
  <object label="Gone"><level frequency="1" gain="1"/></object>
</calibration>
)");
        QList<OvCalibrationData> curves;
        QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Antenna));
        QCOMPARE(curves.size(), 3);
        curves[0].addLevel(megahertz(1), 5.0);
        curves[0].removeLevel(megahertz(4));
        curves[0].addLevel(megahertz(5), 6.0);
        curves.removeLast();
        curves.append(curveOf("New", {{megahertz(1), 3.0}}));

        QVERIFY(OvCalibrationData::rewriteAll(path, curves, OvCalibrationData::Antenna));
        // The changed gain keeps its note. The new 5 MHz point follows 1 MHz, the nearest point
        // below it that is left; the elements for 2, 3 and 6 MHz hold no point and play no part in
        // the order. 4 MHz disappears with its line, and New takes a line of its own after the
        // last object.
        QCOMPARE(OvTest::readFile(path), R"(<?xml version="1.0"?>
<!-- by hand -->
<calibration vendor="lab">
  <meta owner="me">notes &amp; more</meta>
  <object label="A" serial="7">
    <level frequency="1000000" gain="5.000" note="checked"/>
    <level frequency="5000000" gain="6.000"/>
    <level frequency="2000000" gain="-100"/>
    <level frequency="3000000"/>
    <level frequency="6000000" gain="nan"/>
  </object>
  <object><level frequency="1" gain="1"/></object>
  <group><object label="B"><level frequency="1" gain="1"/></object></group>
  <object label="New"><level frequency="1000000" gain="3.000"/></object>
</calibration>
)");
        QList<OvCalibrationData> read;
        QVERIFY(OvCalibrationData::readAll(path, read, OvCalibrationData::Antenna));
        QCOMPARE(read.size(), curves.size());
        for (int i = 0; i < curves.size(); ++i) {
            QCOMPARE(read[i].label(), curves[i].label());
            QCOMPARE(read[i].level(), curves[i].level());
        }
    }

    void renamesAndEditsOnlyWhatChanged_data()
    {
        // labelText is newLabel as it has to stand in the file, in the file's encoding and between
        // single quotes. Quotes, ampersands and angle brackets become entities, and a letter that
        // Latin-1 lacks becomes a character reference. head is what comes before the declaration,
        // a byte order mark or nothing.
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("newLabel");
        QTest::addColumn<QByteArray>("labelText");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << QString::fromUtf16(u"Sonde \u03a9 'B' & <1>")
                               << QByteArray("Sonde \xce\xa9 &apos;B&apos; &amp; &lt;1&gt;") << QByteArray()
                               << QByteArray("\n");
        QTest::newRow("Latin-1") << QByteArray("ISO-8859-1") << QString::fromUtf16(u"M\u00fcnchen \u03a9")
                                 << QByteArray("M\xfcnchen &#x3a9;") << QByteArray() << QByteArray("\n");
        QTest::newRow("beyond U+FFFF") << QByteArray("UTF-8") << QString::fromUtf16(u"Antenne \U0001f4e1")
                                       << QByteArray("Antenne \xf0\x9f\x93\xa1") << QByteArray() << QByteArray("\n");
        QTest::newRow("byte order mark, CR LF")
            << QByteArray("UTF-8") << QString::fromUtf16(u"\u00e9") << QByteArray("\xc3\xa9")
            << QByteArray("\xef\xbb\xbf") << QByteArray("\r\n");
    }

    void renamesAndEditsOnlyWhatChanged()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QString, newLabel);
        QFETCH(QByteArray, labelText);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, lineEnd);
        // The spelling differs on purpose from what saveAll writes: single quotes, spaces around
        // the equals sign, a gain with four decimals, an empty element with an end tag. An object
        // written anew instead of edited would lose all this.
        QByteArray file = "<?xml version='1.0' encoding='" + encoding + R"('?>
<calibration>
  <object extra='1' label='A' note="by hand" >
    <level frequency = '1000000' gain='1.2345' comment='first'/>
    <level frequency='2000000'/>
    <level frequency='3000000' gain='-150'/>
    <remark>checked</remark>
    <level frequency='4000000.4' gain='2' ></level>
  </object>
  <group><object label='B' foo="bar"><level frequency='1000000.4' value='0.5' /></object></group>
</calibration>
)";
        file = head + file.replace("\n", lineEnd);
        const QString path = OvTest::writeFile(QDir::home().filePath("hand.xml"), file);
        QList<OvCalibrationData> curves;
        QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable));
        QCOMPARE(curves.size(), 2);

        curves[0].setLabel(newLabel);
        // The map leads from the new label to the old one, so the object is edited in place.
        // Without it the object with the old label would be removed and a new one added.
        QVERIFY(OvCalibrationData::rewriteAll(path, curves, OvCalibrationData::Cable, {{newLabel, "A"}}));
        // QByteArray(file) makes a copy, because replace changes the array it is called on and
        // file is needed again below. Nothing but the label may differ; not even the gain of
        // 1.2345 is rounded.
        QCOMPARE(OvTest::readFile(path), QByteArray(file).replace("label='A'", "label='" + labelText + "'"));

        // This is the very frequency in the file, so the point is changed and not added. Its value
        // attribute, which has the opposite sign, gives way to gain, and the space before the
        // slash stays. The 2 MHz point follows on the same line, as the object has no line breaks
        // inside.
        curves[1].addLevel(OvFrequency("1000000.4"), 7.0);
        curves[1].addLevel(OvFrequency("2 MHz"), 1.0);
        QVERIFY(OvCalibrationData::rewriteAll(path, curves, OvCalibrationData::Cable));
        QCOMPARE(OvTest::readFile(path),
                 QByteArray(file)
                     .replace("label='A'", "label='" + labelText + "'")
                     .replace("value='0.5' />", "gain=\"7.000\" /><level frequency=\"2000000\" gain=\"1.000\"/>"));

        QList<OvCalibrationData> read;
        QVERIFY(OvCalibrationData::readAll(path, read, OvCalibrationData::Cable));
        QCOMPARE(read.value(0).label(), newLabel);
        QCOMPARE(read.value(0).level(), curves[0].level());
        QCOMPARE(read.value(1).level(), curves[1].level());
    }

    void findsObjectsAsReadAllDoes_data()
    {
        // By the rules of XML a plain tab or line break in an attribute turns into a space, but
        // readAll keeps it. rewriteAll must know each object by the label readAll gives, or it
        // would not find the object again.
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("labelText");
        QTest::addColumn<QString>("label");
        QTest::newRow("line break") << QByteArray("UTF-8") << QByteArray("Log-per\nA1") << QString("Log-per\nA1");
        QTest::newRow("tab, CR LF") << QByteArray("UTF-8") << QByteArray("a\tb\r\nc") << QString("a\tb\r\nc");
        QTest::newRow("references") << QByteArray("UTF-8") << QByteArray("R&amp;D&#10;&#9;&lt;1&gt; &#xe9;")
                                    << QString::fromUtf16(u"R&D\n\t<1> \u00e9");
        // Qt's DOM keeps only the low 16 bits of a reference beyond U+FFFF.
        QTest::newRow("reference beyond U+FFFF")
            << QByteArray("ISO-8859-1") << QByteArray("Antenne &#x1f4e1;") << QString::fromUtf16(u"Antenne \uf4e1");
        QTest::newRow("beyond U+FFFF") << QByteArray("UTF-8") << QByteArray("Antenne \xf0\x9f\x93\xa1")
                                       << QString::fromUtf16(u"Antenne \U0001f4e1");
    }

    void findsObjectsAsReadAllDoes()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, labelText);
        QFETCH(QString, label);
        // Only the second object is edited later. If the label of the first were not recognized,
        // that object would be taken out and written anew, without its comment, serial number and
        // note.
        const QByteArray file = "<?xml version=\"1.0\" encoding=\"" + encoding
                                + "\"?>\n<calibration>\n  <object label=\"" + labelText
                                + "\" serial=\"4711\">\n    <!-- measured by hand -->\n"
                                  "    <level frequency=\"1000000\" gain=\"1.5\" note=\"x\"/>\n  </object>\n"
                                  "  <object label=\"cable\">\n    <level frequency=\"1000000\" gain=\"-0.500\"/>\n"
                                  "  </object>\n</calibration>\n";
        const QString path = OvTest::writeFile(QDir::home().filePath("labels.xml"), file);
        QList<OvCalibrationData> curves;
        QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable));
        QCOMPARE(curves.size(), 2);
        QCOMPARE(curves[0].label(), label);

        curves[1].addLevel(megahertz(2), -1.0);
        QVERIFY(OvCalibrationData::rewriteAll(path, curves, OvCalibrationData::Cable));
        QCOMPARE(OvTest::readFile(path),
                 QByteArray(file).replace("gain=\"-0.500\"/>",
                                          "gain=\"-0.500\"/>\n    <level frequency=\"2000000\" gain=\"-1.000\"/>"));
        QList<OvCalibrationData> read;
        QVERIFY(OvCalibrationData::readAll(path, read, OvCalibrationData::Cable));
        QCOMPARE(read.value(0).label(), label);
        QCOMPARE(read.value(1).level(), curves[1].level());
    }

    void refusesLabelsTheEncodingCannotCarry()
    {
        const QByteArray file = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<calibration><object label="cable"><level frequency="1000000" gain="1.000"/></object></calibration>
)";
        const QString path = OvTest::writeFile(QDir::home().filePath("latin.xml"), file);
        QList<OvCalibrationData> curves;
        QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable));
        // Latin-1 lacks U+1F4E1, and a reference to it would read back as U+F4E1, so this label
        // cannot be stored in the file. rewriteAll must refuse it for a renamed object, where the
        // reason names the label, and below for an added one.
        const QString antenna = QString::fromUtf16(u"Antenne \U0001f4e1");

        auto renamed = curves;
        renamed[0].setLabel(antenna);
        QString reason;
        QVERIFY(!OvCalibrationData::rewriteAll(path, renamed, OvCalibrationData::Cable, {{antenna, "cable"}}, &reason));
        QVERIFY2(reason.contains(antenna), qPrintable(reason));
        QCOMPARE(OvTest::readFile(path), file);

        QVERIFY(!OvCalibrationData::rewriteAll(path, curves + QList<OvCalibrationData>{curveOf(antenna, {})},
                                               OvCalibrationData::Cable));
        QCOMPARE(OvTest::readFile(path), file);
    }

    void rewritesOwnFilesLikeSaveAll_data()
    {
        const auto a = curveOf("A", {{megahertz(1), 1.0}, {megahertz(2), 2.0}});
        const auto b = curveOf("B", {{megahertz(3), 3.0}});
        auto edited = a;
        edited.addLevel(megahertz(1.5), -4.0);
        auto renamed = b;
        renamed.setLabel("C");
        QTest::addColumn<QList<OvCalibrationData>>("before");
        QTest::addColumn<QList<OvCalibrationData>>("after");
        // In each row, rewriting the file from before to after must give the same bytes as saveAll
        // gives for after alone.
        QTest::newRow("edited") << QList<OvCalibrationData>{a, b} << QList<OvCalibrationData>{edited, b};
        QTest::newRow("added") << QList<OvCalibrationData>{a} << QList<OvCalibrationData>{a, b};
        QTest::newRow("removed") << QList<OvCalibrationData>{a, b} << QList<OvCalibrationData>{b};
        // No map of new labels is passed, so B turning into C is a removal and an addition at the
        // end. That is why after lists the renamed curve last.
        QTest::newRow("renamed") << QList<OvCalibrationData>{b, a} << QList<OvCalibrationData>{a, renamed};
        // Both objects have the same label. The one whose points are unchanged must stay as it is,
        // and the other must get the new point.
        QTest::newRow("twice the label") << QList<OvCalibrationData>{a, a} << QList<OvCalibrationData>{a, edited};
        QTest::newRow("emptied") << QList<OvCalibrationData>{a} << QList<OvCalibrationData>{curveOf("A", {})};
    }

    void rewritesOwnFilesLikeSaveAll()
    {
        QFETCH(QList<OvCalibrationData>, before);
        QFETCH(QList<OvCalibrationData>, after);
        const QString path = QDir::home().filePath("own.xml");
        const QString expected = QDir::home().filePath("expected.xml");
        QVERIFY(OvCalibrationData::saveAll(path, before));
        QVERIFY(OvCalibrationData::rewriteAll(path, after, OvCalibrationData::Antenna));
        QVERIFY(OvCalibrationData::saveAll(expected, after));
        QCOMPARE(OvTest::readFile(path), OvTest::readFile(expected));
    }

    void givesEmptyObjectsPoints()
    {
        const QString path = QDir::home().filePath("empty.xml");
        const auto y = curveOf("Y", {{megahertz(1), 1.0}});
        QVERIFY(OvCalibrationData::saveAll(path, {curveOf("X", {}), y}));
        const QByteArray before = OvTest::readFile(path);
        // X stands in the file as an empty element, which has to be opened into a start tag and an
        // end tag to take the points. Y must not change.
        const auto x = curveOf("X", {{OvFrequency(5, OvFrequency::Hz), 2.0}, {OvFrequency(6, OvFrequency::Hz), -3.0}});
        QVERIFY(OvCalibrationData::rewriteAll(path, {x, y}, OvCalibrationData::Antenna));
        QCOMPARE(OvTest::readFile(path),
                 QByteArray(before).replace("<object label=\"X\"/>",
                                            "<object label=\"X\"><level frequency=\"5\" gain=\"2.000\"/>"
                                            "<level frequency=\"6\" gain=\"-3.000\"/></object>"));
    }

    void pairsNamesakesByTheirPoints_data()
    {
        // Each entry of gains makes one curve labelled A, where 0 stands for a curve without
        // points. from and to describe the one change expected in the file.
        QTest::addColumn<QList<double>>("gains");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // The objects in the file have no point, a gain of 2 and a gain of 3. With 2 and 3 asked
        // for, pairing by position would edit the first two objects and drop the third; pairing by
        // points drops the first and leaves the others alone.
        QTest::newRow("first removed") << QList<double>{2, 3} << QByteArray("\n  <object label=\"A\" which=\"first\"/>")
                                       << QByteArray();
        QTest::newRow("second removed") << QList<double>{0, 3}
                                        << QByteArray("\n  <object label=\"A\" which=\"second\">"
                                                      "<level frequency=\"1\" gain=\"2\"/></object>")
                                        << QByteArray();
        // Two curves now have the point of the second object. One is paired with that object, and
        // the other goes to the first, which is left over and gets the point.
        QTest::newRow("first made like the second")
            << QList<double>{2, 2, 3} << QByteArray("\"first\"/>")
            << QByteArray("\"first\"><level frequency=\"1\" gain=\"2.000\"/></object>");
        QTest::newRow("one added") << QList<double>{0, 2, 3, 4} << QByteArray("</object>\n</calibration>")
                                   << QByteArray("</object>\n  <object label=\"A\"><level frequency=\"1\" "
                                                 "gain=\"4.000\"/></object>\n</calibration>");
    }

    void pairsNamesakesByTheirPoints()
    {
        QFETCH(QList<double>, gains);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const QByteArray file = R"(<calibration>
  <object label="A" which="first"/>
  <object label="A" which="second"><level frequency="1" gain="2"/></object>
  <object label="A" which="third"><level frequency="1" gain="3"/></object>
</calibration>)";
        const QString path = OvTest::writeFile(QDir::home().filePath("namesakes.xml"), file);
        QList<OvCalibrationData> curves;
        for (const double gain : gains)
            curves.append(curveOf("A", gain == 0 ? QMap<OvFrequency, double>()
                                                 : QMap<OvFrequency, double>{{OvFrequency(1, OvFrequency::Hz), gain}}));
        QVERIFY(OvCalibrationData::rewriteAll(path, curves, OvCalibrationData::Antenna));
        QCOMPARE(OvTest::readFile(path), QByteArray(file).replace(from, to));
    }

    void keepsObjectsInsideOneThatLeaves_data()
    {
        QTest::addColumn<bool>("innerChanges");
        QTest::addColumn<QByteArray>("inner");
        QTest::newRow("inner kept") << false << QByteArray(R"(gain="1" note="n")");
        QTest::newRow("inner changed") << true << QByteArray(R"(gain="4.000" note="n")");
    }

    void keepsObjectsInsideOneThatLeaves()
    {
        QFETCH(bool, innerChanges);
        QFETCH(QByteArray, inner);
        const QString path = OvTest::writeFile(QDir::home().filePath("nested.xml"), R"(<calibration>
  <object label="Outer">
    <level frequency="1" gain="1"/>
    <group><object label="Inner" serial="9"><level frequency="2" gain="1" note="n"/></object></group>
    <object label="Second"/>
  </object>
  <object label="Last"/>
</calibration>
)");
        QList<OvCalibrationData> curves;
        QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Antenna));
        QCOMPARE(curves.size(), 4);
        // Only Outer leaves the list. The objects inside it are curves of their own and must take
        // its place, while its own level and the group around Inner go with it.
        curves.removeFirst();
        if (innerChanges)
            curves[0].addLevel(OvFrequency(2, OvFrequency::Hz), 4.0);
        QVERIFY(OvCalibrationData::rewriteAll(path, curves, OvCalibrationData::Antenna));
        QCOMPARE(OvTest::readFile(path), R"(<calibration>
  <object label="Inner" serial="9"><level frequency="2" )"
                                             + inner + R"(/></object>
    <object label="Second"/>
  <object label="Last"/>
</calibration>
)");

        // Nothing can stand beside an object that is the whole file, so its objects cannot stay without it.
        const QByteArray single = R"(<object label="Outer"><object label="Inner" serial="9"/></object>)";
        OvTest::writeFile(path, single);
        QString reason;
        QVERIFY(!OvCalibrationData::rewriteAll(path, {curveOf("Inner", {})}, OvCalibrationData::Antenna, {}, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(OvTest::readFile(path), single);
    }

    void refusesWhatWouldNotReadBack_data()
    {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<double>("gain");
        QTest::addColumn<QString>("second");
        QTest::addColumn<double>("reads");
        // NaN in the column reads means that rewriteAll must refuse the curve; another number is
        // the gain expected when the file is read again.
        const double refused = qQNaN();
        QTest::newRow("rounded gain") << "2000000" << 1.23456 << QString() << 1.235;
        // readAll makes no point of a gain this low, so the point would be written and then be
        // missing.
        QTest::newRow("gain of no point") << "2000000" << -150.0 << QString() << refused;
        QTest::newRow("gain not a number") << "2000000" << qQNaN() << QString() << refused;
        // Both frequencies would be written as 2000000, and one of the two points would be lost.
        QTest::newRow("two points in one hertz") << "2000000.4" << 1.0 << "2000000.3" << refused;
        // 1000000.4 Hz would be written as 1000000, where the curve already has its point at 1
        // MHz.
        QTest::newRow("a point on one that is there") << "1000000.4" << 1.0 << QString() << refused;
    }

    void refusesWhatWouldNotReadBack()
    {
        QFETCH(QString, frequency);
        QFETCH(double, gain);
        QFETCH(QString, second);
        QFETCH(double, reads);
        const QByteArray file = R"(<calibration><object label="A"><level frequency="1000000" gain="1"/></object>
</calibration>)";
        const QString existing = OvTest::writeFile(QDir::home().filePath("existing.xml"), file);
        const QString fresh = QDir::home().filePath("fresh.xml");
        // The row that is accepted leaves this file behind, while the refusing rows have to show
        // that none is created.
        QFile::remove(fresh);
        auto curve = curveOf("A", {{megahertz(1), 1.0}, {OvFrequency(frequency), gain}});
        if (!second.isEmpty())
            curve.addLevel(OvFrequency(second), gain);

        for (const QString &path : {existing, fresh}) {
            QString reason;
            QCOMPARE(OvCalibrationData::rewriteAll(path, {curve}, OvCalibrationData::Antenna, {}, &reason),
                     !qIsNaN(reads));
            if (qIsNaN(reads)) {
                QVERIFY2(reason.contains("'A'"), qPrintable(reason));
                // A refused rewrite leaves the old file alone and makes no new one, for which the
                // empty array stands.
                QCOMPARE(OvTest::readFile(path), path == existing ? file : QByteArray());
            } else {
                QList<OvCalibrationData> read;
                QVERIFY(OvCalibrationData::readAll(path, read, OvCalibrationData::Antenna));
                QCOMPARE(read.value(0).valueAt(OvFrequency(frequency)), reads);
            }
        }
    }

    void editsFilesWhoseHeadIsNoDeclaration_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("labelText");
        // This head and the next begin like an XML declaration and name an encoding, but they are
        // other processing instructions. The label is then expected in pure ASCII, with references
        // for its two special letters, which read the same in any encoding that extends ASCII.
        QTest::newRow("MS874") << QByteArray(R"(<?xmlutf7 version="1.0" encoding="MS874"?>)")
                               << QByteArray("A &#xe9;&#x3a9;");
        QTest::newRow("Latin-1") << QByteArray(R"(<?xml-stylesheet href="a.xsl" encoding="ISO-8859-1"?>)")
                                 << QByteArray("A &#xe9;&#x3a9;");
        QTest::newRow("declaration") << QByteArray(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)")
                                     << QByteArray("A \xe9&#x3a9;");
        // No encoding is named, so UTF-8 applies and both letters stand as they are. The list also
        // mentions object and label without being an element.
        QTest::newRow("attribute list") << QByteArray("<!DOCTYPE calibration [<!ATTLIST object label CDATA #IMPLIED>]>")
                                        << QByteArray("A \xc3\xa9\xce\xa9");
    }

    void editsFilesWhoseHeadIsNoDeclaration()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, labelText);
        const QByteArray file = head
                                + "<calibration>notes <object label=\"A\"><level frequency=\"1\" gain=\"1\"/>"
                                  "</object></calibration>";
        const QString path = OvTest::writeFile(QDir::home().filePath("head.xml"), file);
        QList<OvCalibrationData> curves;
        QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Antenna));
        const QString label = QString::fromUtf16(u"A \u00e9\u03a9");
        curves[0].setLabel(label);
        QVERIFY(OvCalibrationData::rewriteAll(path, curves, OvCalibrationData::Antenna, {{label, "A"}}));
        QCOMPARE(OvTest::readFile(path), QByteArray(file).replace("label=\"A\"", "label=\"" + labelText + "\""));
        QList<OvCalibrationData> read;
        QVERIFY(OvCalibrationData::readAll(path, read, OvCalibrationData::Antenna));
        QCOMPARE(read.value(0).label(), label);
    }

    void csvRoundTrip()
    {
        // The label holds a semicolon, a common separator in CSV, and is 302 characters long. 8001
        // Hz is 0.008001 in MHz and needs all six decimals, and 1200.25 is large enough for a
        // thousands separator.
        const auto curve = curveOf(QString(300, 'x') + ";1",
                                   {{OvFrequency(8001, OvFrequency::Hz), -1.5}, {megahertz(2450.5), 1200.25}});
        // Swedish has a minus sign of its own, Arabic its own digits.
        for (const auto language : {QLocale::English, QLocale::German, QLocale::Swedish, QLocale::Arabic}) {
            const OvTest::ScopedLocale scope(language);
            for (const auto unit : {OvFrequency::NoUnit, OvFrequency::Hz, OvFrequency::MHz}) {
                QBuffer buffer;
                // The result is the number of points written. fromCsv then gets the same buffer
                // and has to find the unit, label and type in the text, as it is told none of
                // them.
                QCOMPARE(curve.exportAsCsv(&buffer, unit), 2);
                const auto read = OvCalibrationData::fromCsv(&buffer);
                QCOMPARE(read.level(), curve.level());
                QCOMPARE(read.label(), curve.label());
                QCOMPARE(read.type(), curve.type());
            }
        }
    }

    void readsCsvWithoutHeader()
    {
        // The units stand in the cells themselves. The blank line and the junk line are passed
        // over, but 2 GHz with an unreadable gain still makes a point, with 0.0.
        QByteArray text = "1.5 MHz,2.5 dB\r\n\njunk\n2 GHz,x";
        QBuffer buffer(&text);
        const auto curve =
            OvCalibrationData::fromCsv(&buffer, OvFrequency::NoUnit, "given", OvCalibrationData::Cable, ',');
        QCOMPARE(curve.level(), (QMap<OvFrequency, double>{{megahertz(1.5), 2.5}, {megahertz(2000), 0.0}}));
        QCOMPARE(curve.label(), "given");
    }

    void reportsFailedWrites()
    {
        const auto curve = curveOf("A", {{megahertz(1), 1.0}});
        // A Linux device that opens normally and then fails every write for lack of space. QFile
        // buffers small writes, so the error may show only when the buffer is flushed, and the
        // return values must still report it.
        QFile full("/dev/full");
        QCOMPARE(OvCalibrationData().exportAsCsv(&full), OvCalibrationData::CsvEmptyCurve);
        QCOMPARE(curve.exportAsCsv(&full), OvCalibrationData::CsvWriteFailed);
        // exportAsCsv was handed a closed file and opened it itself, while serialize gets an open
        // one. Opening it here works only because the export has closed it again.
        QVERIFY(full.open(QIODevice::WriteOnly));
        QVERIFY(!curve.serialize(&full));
        QVERIFY(!OvCalibrationData::saveAll(QDir::home().filePath("no/such/folder.xml"), {curve}));
    }

    void refusesFilesThatBuildTooMuch()
    {
        // The parent only starts the child and judges the outcome. The memory limit below holds
        // for a whole process, and a hang or crash must not take the other tests with it.
        if (!OvTest::isChild()) {
            QVERIFY(OvTest::passesInChild("refusesFilesThatBuildTooMuch", OvTest::HostileFilesTimeoutMs));
            return;
        }
        OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
        const QString path = QDir::home().filePath("built.xml");
        // The list starts with one curve, so the check at the end shows that failed reads neither
        // add to it nor clear it.
        QList<OvCalibrationData> curves{OvCalibrationData()};
        for (const auto &[name, xml] : OvTest::filesThatBuildTooMuch("calibration")) {
            OvTest::writeFile(path, xml);
            QVERIFY2(!OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable), name);
            // Rewriting reads the file first, with the stream reader too.
            QString message;
            QVERIFY2(!OvCalibrationData::rewriteAll(path, {curveOf("y", {})}, OvCalibrationData::Cable, {}, &message),
                     name);
            // The reason has to contain what findXmlExcess says about the same bytes, which shows
            // that the file was refused for that excess and not for some other fault.
            QVERIFY2(message.contains(Ov::findXmlExcess(xml)->message()), name);
            QVERIFY2(OvTest::readFile(path) == xml, name);
        }
        for (const auto &[name, xml] : OvTest::filesThatCostAStreamReader("calibration")) {
            OvTest::writeFile(path, xml);
            QVERIFY2(!OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable), name);
            QVERIFY2(!OvCalibrationData::rewriteAll(path, {curveOf("y", {})}, OvCalibrationData::Cable, {}), name);
            QVERIFY2(OvTest::readFile(path) == xml, name);
        }
        QCOMPARE(curves.size(), 1);
    }

    void refusesDeepFilesBehindFaults()
    {
        if (!OvTest::isChild()) {
            QVERIFY(OvTest::passesInChild("refusesDeepFilesBehindFaults"));
            return;
        }
        const QString path = QDir::home().filePath("deep.xml");
        // The DOM does not stop at these faults, so the nesting behind them is still reached, and
        // a depth check that gave up at the fault would miss it. 101 levels and 100000 must be
        // refused alike.
        for (const auto &[name, head] : OvTest::faultsTheDomReadsPast()) {
            for (const int depth : {101, 100'000}) {
                OvTest::writeFile(path, OvTest::deepBehind(head, depth));
                QList<OvCalibrationData> curves;
                QVERIFY2(!OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable), name);
            }
        }
    }
};

OV_TEST_MAIN(CalibrationDataTest)
#include "tst_calibrationdata.moc"

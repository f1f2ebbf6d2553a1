/*
 * Checks the tree of frequency ranges and channels: who owns its nodes, how they are sorted,
 * stacked and compared, and how they are read from XML, profiles and lists. Most tests build a
 * tree with add() or read(), change it, and compare the line that outline() makes of it. A root is
 * a mere holder, so the outline begins with its children. Channel definitions can stay unexpanded
 * in a range and be turned into child nodes later, which several tests rely on. Input that could
 * exhaust stack or memory runs in a child process.
 */
#include "core/sweep/profiles/ovprofile.h"
#include "core/values/ovxml.h"
#include "data/channels/ovchannelinfo.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"

#include <QBuffer>
#include <QDomDocument>

#include <memory>

namespace {

/// The tree below \a node on one line: "label begin-end{children}", in megahertz.
QString outline(const OvChannelInfo &node)
{
    QStringList texts;
    for (int row = 0; row < node.childCount(); ++row) {
        const OvChannelInfo &child = *node.child(row);
        texts.append(QStringLiteral("%1 %2-%3")
                         .arg(child.label())
                         .arg(child.beginFrequency().floatValue(OvFrequency::MHz))
                         .arg(child.endFrequency().floatValue(OvFrequency::MHz)));
        if (child.childCount() > 0)
            texts.last() += '{' + outline(child) + '}';
    }
    return texts.join(", ");
}

/// A root that holds what \a xml describes.
std::unique_ptr<OvChannelInfo> read(const QString &xml, bool expand = false)
{
    // Without \a expand the channel definitions stay in their range as definitions, and a test can
    // expand them itself later.
    QDomDocument document;
    document.setContent(xml);
    QDomElement element = document.documentElement();
    auto root = std::make_unique<OvChannelInfo>();
    OvChannelInfo::processXmlElement(&element, root.get(), true, expand, expand);
    return root;
}

OvChannelInfo *add(OvChannelInfo &parent, const QString &label, int begin, int end,
                   OvChannelInfo::RangeType type = OvChannelInfo::Generic)
{
    // Naming the parent in the constructor does not give the node a row, appendChild() does. From
    // then on the parent owns the node, and the pointer returned is for use alone.
    auto *node = new OvChannelInfo(&parent, type, {begin, OvFrequency::MHz}, {end, OvFrequency::MHz}, label);
    parent.appendChild(node);
    return node;
}

/// Whether every node below \a node knows its own row.
bool knowsItsRows(const OvChannelInfo &node)
{
    for (int row = 0; row < node.childCount(); ++row) {
        if (node.child(row)->row() != row || !knowsItsRows(*node.child(row)))
            return false;
    }
    return true;
}

/// Empties \a document from its deepest node up, since Qt frees the nodes of a tree by recursion.
void takeApart(QDomDocument &document)
{
    QDomNode node = document;
    while (!node.isNull()) {
        // Goes down to a leaf, removes it and carries on from its parent, so no node is freed
        // while it still has children. The parent has to be fetched first, as a removed node no
        // longer has one. The document has no parent, which ends the loop.
        while (node.hasChildNodes())
            node = node.lastChild();
        QDomNode parent = node.parentNode();
        if (!parent.isNull())
            parent.removeChild(node);
        node = parent;
    }
}

/// The root of \a document: \a depth ranges, each inside the one before.
QDomElement nestedRanges(QDomDocument &document, int depth)
{
    QDomElement root = document.appendChild(document.createElement("range")).toElement();
    for (QDomElement parent = root; depth > 1; --depth)
        parent = parent.appendChild(document.createElement("range")).toElement();
    return root;
}

QByteArray efisLine(const char *paired, const char *range, const char *uplink = "", const char *from = "2000-01-01",
                    const char *until = "2999-01-01")
{
    // The line end is the tenth field, so a semicolon stands before it. The usual dates span a
    // long time, which keeps a line valid unless a test passes others.
    return QByteArrayList{paired, range, uplink, "", "\"Tö\"", from, until, "", "", "\r\n"}.join(';');
}

} // namespace

class ChannelInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownsItsChildren();
    void convertsColumnValues();
    void qualifiesNames();
    void expandsDefinitionsAgain();
    void stacksOverlappingChildren();
    void sortsAllLevels();
    void keepsRowsThroughEdits();
    void boundsGeneratedChannels();
    void refusesRangesNestedTooDeeply();
    void refusesFilesThatBuildTooMuch();
    void comparesTrees();
    void readsXml_data();
    void readsXml();
    void survivesXmlRoundTrip();
    void mirrorsTheChannelDataOfAProfile();
    void importsChannelLists_data();
    void importsChannelLists();
};

void ChannelInfoTest::ownsItsChildren()
{
    OvChannelInfo root;
    OvChannelInfo *first = add(root, "a", 1, 2);
    add(*first, "inner", 1, 2);
    OvChannelInfo *second = add(root, "b", 2, 3);
    // Appending a node that is already a child must not enter it twice, or the outline below would
    // show "b" again.
    root.appendChild(second);
    QCOMPARE(OvChannelInfo(&root).row(), -1);

    const OvChannelInfo copy(root);
    // Deleting a node takes it out of its parent, and the nodes after it move up a row. The copy
    // has nodes of its own and keeps both branches.
    delete first;
    QCOMPARE(outline(root), "b 2-3");
    QCOMPARE(second->row(), 0);
    QCOMPARE(outline(copy), "a 1-2{inner 1-2}, b 2-3");
    // Depth is counted from the number passed, parents before children: the copy itself has 5, "a"
    // has 6 and "inner" has 7.
    QCOMPARE(copy.channels(5).at(2), qMakePair(copy.child(0)->child(0), 7));
}

void ChannelInfoTest::convertsColumnValues()
{
    // A floating-point number is taken as megahertz, an integer as hertz, and a string by its
    // unit. All four come back as the same integer in hertz.
    for (const QVariant &value : QVariantList{935.2, 935'200'000, 935'200'000LL, "935.2 MHz"}) {
        OvChannelInfo node;
        node.setData(OvChannelInfo::StartFrequencyColumn, value);
        QCOMPARE(node.data(OvChannelInfo::StartFrequencyColumn), QVariant(935'200'000LL));
    }
    OvChannelInfo node;
    node.setData(OvChannelInfo::TypeColumn, 48);
    QCOMPARE(OvChannelInfo::mapTypeToString(node.type()), "Channel");
    node.setData(OvChannelInfo::TypeColumn, 3);
    QCOMPARE(node.type(), OvChannelInfo::Generic);
}

void ChannelInfoTest::qualifiesNames()
{
    OvChannelInfo root;
    OvChannelInfo *provider = add(root, "Net %2", 900, 990);
    const OvChannelInfo *channel = add(*provider, "5", 935, 960);
    // The label of the parent goes in front. Its "%2" has to come out unchanged and not be taken
    // for a place to fill in.
    QCOMPARE(channel->name(true), "Net %2 5 (935 MHz - 960 MHz)");
    provider->setData(OvChannelInfo::ProfileIdColumn, "default_rf");
    QCOMPARE(channel->name(false), "5");
    QCOMPARE(provider->name(true), "(900 MHz - 990 MHz)");
}

void ChannelInfoTest::expandsDefinitionsAgain()
{
    const auto root =
        read("<range><begin>100</begin><color>red</color><range label='own'/><channels count='2'/></range>");
    const OvChannelInfo &range = *root->child(0);
    // The order of the two passes matters: the first has to keep the definitions so that the
    // second can expand them anew. Both give the same outline, so the channels of the first pass
    // are replaced and not doubled, and the child "own" stays.
    for (const bool clearDefinitions : {false, true}) {
        root->processChannelDefinitions(clearDefinitions, true);
        QCOMPARE(outline(range), "own 0-0, 1 100-105, 2 105-110");
    }
    QCOMPARE(range.child(1)->color(), QColor(Qt::red));
    QVERIFY(root->hasChildsWithType(OvChannelInfo::AutoChannel));
    QVERIFY(range.channelDefinitions().isEmpty());
    QCOMPARE(root->child(0)->clearExpandedAutoChannels(), 2);
    QCOMPARE(outline(range), "own 0-0");
}

void ChannelInfoTest::stacksOverlappingChildren()
{
    OvChannelInfo root;
    add(root, "c", 200, 210);
    add(root, "early", 150, 180);
    add(root, "late", 150, 160);
    add(*add(root, "a", 100, 200), "inner", 100, 110);
    QStringList rows;
    for (const auto &[node, row] : root.stackedChannels(0))
        rows.append(node->label() + QString::number(row));
    // The leading 0 is the root, which has no label. "c" begins where "a" ends and may share row
    // 1, as touching is no overlap. "late" overlaps "a" but not "inner", so it fits in row 2, and
    // "early" overlaps both "a" and "late" and goes to row 3.
    QCOMPARE(rows.join(' '), "0 a1 inner2 c1 late2 early3");

    OvChannelInfo crowded;
    for (int i = 0; i < 60; ++i)
        add(crowded, "x", 1, 2);
    // One entry is the root and 49 are children. The other 11 of the 60 equal ranges get no row
    // and are left out.
    QCOMPARE(crowded.stackedChannels(3).count(), 1 + 49);
}

void ChannelInfoTest::sortsAllLevels()
{
    OvChannelInfo root;
    OvChannelInfo &group = *add(root, "g", 0, 0);
    add(group, "p", 1000, 0, OvChannelInfo::Provider);
    add(group, "a", 90, 0);
    add(group, "b", 90, 0, OvChannelInfo::Channel);
    root.sortChildren(OvChannelInfo::StartFrequencyColumn, Qt::DescendingOrder);
    QCOMPARE(outline(group), "p 1000-0, b 90-0, a 90-0");
    root.sortChildren(OvChannelInfo::TypeColumn, Qt::AscendingOrder);
    QCOMPARE(outline(group), "b 90-0, a 90-0, p 1000-0");
}

void ChannelInfoTest::keepsRowsThroughEdits()
{
    const auto root = read("<range><begin>100</begin><range label='b'/><channels count='3'/><range label='a'/>"
                           "<range label='c'><range/><range/></range></range>");
    OvChannelInfo &range = *root->child(0);
    range.processChannelDefinitions(false, false);
    add(range, "d", 1, 2);
    QVERIFY(knowsItsRows(*root));

    range.sortChildren(OvChannelInfo::NameColumn, Qt::DescendingOrder);
    QCOMPARE(range.child(0)->label(), "d");
    QVERIFY(knowsItsRows(*root));
    // Names in falling order give d, c, b, a and then the numbers, so row 1 is "c", which goes
    // together with its own two children.
    delete range.child(1);
    QVERIFY(knowsItsRows(*root));
    QCOMPARE(range.clearExpandedAutoChannels(), 3);
    QCOMPARE(outline(range), "d 1-2, b 0-0, a 0-0");
    QVERIFY(knowsItsRows(*root));

    OvChannelInfo *moved = range.child(0);
    range.appendChild(moved); // already there: stays in place
    QCOMPARE(moved->row(), 0);
    const OvChannelInfo copy(*root);
    QVERIFY(knowsItsRows(copy));
}

void ChannelInfoTest::boundsGeneratedChannels()
{
    OvChannelInfo root;
    OvChannelInfo &range = *add(root, "r", 100, 0);
    const auto definition = [](const QString &start, qint64 count) {
        return QVariantMap{{"start", start}, {"width", "1 kHz"}, {"count", count}, {"step", 1}};
    };
    range.setChannelDefinitions(
        {definition("100 MHz", 600'000), definition("1e400 MHz", 1), definition("1 GHz", 600'000)});
    root.processChannelDefinitions(false, false);
    // The first definition gives 600,000 channels and the one out of range none. The last then
    // begins at 1 GHz and is cut short at 1399.999 MHz, its channel number 400,000, so the bound
    // holds for all definitions of the range together.
    QCOMPARE(range.childCount(), OvChannelInfo::MaximumGeneratedChannels);
    QCOMPARE(range.child(range.childCount() - 1)->beginFrequency(), OvFrequency("1399.999 MHz"));

    // Channels near the top of what a frequency holds stop before it.
    range.setChannelDefinitions({definition("9223372036854773760 Hz", 10)}); // 2047 Hz below the top
    // With channels of 1 kHz, two end 1000 and 2000 Hz above the start and fit into the 2047 Hz
    // left, while a third would not. The count also shows that the channels of the earlier pass
    // are gone.
    range.processChannelDefinitions(true, true);
    QCOMPARE(range.childCount(), 2);
}

void ChannelInfoTest::refusesRangesNestedTooDeeply()
{
    OvChannelInfo root;
    QDomDocument shallow;
    QDomElement element = nestedRanges(shallow, Ov::MaxXmlDepth);
    QCOMPARE(OvChannelInfo::processXmlElement(&element, &root, true, true, true).count(), 1);
    QDomDocument deeper;
    element = nestedRanges(deeper, Ov::MaxXmlDepth + 1);
    QVERIFY(OvChannelInfo::processXmlElement(&element, &root, true, true, true).isEmpty());

    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("refusesRangesNestedTooDeeply"));
        return;
    }
    QDomDocument deep;
    element = nestedRanges(deep, 30'000);
    QDomElement mirror = deep.createElement("mirror");
    // A null reference node puts the mirror first in the outermost range. The depth has to be
    // refused before the mirror is dealt with, as the root still holds just the one range from
    // above.
    element.insertBefore(mirror, QDomNode()).appendChild(deep.createTextNode("45 MHz"));
    QVERIFY(OvChannelInfo::processXmlElement(&element, &root, true, true, true).isEmpty());
    QCOMPARE(root.childCount(), 1);
    // Has to run before \c deep goes out of scope, where Qt would free 30,000 nested nodes by
    // recursion.
    takeApart(deep);
}

void ChannelInfoTest::refusesFilesThatBuildTooMuch()
{
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("refusesFilesThatBuildTooMuch", OvTest::HostileFilesTimeoutMs));
        return;
    }
    OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
    // As a host reads a file of channels.
    OvChannelInfo root;
    for (const auto &[name, xml] : OvTest::filesThatBuildTooMuch("range")) {
        QDomDocument document;
        QVERIFY2(!Ov::setXmlContent(document, xml), name);
        // After the refusal the document has no root, so this is a null element, from which no
        // range may come.
        QDomElement range = document.documentElement();
        QVERIFY2(OvChannelInfo::processXmlElement(&range, &root, true, true, true).isEmpty(), name);
    }
    QCOMPARE(root.childCount(), 0);
}

void ChannelInfoTest::comparesTrees()
{
    const QString xml = "<range><range label='a'/><range label='b'><channels count='3'/></range></range>";
    const auto tree = read(xml);
    const auto other = read(xml, true);
    other->sortChildren(OvChannelInfo::NameColumn, Qt::DescendingOrder);
    other->child(0)->setData(OvChannelInfo::SelectableColumn, false);
    // Equality looks past the order of children, the selectable flag and whether definitions have
    // been expanded. A changed comment on a single generated channel does count, as does another
    // number of channels.
    QVERIFY(*tree == *other);
    QVERIFY(*other == *tree);

    other->child(0)->child(0)->child(2)->setData(OvChannelInfo::CommentColumn, "changed");
    QVERIFY(*tree != *other);
    QVERIFY(*tree != *read(QString(xml).replace("'3'", "'4'")));
}

void ChannelInfoTest::readsXml_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("tree");
    // Plain numbers are megahertz in begin and end but hertz in the channel attributes. The second
    // channel starts after the width of 200 kHz and the space of 50 kHz, at 100.25, and its number
    // is 10 plus 5.
    QTest::newRow("channel numbering")
        << "<begin>100</begin><end>0.2 GHz</end><channels width='200 kHz' space='50000' first='10' step='5' count='2'/>"
        << "r 100-200{10 100-100.2, 15 100.25-100.45}";
    // The mirrored copy comes before the range and takes the channels along: 890 and 900 each move
    // up by 45. A channel without a width gets 5 MHz.
    QTest::newRow("relative mirror")
        << "<begin>890</begin><end>915</end><mirror>45 MHz</mirror><channels start='900 MHz'/>"
        << "r 935-960{1 945-950}, r 890-915{1 900-905}";
    QTest::newRow("absolute mirror") << "<begin>890</begin><end>915</end><mirror mode='abs'>935 MHz</mirror>"
                                     << "r 935-960, r 890-915";
    QTest::newRow("mirror in any case")
        << "<Begin>10</Begin><END>20</END><Mirror>20 MHz</Mirror><mirror>40 MHz</mirror><Channels start='11 MHz'/>"
        << "r 30-40{1 31-36}, r 50-60{1 51-56}, r 10-20{1 11-16}";
    QTest::newRow("mirror from 0 Hz") << "<end>10</end><mirror>20 MHz</mirror>"
                                      << "r 20-30, r 0-10";
    // The fourth channel begins at 100.9, still below the end, and may reach past it. A fifth
    // would begin at 101.2, so the count of 7 is not reached.
    QTest::newRow("channels up to the end") << "<begin>100</begin><end>101</end><channels width='300 kHz' count='7'/>"
                                            << "r 100-101{1 100-100.3, 2 100.3-100.6, 3 100.6-100.9, 4 100.9-101.2}";
    QTest::newRow("no channel from the end") << "<begin>100</begin><end>101</end><channels start='101 MHz'/>"
                                             << "r 100-101";
    QTest::newRow("mirror out of range") << "<begin>890</begin><end>915</end><mirror>-1e400 MHz</mirror>"
                                         << "r 890-915";
    // The copy would have to end 25 MHz above its begin, past what a frequency can hold, so it is
    // dropped and the range itself stays.
    QTest::newRow("mirror beyond the top")
        << "<begin>890</begin><end>915</end><mirror mode='abs'>9223372036854775807</mirror>"
        << "r 890-915";
    QTest::newRow("begin out of range") << "<begin>1e400</begin><end>915</end><range/>"
                                        << "";
    QTest::newRow("end not a number") << "<end>nan</end>"
                                      << "";
    // A bad definition is skipped and the others still apply, whereas a bad begin or end in the
    // rows above drops the whole range. An end of 0 does not limit the channels.
    QTest::newRow("definition out of range")
        << "<begin>100</begin><channels start='1e30 GHz'/><channels width='1e400 Hz'/><channels count='1'/>"
        << "r 100-0{1 100-105}";
    // "above" begins at the parent's end and "below" ends at its begin, so neither shares any part
    // with it and both go. "across" overlaps and is kept whole, not cut to the parent.
    QTest::newRow("ranges outside the parent")
        << "<begin>910</begin><end>940</end>"
           "<range label='above'><begin>940</begin><end>960</end><range/></range>"
           "<range label='below'><begin>900</begin><end>910</end></range>"
           "<range label='across'><begin>930</begin><end>950</end></range>"
        << "r 910-940{across 930-950}";
}

void ChannelInfoTest::readsXml()
{
    QFETCH(QString, content);
    QTEST(outline(*read("<range label='r'>" + content + "</range>", true)), "tree");
}

void ChannelInfoTest::survivesXmlRoundTrip()
{
    // German writes a decimal comma, which must not find its way into the file or the frequencies
    // read back.
    const OvTest::ScopedLocale german(QLocale::German);
    const auto root = read("<range label='A &amp; B' type='Direction'><begin>4.1</begin><end>5100.000001</end>"
                           "<color>red</color><comment>note</comment><mirror>-1.5 MHz</mirror>"
                           "<range label='p' type='provider' selectable='1'><begin>8001 kHz</begin></range>"
                           "<range label='c' type='channel'/>"
                           "<channels count='2' color='#0000ff'/>"
                           "<channels start='935.2 MHz' width='8001' space='1 kHz' first='0' step='2'/></range>");
    root->child(0)->child(1)->setData(OvChannelInfo::ColorColumn, QColor(Qt::green));
    QDomDocument document;
    document.appendChild(root->child(0)->toDomNode(&document));

    const auto restored = read(document.toString());
    QVERIFY(*restored == *root);

    // What XML cannot carry does not spoil the file.
    root->child(0)->setData(OvChannelInfo::NameColumn, QString::fromUtf16(u"a\u0001b"));
    root->child(0)->setData(OvChannelInfo::CommentColumn, QString(QChar(0xD800)));
    QDomDocument unsafe;
    unsafe.appendChild(root->child(0)->toDomNode(&unsafe));
    QVERIFY(OvTest::isWellFormed(unsafe.toByteArray()));
    QCOMPARE(read(unsafe.toString())->child(0)->label(), QString::fromUtf16(u"a\uFFFDb"));
    OvChannelInfo &range = *restored->child(0);
    QCOMPARE(range.type(), OvChannelInfo::Direction);
    QCOMPARE(range.endFrequency().intValue(), 5'100'000'001);
    // The column gives where the mirror begins, not the shift: 4.1 MHz less 1.5 MHz is 2.6 MHz.
    QCOMPARE(range.data(OvChannelInfo::MirrorFrequencyColumn).toInt(), 2'600'000);
    QVERIFY(range.child(0)->selectable());
    QVERIFY(!range.child(1)->selectable());
    range.processChannelDefinitions(true, true);
    QCOMPARE(range.child(2)->color(), QColor(Qt::blue));
    QCOMPARE(range.child(4)->color(), QColor(Qt::red));
    // Children 0 and 1 are the ranges, 2 and 3 come from the first definition, and 4 begins the
    // second. That one names no colour and takes the red of its range, and its width of 8001
    // without a unit is in hertz.
    QCOMPARE(range.child(4)->endFrequency().intValue(), 935'208'001);
}

void ChannelInfoTest::mirrorsTheChannelDataOfAProfile()
{
    OvProfile profile(QByteArray("<profile id='gsm'><label>GSM</label><description>Band</description>"
                                 "<begin>800 MHz</begin><end>1 GHz</end><overlaydata label='x'><begin>890</begin>"
                                 "<end>915</end><comment>x</comment><mirror>45 MHz</mirror></overlaydata></profile>"));
    OvChannelInfo root;
    QVERIFY(OvChannelInfo::fromProfile(&profile, &root, true, false));
    // The label and comment come from the profile, the frequencies and the mirror from its channel
    // data. That data has to stay as it was, which the label "x" shows below.
    QCOMPARE(outline(root), "GSM 935-960, GSM 890-915");
    QCOMPARE(root.child(0)->data(OvChannelInfo::ProfileIdColumn), "gsm");
    QCOMPARE(root.child(0)->comment(), "Band");
    QCOMPARE(profile.channelData().attribute("label"), "x");

    OvProfile invalid;
    QVERIFY(!OvChannelInfo::fromProfile(&invalid, &root, true, false));
}

void ChannelInfoTest::importsChannelLists_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("tree");
    // The heading line has no frequencies and adds nothing. Quotes and case in the first field
    // make no difference.
    QTest::newRow("paired") << efisLine("Paired", "DL", "UL") + efisLine("\"YES\"", "791 - 821 MHz", "832 - 862 MHz")
                            << "all 791-862{Downlink 791-821{Tö 791-821}, Uplink 832-862{Tö 832-862}}";
    // A gap of 10 MHz between the downlinks leaves them in one group, while the 11 MHz between the
    // uplinks make two. Groups and their entries are sorted by frequency, not by line.
    QTest::newRow("gaps")
        << efisLine("yes", "945-950", "1-2") + efisLine("yes", "925-935", "13-14")
        << "all 1-950{Uplink 1-2{Tö 1-2}, Uplink 13-14{Tö 13-14}, Downlink 925-950{Tö 925-935, Tö 945-950}}";
    QTest::newRow("nested") << efisLine("yes", "930-940", "1-2") + efisLine("yes", "925-960", "1-2")
                            << "all 1-960{Uplink 1-2{Tö 1-2, Tö 1-2}, Downlink 925-960{Tö 925-960, Tö 930-940}}";
    QTest::newRow("units") << efisLine("no", "1 GHz") + efisLine("no", "148 - 283 kHz") + efisLine("no", "5 - 7 x")
                           << "all 0-1000{Tö 0-7e-06, Tö 0.148-0.283, Tö 1000-1000}";
    QTest::newRow("no first day") << efisLine("no", "1-2", "", "") << "all 1-2{Tö 1-2}";
    // In turn, the lines are not yet valid, no longer valid, without a last day, and one field
    // short. An empty first day is accepted, as the row above shows, but an empty last day is not.
    QTest::newRow("nothing valid") << efisLine("no", "1-2", "", "2998-01-01")
                                          + efisLine("no", "1-2", "", "", "2001-01-01")
                                          + efisLine("no", "1-2", "", "", "") + "no;1-2;;;x;2000-01-01;2999-01-01;;\n"
                                   << "all 0-0";
}

void ChannelInfoTest::importsChannelLists()
{
    QFETCH(QByteArray, list);
    OvChannelInfo holder;
    OvChannelInfo *root = add(holder, "all", 0, 0);
    QBuffer buffer(&list);
    // A device that is not open is refused, so the buffer is opened just after this.
    QVERIFY(!OvChannelInfo::fromEfisCSV(&buffer, root));

    buffer.open(QIODevice::ReadOnly);
    const bool imported = OvChannelInfo::fromEfisCSV(&buffer, root);
    QTEST(outline(holder), "tree");
    QCOMPARE(imported, root->childCount() > 0);
}

OV_TEST_MAIN(ChannelInfoTest)
#include "tst_channelinfo.moc"

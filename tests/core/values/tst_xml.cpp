/*
 * Checks how XML is screened before a DOM tree is built from it: how deep it nests, how much its
 * entities and declared attributes build, and which characters text may hold. Helpers assemble the
 * input as bytes, slots ending in _data turn it into table rows, and the slot of the same name
 * runs for each row. Scanner and loader get the same bytes and have to agree, for depth also with
 * the tree that QDomDocument builds unaided. Input that could exhaust stack or memory runs in a
 * child process, so a crash there fails one test and not the whole run.
 */
#include "core/values/ovxml.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"

#include <QBuffer>
#include <QDomDocument>
#include <QTextCodec>

#include <tuple>

namespace {

// The outermost element counts as level 1. Put inside another element, the same text reaches one
// level further, which is why some rows pass MaxXmlDepth - 1.
QByteArray nested(int depth, const QByteArray &head = QByteArray())
{
    return head + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

QByteArray withEntities(const QByteArray &declarations, const QByteArray &content)
{
    return "<!DOCTYPE r [" + declarations + "]><r>" + content + "</r>";
}

/// An element with \a count attributes.
QByteArray withAttributes(int count)
{
    QByteArray element = "<r";
    for (int i = 0; i < count; ++i)
        element += " a" + QByteArray::number(i) + "='1'";
    return element + "/>";
}

/// A document whose type gives the element "a" \a count attributes "d0", "d1" ... by default, of \a value, around
/// \a content.
QByteArray withDefaults(int count, const QByteArray &content, const QByteArray &value = "'v'")
{
    // \a value goes in as it is and has to bring its own quotes. The attributes are declared for
    // "a" alone, so the root "r" gains none.
    QByteArray list = "<!ATTLIST a";
    for (int i = 0; i < count; ++i)
        list += " d" + QByteArray::number(i) + " CDATA " + value;
    return withEntities(list + '>', content);
}

/// An element "a" with \a count attributes named \a prefix and a number.
QByteArray elementWith(int count, const QByteArray &prefix)
{
    // The prefix decides how these meet the defaults of withDefaults(): "x" gives new names that
    // add to d0, d1 and so on, whereas "d" repeats those names and replaces the defaults.
    QByteArray element = "<a";
    for (int i = 0; i < count; ++i)
        element += ' ' + prefix + QByteArray::number(i) + "='1'";
    return element + "/>";
}

/// \a xml in the encoding of \a codec, after a declaration that names \a declared unless it is empty, and after a
/// byte-order mark if \a mark is set.
QByteArray inEncoding(const QByteArray &xml, const char *codec, const char *declared, bool mark)
{
    QString text = QString::fromLatin1(xml);
    if (*declared)
        text.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(declared)));
    if (mark)
        text.prepend(QChar(QChar::ByteOrderMark));
    // IgnoreHeader keeps the codec from writing a byte-order mark of its own, so \a mark alone
    // decides whether there is one.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(), &state);
}

QByteArray withDeclarations(int count)
{
    QByteArray declarations;
    for (int i = 0; i < count; ++i)
        declarations += "<!ENTITY e" + QByteArray::number(i) + " 'x'>";
    return withEntities(declarations, "&e0;");
}

/// How deep the first child elements of \a document go.
int firstChildDepth(const QDomDocument &document)
{
    // The document element counts as 1, an empty document gives 0. Stepping down in a loop costs
    // no stack however deep the tree is, but a deep branch behind an elder sibling is not seen, so
    // input has to put its depth on first children.
    int depth = 0;
    for (QDomElement element = document.documentElement(); !element.isNull(); element = element.firstChildElement())
        ++depth;
    return depth;
}

} // namespace

class XmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measuresDepth_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("within");
        QTest::addColumn<int>("line");
        QTest::newRow("at the bound") << nested(Ov::MaxXmlDepth) << true << 0;
        QTest::newRow("one past it") << nested(Ov::MaxXmlDepth + 1) << false << 1;
        // One element ends each line, so level n stands on line n and the first element too deep
        // on line MaxXmlDepth + 1. No end tag follows: the start tags alone have to settle it.
        QTest::newRow("far past it, cut") << QByteArray("<a>\n").repeated(100000) << false << Ov::MaxXmlDepth + 1;
        QTest::newRow("siblings do not add up")
            << QByteArray("<r>") + QByteArray("<a><b/></a>").repeated(1000) + "</r>" << true << 0;
        QTest::newRow("not well-formed") << QByteArray("<a><b></a>") << true << 0;
        QTest::newRow("past an entity that DOM takes")
            << QByteArray("<r>&nbsp;\n") + QByteArray("<a>\n").repeated(100000) << false << Ov::MaxXmlDepth + 1;
        QTest::newRow("past an undeclared prefix")
            << QByteArray("<r>\n") + QByteArray("<p:a>\n").repeated(100000) << false << Ov::MaxXmlDepth + 1;
        // Where the stream reader gives up, the DOM parser may read on.
        const QByteArray redefined = "<r x='1' x='2'>\n";
        QTest::newRow("deep behind a fault")
            << redefined + QByteArray("<a><!-- <b> --><c/>").repeated(100) << false << 2;
        // Each "a" is closed again, so the depth stays at 3. Were the tags in the comment, the
        // processing instruction and the CDATA section counted, each round would leave three
        // levels open, and a hundred rounds 300.
        QTest::newRow("shallow behind a fault")
            << redefined + QByteArray("<a><!-- <b> --><?pi <b>?><![CDATA[<b>]]><c/></a>").repeated(100) + "</r>" << true
            << 0;
        const QString deepText = QStringLiteral("<r x='1' x='2'>") + QStringLiteral("<a>").repeated(100);
        QTest::newRow("deep behind a fault, UTF-16")
            << QByteArray("\xff\xfe", 2)
                   + QByteArray(reinterpret_cast<const char *>(deepText.utf16()), deepText.size() * 2)
            << false << 1;
        // The literal has 21 units of two bytes, hence 42. The length has to be given because
        // every second byte is zero and would end a C string.
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe", 2)
                                       + QByteArray::fromRawData(
                                           reinterpret_cast<const char *>(u"<a><a><a></a></a></a>"), 42)
                                << true << 0;
    }

    void measuresDepth()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, within);
        QFETCH(int, line);
        int foundLine = 0;
        QCOMPARE(Ov::isWithinXmlDepth(xml, Ov::MaxXmlDepth, &foundLine), within);
        QCOMPARE(foundLine, line);
    }

    void agreesWithTheDom_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("within");
        for (const auto &[name, head] : OvTest::faultsTheDomReadsPast()) {
            QTest::addRow("%s, 101 deep", name) << OvTest::deepBehind(head, 101) << false;
            QTest::addRow("%s, at the bound", name) << OvTest::deepBehind(head, Ov::MaxXmlDepth - 1) << true;
        }
        // A greater-than sign in an attribute value does not end the tag. A scanner that stopped
        // there would miss the slash and count 70 open levels instead of 70 siblings.
        QTest::newRow("siblings behind a stray byte")
            << "<r>\xff" + QByteArray("<a b='>'/>").repeated(70) + "</r>" << true;
        QTest::newRow("unused deep entity, long text entity")
            << "<!DOCTYPE r [<!ENTITY deep '" + nested(70) + "'><!ENTITY long '" + QByteArray(5000, 'x')
                   + "'>]><r>&long;</r>"
            << true;
        QTest::newRow("Latin-1 in a file said to be UTF-8")
            << QByteArray("<?xml version='1.0' encoding='UTF-8'?><r unit='\xb5T'>\xb5T</r>") << true;
        // The root is level 1, so an entity of MaxXmlDepth levels reaches one past the bound. The
        // next row takes one level off and just fits.
        QTest::newRow("deep inside an entity")
            << "<!DOCTYPE r [<!ENTITY deep '" + nested(Ov::MaxXmlDepth) + "'>]><r>&deep;</r>" << false;
        QTest::newRow("an entity at the bound")
            << "<!DOCTYPE r [<!ENTITY deep '" + nested(Ov::MaxXmlDepth - 1) + "'>]><r>&deep;</r>" << true;
    }

    void agreesWithTheDom()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, within);
        QCOMPARE(Ov::isWithinXmlDepth(xml), within);
        // What the DOM built stays in the document also where it then finds the file broken.
        QDomDocument built;
        const bool parsed = built.setContent(xml, false);
        QCOMPARE(firstChildDepth(built) <= Ov::MaxXmlDepth, within);

        QDomDocument document;
        QString message;
        // Within the bound, loading has to succeed or fail just as the bare DOM does. Past it,
        // loading fails in any case, and the message names the depth even if the file has another
        // fault before that.
        if (within) {
            QCOMPARE(Ov::setXmlContent(document, xml, &message), parsed);
        } else {
            QVERIFY(!Ov::setXmlContent(document, xml, &message));
            QCOMPARE(message, Ov::xmlDepthMessage());
        }
    }

    void refusesDeepFilesBehindFaultsBeforeTheDomOverflows()
    {
        // The parent run takes over the result of the child, where the loop below is run and a
        // stack overflow would end that process alone. The string repeats the name of this slot,
        // so rename both together.
        if (!OvTest::isChild()) {
            QVERIFY(OvTest::passesInChild("refusesDeepFilesBehindFaultsBeforeTheDomOverflows"));
            return;
        }
        for (const auto &[name, head] : OvTest::faultsTheDomReadsPast()) {
            QDomDocument document;
            QString message;
            QVERIFY2(!Ov::setXmlContent(document, OvTest::deepBehind(head, 100'000), &message), name);
            QCOMPARE(message, Ov::xmlDepthMessage());
        }
    }

    void boundsWhatADocumentBuilds_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("bound"); // -1 for none
        const QByteArray text = "<!ENTITY e '" + QByteArray(4000, 'x') + "'>";
        // QTest wants a value of the column's exact type, so the enumerator is turned into an int
        // first, as are those below.
        constexpr int Volume = Ov::XmlExcess::Volume;
        // At the floor: a small file may build four megabytes.
        QTest::newRow("a few entities") << withEntities("<!ENTITY a 'x'><!ENTITY b '&a;<i/>&a;'>", "&b;&a;") << -1;
        // 1000 uses of 4000 characters build 4,000,000, below the floor of 4,194,304. The 1100
        // uses in the next rows build 4,400,000.
        QTest::newRow("an entity used up to the floor") << withEntities(text, QByteArray("&e;").repeated(1000)) << -1;
        QTest::newRow("an entity used past it") << withEntities(text, QByteArray("&e;").repeated(1100)) << Volume;
        QTest::newRow("in an attribute") << "<!DOCTYPE r [" + text + "]><r a='" + QByteArray("&e;").repeated(1100)
                                                + "'/>"
                                         << Volume;
        // This makes 70,000 elements but just 280,000 characters of markup. To pass 4,194,304, an
        // element has to be charged like some 60 characters, not the four it is written with.
        QTest::newRow("an entity of empty elements")
            << withEntities("<!ENTITY e '" + QByteArray("<a/>").repeated(1000) + "'>", QByteArray("&e;").repeated(70))
            << Volume;
        // One use of f builds 600 times 4000, or 2,400,000 characters, and would be allowed. The
        // second makes 4,800,000, so an entity has to be charged at each use.
        QTest::newRow("an entity of entities")
            << withEntities(text + "<!ENTITY f '" + QByteArray("&e;").repeated(600) + "'>", "&f;&f;") << Volume;
        // Charged while c was not yet defined, b built nothing.
        QTest::newRow("an entity of one defined later")
            << withEntities("<!ENTITY b '" + QByteArray("&c;").repeated(600) + "'><!ENTITY x '&b;'><!ENTITY c '"
                                + QByteArray(4000, 'x') + "'>",
                            "&b;&b;")
            << Volume;
        // Each reference brings a comment of 4009 characters with its delimiters, so 1100 come to
        // 4,409,900 although the root stays empty.
        QTest::newRow("a parameter entity") << withEntities(
            "<!ENTITY % p '<!-- " + QByteArray(4000, 'x') + " -->'>" + QByteArray("%p;").repeated(1100), "")
                                            << Volume;
        // The reader would refuse it at its first reference; a bound must not take it for one that builds nothing.
        QTest::newRow("an entity that refers to itself")
            << withEntities("<!ENTITY a '&b;'><!ENTITY b '&a;'>", "&a;") << Volume;
        // Above the floor, a multiple of the file: files of ours build less than half of it.
        QTest::newRow("a megabyte of empty elements") << withEntities("", QByteArray("<a/>").repeated(1 << 18)) << -1;
        QTest::newRow("a megabyte of entities") << withEntities(text, QByteArray("&e;").repeated(20'000)) << Volume;
        QTest::newRow("attributes at the bound") << withAttributes(Ov::MaxXmlAttributes) << -1;
        QTest::newRow("attributes past it")
            << withAttributes(Ov::MaxXmlAttributes + 1) << int(Ov::XmlExcess::Attributes);
        // A stream reader gives an element the attributes that its document type gives it by default.
        constexpr int Attributes = Ov::XmlExcess::Attributes;
        constexpr int Declared = Ov::XmlExcess::DeclaredAttributes;
        constexpr int Half = Ov::MaxXmlAttributes / 2;
        QTest::newRow("defaults and attributes at the bound") << withDefaults(Half, elementWith(Half, "x")) << -1;
        QTest::newRow("defaults and attributes past it")
            << withDefaults(Half, elementWith(Half + 1, "x")) << Attributes;
        QTest::newRow("defaults of an undeclared entity and attributes past it")
            << withDefaults(Half, elementWith(Half + 1, "x"), "'&nbsp;'") << Attributes;
        // The tag repeats the names of all the defaults and adds as many again, so the element
        // ends up with MaxXmlAttributes. Adding both counts would give one and a half times the
        // bound.
        QTest::newRow("defaults given in the tag") << withDefaults(Half, elementWith(Ov::MaxXmlAttributes, "d")) << -1;
        // Counted as a stream reader decodes the file, also where it names no encoding or has no byte-order mark.
        for (const auto &[codec, declared, mark] :
             {std::tuple("UTF-16LE", "UTF-16", true), std::tuple("UTF-16BE", "", false),
              std::tuple("UTF-32LE", "UTF-32", true), std::tuple("UTF-32BE", "", false),
              std::tuple("ISO-8859-1", "ISO-8859-1", false)}) {
            const auto encoded = [&](const QByteArray &xml) { return inEncoding(xml, codec, declared, mark); };
            QTest::addRow("defaults and attributes at the bound, %s", codec)
                << encoded(withDefaults(Half, elementWith(Half, "x"))) << -1;
            QTest::addRow("defaults and attributes past it, %s", codec)
                << encoded(withDefaults(Half, elementWith(Half + 1, "x"))) << Attributes;
        }
        QTest::newRow("an implied attribute") << QByteArray("<!DOCTYPE r [<!ATTLIST object label CDATA #IMPLIED>]><r>")
                                                     + QByteArray("<object/>").repeated(100'000) + "</r>"
                                              << -1;
        QTest::newRow("a megabyte of elements with a default")
            << withDefaults(1, QByteArray("<a/>").repeated(1 << 18)) << -1;
        // 1100 defaults of 4000 characters build 4,400,000, as in the entity rows, but have a
        // bound of their own.
        QTest::newRow("a long default on many elements")
            << withDefaults(1, QByteArray("<a/>").repeated(1100), "'" + QByteArray(4000, 'x') + "'") << Declared;
        QTest::newRow("an entity in a default on many elements")
            << withDefaults(1, QByteArray("<a/>").repeated(1100), "'&e;'").replace("<!ATTLIST", text + "<!ATTLIST")
            << Declared;
        // The values of these 2,000,000 defaults have one character each and stay below the floor,
        // so an attribute has to be charged for more than its value.
        QTest::newRow("many defaults on many elements")
            << withDefaults(100, QByteArray("<a/>").repeated(20'000)) << Declared;
        // A stream reader looks at each declared attribute at every start tag.
        QTest::newRow("many declared attributes, many elements") << withEntities(
            "<!ATTLIST z" + QByteArray(" x CDATA #IMPLIED").repeated(1000) + '>', QByteArray("<a/>").repeated(250'000))
                                                                 << Declared;
        QTest::newRow("declarations at the bound") << withDeclarations(Ov::MaxXmlDeclarations) << -1;
        QTest::newRow("declarations past it")
            << withDeclarations(Ov::MaxXmlDeclarations + 1) << int(Ov::XmlExcess::Declarations);
    }

    void boundsWhatADocumentBuilds()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, bound);
        const std::optional<Ov::XmlExcess> excess = Ov::findXmlExcess(xml);
        QCOMPARE(excess ? int(excess->bound) : -1, bound);
        QDomDocument document;
        QString message;
        int line = 0;
        const bool parsed = Ov::setXmlContent(document, xml, &message, &line);
        // The loader has to give the scanner's message and leave the document without a root. The
        // line is 1 because these rows have no line breaks. Without an excess, the result of the
        // parse is not judged, just that it returns.
        if (excess) {
            QVERIFY(!parsed);
            QCOMPARE(message, excess->message());
            QCOMPARE(line, 1);
            QVERIFY(document.documentElement().isNull());
        }
    }

    void namesTheBound()
    {
        const auto message = [](Ov::XmlExcess::Bound bound, qint64 limit) {
            return Ov::XmlExcess{bound, limit}.message();
        };
        QCOMPARE(message(Ov::XmlExcess::Depth, 64), Ov::xmlDepthMessage());
        QCOMPARE(message(Ov::XmlExcess::Volume, Ov::MinXmlBuildVolume),
                 QStringLiteral("entities that expand past 4194304 characters"));
        QCOMPARE(message(Ov::XmlExcess::Attributes, 1024), QStringLiteral("an element with more than 1024 attributes"));
        QCOMPARE(message(Ov::XmlExcess::Declarations, 1024),
                 QStringLiteral("a document type with more than 1024 declarations"));
        QCOMPARE(message(Ov::XmlExcess::DeclaredAttributes, Ov::MinXmlBuildVolume),
                 QStringLiteral("declared attributes that build past 4194304 characters"));
        // At about 904,000 bytes the file is large enough for the limit that grows with its size
        // to lie above the floor.
        const QByteArray file =
            withEntities("<!ENTITY e '" + QByteArray(4000, 'x') + "'>", QByteArray("&e;").repeated(300'000));
        QCOMPARE(Ov::findXmlExcess(file)->limit, Ov::MaxXmlBuildRatio * file.size());
    }

    void refusesFilesThatBuildTooMuchAtOnce()
    {
        if (!OvTest::isChild()) {
            QVERIFY(OvTest::passesInChild("refusesFilesThatBuildTooMuchAtOnce", OvTest::HostileFilesTimeoutMs));
            return;
        }
        // The cap holds for the whole process from here on, so it is set in the child alone.
        OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
        for (const auto &[name, xml] : OvTest::filesThatBuildTooMuch("r")) {
            QDomDocument document;
            QString message;
            QVERIFY2(!Ov::setXmlContent(document, xml, &message), name);
            QVERIFY2(message == Ov::findXmlExcess(xml)->message(), name);
        }
        for (const auto &[name, xml] : OvTest::filesThatCostAStreamReader("r")) {
            QDomDocument document;
            QVERIFY2(!Ov::setXmlContent(document, xml), name);
        }
    }

    void refusesADeepDocumentBeforeParsingIt()
    {
        QDomDocument document;
        QString message;
        int line = 0;
        const QByteArray deep = "<?xml version=\"1.0\"?>\n" + QByteArray("<a>").repeated(200000);
        QVERIFY(!Ov::setXmlContent(document, deep, &message, &line));
        QCOMPARE(message, Ov::xmlDepthMessage());
        QCOMPARE(line, 2);
        QVERIFY(document.documentElement().isNull());

        QByteArray shallow = nested(3);
        // The buffer is passed unopened, so the overload for devices has to cope with that. It
        // works on \c shallow itself, which has to outlive it.
        QBuffer buffer(&shallow);
        QVERIFY(Ov::setXmlContent(document, &buffer, &message));
        QCOMPARE(document.documentElement().tagName(), QStringLiteral("a"));
        QVERIFY(!Ov::setXmlContent(document, static_cast<QIODevice *>(nullptr), &message));
    }

    // Each unit that XML cannot hold gives one replacement character, so a text keeps its length
    // in units. A surrogate pair stays whole, while either half alone is replaced.
    void replacesWhatXmlCannotCarry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        const QString replacement(QChar::ReplacementCharacter);
        QTest::newRow("plain") << QStringLiteral("München\t1\n2\r") << QStringLiteral("München\t1\n2\r");
        QTest::newRow("pair kept") << QString::fromUtf16(u"a\U0001F600b") << QString::fromUtf16(u"a\U0001F600b");
        QTest::newRow("lone high") << QString(QChar(0xD83D)) + "x" << replacement + "x";
        QTest::newRow("lone low") << "x" + QString(QChar(0xDE00)) << "x" + replacement;
        QTest::newRow("high at the end") << "x" + QString(QChar(0xD83D)) << "x" + replacement;
        QTest::newRow("controls") << QString::fromUtf16(u"\u0001\u0008\u000b\u000c\u000e\u001f")
                                  << replacement.repeated(6);
        // Built unit by unit: fromUtf16() would take a leading U+FFFE for a byte-order mark.
        QTest::newRow("non-characters") << QString(QChar(0xFFFE)) + QChar(0xFFFF) + replacement
                                        << replacement.repeated(3);
    }

    void replacesWhatXmlCannotCarry()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(Ov::xmlSafeText(text), safe);
    }
};

OV_TEST_MAIN(XmlTest)
#include "tst_xml.moc"

/*
 * Checks how OvZrtDocument loads, saves and runs templates, mostly with short XML literals. Each
 * test gets a new document from init(), which also gathers the document's error texts in m_errors;
 * load() and save() pass byte arrays through buffers. Tests of writing compare parsed trees where
 * only content matters and exact bytes where layout does, and many load the saved bytes again,
 * because saving them once more must change nothing. Tests of runs use ProbePage, whose static log
 * shows the order in which a run calls its pages. Tests with excessive input repeat themselves in
 * a child process.
 */
#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/values/ovxml.h"
#include "graphics/scenes/base/ovgraphicslayoutscene.h"
#include "report/document/ovzrtdocument.h"
#include "report/pages/ovzrtstandardpage.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrecording.h"

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <QTextStream>
#include <QXmlStreamReader>

using OvTest::outline;
using OvTest::parseXml;
using Values = QMap<QString, QString>;

namespace {

/// Logs what a run does to it.
class ProbePage : public OvZrtStandardPage
{
public:
    using OvZrtStandardPage::OvZrtStandardPage;

    // A processor marks the start of a run, null its end, when the page has to let go of the
    // processor.
    void setProcessor(OvReplayProcessor *processor) override { log += processor ? "start" : "release"; }
    void updateContent() override
    {
        // Logged before the signal, which goes on to the document's error signal, where
        // runsAgainFromItsOwnSignal() looks for the text.
        log += "render";
        Q_EMIT error("from the page");
    }

    // Static because the document creates its pages itself and a test has no pointer to them.
    // init() clears it, or entries of earlier tests would show.
    static inline QStringList log;
};

/// The bytes of QDomNode::save() with an indentation of 4, and the document type after the declaration.
QByteArray savedByQt(const QDomDocument &document)
{
    const auto serialize = [](const QDomNode &node) {
        QByteArray bytes;
        QTextStream stream(&bytes);
        // Set before saving: with EncodingFromTextStream the declaration names the stream's codec.
        stream.setCodec("UTF-8");
        node.save(stream, 4, QDomNode::EncodingFromTextStream);
        // The stream buffers its output, so without this the returned bytes could be cut short.
        stream.flush();
        return bytes;
    };
    QByteArray xml = serialize(document);
    // The declaration takes the first line, so the position after its line break is where the
    // document type goes. Without a line break indexOf() gives -1 and the insertion goes to the
    // very start.
    return xml.insert(xml.indexOf('\n') + 1, serialize(document.doctype()));
}

/// \a xml as a reader that keeps to the line-end rule of XML reads it, as browsers do and QDomDocument does not: a
/// carriage return, alone or before a line feed, is a line feed.
QDomDocument parseWithLineFeeds(QByteArray xml)
{
    // Pairs go first. The other way round "a\r\nb" would become "a\n\nb", with a line break too
    // many.
    return parseXml(xml.replace("\r\n", "\n").replace('\r', '\n'));
}

/// The text of the first element \a tag in \a xml, its descendants' included, as a stream reader reads it: every
/// character, also the blanks that QDomDocument drops and that browsers and other readers keep, but for the blanks
/// that stand beside a tag, where Qt lays out elements.
QString streamedText(const QByteArray &xml, const QString &tag)
{
    QXmlStreamReader reader(xml);
    // Moves to the start tag and does all its work in the condition. If the tag is not there, the
    // reader ends and the text stays empty.
    while (!reader.atEnd() && !(reader.readNext() == QXmlStreamReader::StartElement && reader.name() == tag)) {
    }
    QString text;
    // Blanks wait here until the next token shows whether they stand beside a tag. In "a<!--c-->
    // <?q?>b" the blank is followed by an instruction and the result is "a b"; in "a<!--c--> <i/>"
    // a tag follows and it is dropped.
    QString blanks;
    // The start tag was just read, so blanks right after it count as layout.
    bool afterTag = true;
    // Depth 1 is the element itself; nested elements raise it, and its own end tag brings it to 0.
    for (int depth = 1; depth > 0 && !reader.atEnd();) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const bool isTag = token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement;
        // Blanks in a CDATA section are meant as text and take the other branch.
        if (token == QXmlStreamReader::Characters && reader.isWhitespace() && !reader.isCDATA()) {
            if (!afterTag)
                blanks = reader.text().toString();
        } else {
            if (!isTag)
                text += blanks;
            blanks.clear();
            if (token == QXmlStreamReader::Characters)
                text += reader.text();
            depth += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
        }
        afterTag = isTag;
    }
    // An error also ends the loop. Returning its message makes the caller's comparison fail with a
    // reason, not with a text that is merely shorter.
    return reader.hasError() ? reader.errorString() : text;
}

// Writes made-up sweeps to XML and reads them back, so a run gets its data the way it would from a
// file. A count of 0 gives a recording without sweeps.
OvReplayProcessor *replay(int sweepCount, QObject *parent)
{
    QList<OvSweep> sweeps;
    for (int i = 0; i < sweepCount; ++i)
        sweeps.append(OvTest::recordedSweep(i));
    QByteArray zdr = OvTest::zdrRecording(sweeps);
    return new OvReplayProcessor(OvZdrDocument::fromXml(&zdr), parent);
}

} // namespace

// Qt Test calls init() before each test and each data row, so no row sees the document of another.
// The static parts, ProbePage's log and the registered page class, outlive them.
class TemplateDocumentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Registered with the class and not with one document, so the new document of each init()
    // knows the tag.
    void initTestCase() { OvZrtDocument::registerPageClass<ProbePage>("probepage"); }
    void init();

    void substitutesVariables();
    void warnsOfTokensWithoutValue();
    void savesDefinitionsFirstAndAddsWhatIsMissing();
    void savesEveryCharacter();
    void writesAsQtDoesApartFromTheOrder_data();
    void writesAsQtDoesApartFromTheOrder();
    void writesAttributesInTheTemplatesOrder();
    void keepsTheOrderOfItsOwnTemplate();
    void replacesWhatXmlCannotCarry();
    void writesWhatNodesMayNotHold_data();
    void writesWhatNodesMayNotHold();
    void escapesWhereTextNodesMeet_data();
    void escapesWhereTextNodesMeet();
    void savesToItself_data();
    void savesToItself();
    void keepsTextBesideCommentsAndInstructions_data();
    void keepsTextBesideCommentsAndInstructions();
    void keepsTheTemplateWhenLoadingFails_data();
    void keepsTheTemplateWhenLoadingFails();
    void reportsDeviceProblems();
    void refusesDeepTemplatesBehindFaults();
    void refusesTemplatesThatBuildTooMuch();
    void loadsAndSavesManyAttributeSetsAtOnce();
    void assemblesXhtml();
    void generatesATemplate();

    void runsAgainFromItsOwnSignal();
    void endsEveryRun_data();
    void endsEveryRun();
    void reportsProgress();

private:
    bool load(QByteArray zrt, const Values &values = {});
    QByteArray save();

    // Held by a smart pointer so that a test can destroy it early and look at what must outlive
    // it.
    std::unique_ptr<OvZrtDocument> m_document;
    QStringList m_errors;
};

void TemplateDocumentTest::init()
{
    m_document = std::make_unique<OvZrtDocument>();
    m_errors.clear();
    ProbePage::log.clear();
    connect(m_document.get(), &OvZrtDocument::error, this, [this](const QString &text) { m_errors += text; });
}

bool TemplateDocumentTest::load(QByteArray zrt, const Values &values)
{
    QBuffer buffer(&zrt);
    return m_document->loadTemplateDocument(&buffer, values);
}

// Gives empty bytes if saving fails; the reason is then in m_errors.
QByteArray TemplateDocumentTest::save()
{
    QBuffer buffer;
    m_document->saveTemplateDocument(&buffer);
    return buffer.data();
}

void TemplateDocumentTest::substitutesVariables()
{
    const QByteArray zrt = "<zrt><variable name='BY' default='me'>Author</variable>"
                           "<head>%BY%,%NUM%,%NUM#%,%GONE%,%HTML%</head></zrt>";
    QVERIFY(load(zrt));
    // Loaded without values, the template keeps its tokens as they are, even %BY%, which has a
    // default.
    QVERIFY(save().contains("%BY%,%NUM%,%NUM#%,%GONE%,%HTML%"));

    // BY falls back to its default, NUM# gets 7, and NUM and GONE become empty, which gives
    // "me,,7,,". The value of HTML goes in as markup and becomes an element. UNUSED has no token
    // and leaves no trace, neither here nor in variables().
    QVERIFY(load(zrt, {{"NUM#", "7"}, {"HTML", "<b>ä</b>"}, {"UNUSED", "x"}}));
    QVERIFY(outline(parseXml(save())).contains("head('me,,7,,' b('ä'))"));

    const auto variables = m_document->variables();
    // The variables have to stay readable when their document is gone.
    m_document.reset();
    QCOMPARE(variables.keys(), QStringList({"BY", "GONE", "HTML", "NUM", "NUM#"}));
    QCOMPARE(variables["BY"].description(), "Author");
    QVERIFY(variables["BY"].isDefinedInTemplate() && !variables["NUM"].isDefinedInTemplate());
    // The # at the end marks a numeric variable and is not part of its name, so NUM and NUM# are
    // two keys with one name.
    QVERIFY(variables["NUM#"].isNumeric() && variables["NUM#"].name() == "NUM");
}

void TemplateDocumentTest::warnsOfTokensWithoutValue()
{
    // Static because a message handler is a plain function pointer: the lambda must not capture
    // anything and can reach only static data.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("ov.report"))
                warnings += text;
        });
    // Three kinds of token meet here: BY is defined but has no default, RECORDING_TITLE has an
    // empty value, and USERDATA_OPERATOR has none, since the value given is for the longer name.
    const bool loaded = load("<zrt><variable name='BY'/><head>%BY% %USERDATA_OPERATOR% %RECORDING_TITLE% "
                             "%USERDATA_OPERATOR%</head></zrt>",
                             {{"RECORDING_TITLE", ""}, {"RECORDING_USERDATA_OPERATOR", "Kim"}});
    load("<zrt><head>%USERDATA_OPERATOR%</head></zrt>");
    // Restored before the checks, since a failing check returns at once and would leave the
    // handler in place for later tests.
    qInstallMessageHandler(previous);

    QVERIFY(loaded);
    // One warning in all: a token that comes twice is named once, a defined variable and an empty
    // value are no fault, and the second load, which gets no values, warns of nothing.
    QCOMPARE(warnings, QStringList({"no value for the template's token %USERDATA_OPERATOR%"}));
}

void TemplateDocumentTest::savesDefinitionsFirstAndAddsWhatIsMissing()
{
    // The definitions stand out of order and between pages, and markerpage has no handler at the
    // top level. Saving sorts the definitions by name and puts them first, and keeps the unknown
    // page although it was reported.
    QVERIFY(load("<zrt><custompage/><variable name='ZZ'>last</variable><markerpage/><variable name='AA#' default='1'/>"
                 "</zrt>"));
    QCOMPARE(m_errors, QStringList("No page handler registered for tag markerpage"));
    QCOMPARE(outline(parseXml(save()).documentElement()),
             "zrt(variable[default=1 name=AA#] variable[name=ZZ]('last') head header footer custompage markerpage)");

    QVERIFY(load("<zrt><titlepage/><custompage/></zrt>"));
    // The parts that the template lacks are added after the title page, not ahead of it.
    QCOMPARE(outline(parseXml(save()).documentElement()), "zrt(titlepage head header footer custompage)");

    m_document->reset();
    QVERIFY(m_document->isNull() && save().isEmpty());
    QCOMPARE(m_errors.last(), "Cannot save empty template document");
}

void TemplateDocumentTest::savesEveryCharacter()
{
    // The byte b5 is the micro sign in Latin-1, while the euro sign does not exist there and comes
    // as a reference. Both have to be plain characters in the UTF-8 that is saved.
    QVERIFY(load("<?xml version='1.0' encoding='ISO-8859-1'?><zrt><head>\xb5 &#x20ac;</head></zrt>"));
    QByteArray saved = save();
    QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zrt>\n    <head>µ €</head>"));

    // This character takes two UTF-16 units, which must be written as one, in attributes as well
    // as in text.
    QVERIFY(load("<zrt><head a='📡'>📡</head></zrt>"));
    QVERIFY(save().contains("<head a=\"📡\">📡</head>"));
}

void TemplateDocumentTest::writesAsQtDoesApartFromTheOrder_data()
{
    // Each element has one attribute at most, whose order cannot differ.
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("nesting") << QByteArray("<zrt><a><b/><c>text</c></a><d x='1'/></zrt>");
    QTest::newRow("mixed content") << QByteArray("<p>one <b>two</b> three<br/>four<i>five</i></p>");
    QTest::newRow("comments") << QByteArray("<r><!-- a --><x/>text<!--b-->more<y><!--c--></y></r>");
    QTest::newRow("comments and instructions without text")
        << QByteArray("<r><!--a--><?b?><x><?c?><!--d--></x><!--e--><y/><?f?><?g?></r>");
    QTest::newRow("escapes") << QByteArray("<r a='&lt;&amp;&gt;&quot;&apos;&#9;&#10;&#13;]]&gt;'>"
                                           "&lt;&amp;&gt; \"quoted\" 'single' ]]&gt; ]&gt; &#13;&#9;\n</r>");
    QTest::newRow("sections and entities") << QByteArray("<r><![CDATA[x < y]]>&nbsp;<?pi some data?><s/></r>");
    QTest::newRow("beyond ASCII") << QByteArray("<r t='\xc3\xbc \xe4\xb8\xad \xf0\x9f\x93\xa1'>\xc3\xbc \xe4\xb8\xad "
                                                "\xf0\x9f\x93\xa1</r>");
    QTest::newRow("declaration and document type")
        << QByteArray("<?xml version='1.0' encoding='UTF-8'?><!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.0 Strict//EN' "
                      "'http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd'><!-- before --><html/>");
}

void TemplateDocumentTest::writesAsQtDoesApartFromTheOrder()
{
    QFETCH(QByteArray, xml);
    const QDomDocument document = parseXml(xml);
    // Compares bytes and not trees, so indentation, line breaks and the choice of escapes have to
    // agree with Qt too.
    QCOMPARE(OvZrtDocument::toXml(document), savedByQt(document));

    // What only code makes.
    QDomDocument made;
    QDomElement root = made.appendChild(made.createElement("r")).toElement();
    // A parsed document cannot hold a comment that ends in a dash, since XML forbids it, but
    // createComment() takes one.
    root.appendChild(made.createComment("ends in -"));
    root.appendChild(made.createTextNode("a \"quote\""));
    made.appendChild(made.createProcessingInstruction("after", "all"));
    QCOMPARE(OvZrtDocument::toXml(made), savedByQt(made));
}

void TemplateDocumentTest::writesAttributesInTheTemplatesOrder()
{
    QVERIFY(load("<zrt><head><link rel='a' type='b' href='c'/><link href='d' rel='e'/><meta name='f' content='g'/>"
                 "</head><titlepage/></zrt>"));
    QMap<QString, QImage> images;
    const QByteArray xhtml = OvZrtDocument::toXml(m_document->result(images));
    // QDomElement does not keep the order of its attributes, so it has to be learnt from the
    // template's bytes while loading.
    QVERIFY(xhtml.contains(R"(<link rel="a" type="b" href="c"/>)"));
    QVERIFY(xhtml.contains(R"(<link href="d" rel="e"/>)"));
    // The template gives meta these two; the document's own comes by name.
    QVERIFY(xhtml.contains(R"(<meta name="f" content="g"/>)"));
    QVERIFY(xhtml.contains(R"(<meta content="text/html; charset=utf-8" http-equiv="Content-Type"/>)"));
    QVERIFY(save().contains(R"(<link rel="a" type="b" href="c"/>)"));

    // Attributes that code adds follow those that the template gave together, and a file written so reads back
    // to the same bytes.
    QVERIFY(load("<zrt><markerpage><marker type='max'/><marker type='fix' trace='max' reflimit='r'/>"
                 "<marker reflimit='r' type='fix'/></markerpage></zrt>"));
    // Saving has filled in attributes that the markers left out. The closing quotes without a
    // bracket in the checks below leave room for them.
    const QByteArray saved = save();
    QVERIFY2(saved.contains(R"(<marker type="fix" trace="max" reflimit="r")"), saved.constData());
    QVERIFY2(saved.contains(R"(<marker reflimit="r" type="fix")"), saved.constData());
    QVERIFY(load(saved));
    QCOMPARE(save(), saved);

    // Where no element gave them all, the first of those that gave the most of them together leads.
    QVERIFY(load("<zrt><head><meta name='f' content='g'/><meta http-equiv='h'/><meta content='i'/><meta a='' b=''/>"
                 "</head><titlepage/></zrt>"));
    QVERIFY(OvZrtDocument::toXml(m_document->result(images))
                .contains(R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8"/>)"));
}

void TemplateDocumentTest::keepsTheOrderOfItsOwnTemplate()
{
    const QByteArray ownOrder = R"(<link rel="a" type="b" href="c"/>)";
    // The same attributes with the same values, so only the order can tell which template it came
    // from.
    const QByteArray otherOrder = R"(<link href="c" type="b" rel="a"/>)";
    QVERIFY(load("<zrt><head>" + ownOrder + "</head><titlepage/></zrt>"));
    const QByteArray saved = save();
    QVERIFY(saved.contains(ownOrder));

    OvZrtDocument other;
    QByteArray otherTemplate = "<zrt><head>" + otherOrder + "</head><titlepage/></zrt>";
    QBuffer otherFile(&otherTemplate);
    QVERIFY(other.loadTemplateDocument(&otherFile));
    // The other document has learnt another order for the same attributes by now; this one must
    // still save by its own.
    QCOMPARE(save(), saved);
    QMap<QString, QImage> images;
    QVERIFY(m_document->resultXml(images).contains(ownOrder));
    QVERIFY(other.resultXml(images).contains(otherOrder));
    // Without a document, the order is that of the template loaded last.
    QVERIFY(OvZrtDocument::toXml(m_document->result(images)).contains(otherOrder));
}

void TemplateDocumentTest::replacesWhatXmlCannotCarry()
{
    QDomDocument document;
    QDomElement root = document.appendChild(document.createElement("r")).toElement();
    // Half of a surrogate pair, which stands for no character and has no UTF-8 form.
    root.setAttribute("a", QString("x") + QChar(0xD800) + "y");
    // Two more that XML forbids: a control character, and U+FFFF, whose UTF-8 bytes end the
    // string.
    root.appendChild(document.createTextNode(QString("control\x01character\xef\xbf\xbf")));
    root.appendChild(document.createComment(QString("\x02")));
    root.appendChild(document.createCDATASection(QString("\x03")));

    const QByteArray xml = OvZrtDocument::toXml(document);
    QVERIFY2(OvTest::isWellFormed(xml), xml.constData());
    // One replacement each in the attribute, the comment and the section and two in the text,
    // which makes five.
    QCOMPARE(QString::fromUtf8(xml).count(QChar(0xFFFD)), 5);
}

void TemplateDocumentTest::writesWhatNodesMayNotHold_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    // Two dashes may not meet inside a comment, so a blank goes between them; the text read back
    // differs from the original by that blank.
    QTest::newRow("double dash") << QByteArray("comment") << "Operator: A--B"
                                 << "Operator: A- -B";
    // Each dash gets its blank, the last one too, because a comment may not end in a dash either.
    QTest::newRow("dashes only") << QByteArray("comment") << "---"
                                 << "- - - ";
    QTest::newRow("dash at the end") << QByteArray("comment") << "ends in -"
                                     << "ends in - ";
    // Holds the mark that ends a section, between the index and the comparison. Unlike comments,
    // sections must come back unchanged.
    QTest::newRow("section end") << QByteArray("cdata") << "if (a[b[0]]>1)"
                                 << "if (a[b[0]]>1)";
    QTest::newRow("section ends only") << QByteArray("cdata") << "]]>]]>"
                                       << "]]>]]>";
    // An instruction has no escape for its end mark, so this too is broken up by a blank.
    QTest::newRow("instruction end") << QByteArray("instruction") << "a ?> b"
                                     << "a ? > b";
    // Only a reference keeps a carriage return, and the reader drops text of blanks alone.
    QTest::newRow("carriage returns in a section") << QByteArray("cdata") << "\r<a>\r\n\t</a>]]>\r\n \r"
                                                   << "\r<a>\r\n\t</a>]]>\r\n \r";
    QTest::newRow("carriage return beside blanks") << QByteArray("cdata") << " \t\r\n x \r\n"
                                                   << " \t\r\n x \r\n";
    QTest::newRow("carriage return beside a pair") << QByteArray("cdata") << "\r📡\r📡 \r"
                                                   << "\r📡\r📡 \r";
    QTest::newRow("blanks alone") << QByteArray("text") << " \t\n"
                                  << " \t\n";
    QTest::newRow("nothing") << QByteArray("text") << ""
                             << "";
    // Blanks after the target only separate it from the data and are not read back; the one at the
    // end belongs to the data and stays.
    QTest::newRow("instruction after blanks") << QByteArray("instruction") << " \tx "
                                              << "x ";
}

void TemplateDocumentTest::writesWhatNodesMayNotHold()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    QDomDocument document;
    // Named zrt so that the same bytes can also be loaded as a template.
    QDomElement root = document.appendChild(document.createElement("zrt")).toElement();
    // The casts give all branches one type, as the conditional operator needs.
    root.appendChild(kind == "comment" ? QDomNode(document.createComment(text))
                     : kind == "cdata" ? QDomNode(document.createCDATASection(text))
                     : kind == "text"  ? QDomNode(document.createTextNode(text))
                                       : QDomNode(document.createProcessingInstruction("pi", text)));

    const QByteArray xml = OvZrtDocument::toXml(document);
    QVERIFY2(OvTest::isWellFormed(xml), xml.constData());
    QVERIFY2(load(xml), qPrintable(m_errors.join('\n')));
    const QDomDocument read = parseXml(xml);
    const QDomElement readRoot = read.documentElement();
    if (kind == "cdata" || kind == "text") {
        QCOMPARE(readRoot.text(), readBack);
        // This reader turns a bare carriage return into a line feed, so the text survives only if
        // the writer used a character reference.
        QCOMPARE(parseWithLineFeeds(xml).documentElement().text(), readBack);
    } else {
        QCOMPARE(readRoot.firstChild().nodeValue(), readBack);
    }
    // What was changed on the first writing must not be changed again: "- - - " gets no further
    // blanks.
    QCOMPARE(OvZrtDocument::toXml(read), xml);
}

void TemplateDocumentTest::escapesWhereTextNodesMeet_data()
{
    // Text that code built of several nodes, which a file holds as one.
    QTest::addColumn<QByteArrayList>("kinds");
    QTest::addColumn<QStringList>("texts");
    // Neither text holds the end mark of a section, but written side by side they do, so the
    // writer has to look across the border between nodes.
    QTest::newRow("section end across texts") << QByteArrayList{"text", "text"} << QStringList{"%A%]]", ">-b"};
    // The empty text in the middle writes nothing and must not make the writer forget the two
    // brackets before it.
    QTest::newRow("section end across an empty text")
        << QByteArrayList{"text", "text", "text"} << QStringList{"]]", "", ">"};
    QTest::newRow("section end before a carriage return of a section")
        << QByteArrayList{"text", "cdata"} << QStringList{"a]]", ">\r"};
}

void TemplateDocumentTest::escapesWhereTextNodesMeet()
{
    QFETCH(QByteArrayList, kinds);
    QFETCH(QStringList, texts);
    QDomDocument document;
    QDomElement root = document.appendChild(document.createElement("zrt")).toElement();
    for (int i = 0; i < kinds.size(); ++i)
        root.appendChild(kinds.at(i) == "cdata" ? QDomNode(document.createCDATASection(texts.at(i)))
                                                : QDomNode(document.createTextNode(texts.at(i))));

    const QByteArray xml = OvZrtDocument::toXml(document);
    QVERIFY2(OvTest::isWellFormed(xml), xml.constData());
    const QDomDocument read = parseXml(xml);
    // The file cannot show where one node ended, so only the joined text is compared.
    QCOMPARE(read.documentElement().text(), texts.join(QString()));
    QCOMPARE(parseWithLineFeeds(xml).documentElement().text(), texts.join(QString()));
    QCOMPARE(OvZrtDocument::toXml(read), xml);
}

void TemplateDocumentTest::savesToItself_data()
{
    QTest::addColumn<QByteArray>("zrt");
    QTest::addColumn<QString>("text");

    const auto page = [](const QByteArray &pretext) {
        return "<zrt><custompage><pretext>" + pretext + "</pretext></custompage></zrt>";
    };
    // The second column is the text alone, without what instructions and comments hold.
    QTest::newRow("instruction in text") << page("a<?php x?>b") << "ab";
    QTest::newRow("instructions beside elements") << page("<?a?>x<b>y</b><?c d?><i/>z<?e?>") << "xyz";
    QTest::newRow("comment in text") << page("a<!--c-->b<!-- d --><i/>") << "ab";
    // The entity is not declared, so it stays a reference of its own and adds nothing to the text:
    // what remains is "a&b".
    QTest::newRow("entity in text") << page("a&nbsp;<i/>&amp;<!--c-->&nbsp;b") << "a&b";
    // The references to carriage returns are resolved in reading and have to be written as
    // references again. The ones inside the attribute are not part of the expected text.
    QTest::newRow("line breaks") << page("a&#xd;&#xa;b&#xd;<i t='&#xd;&#x9;&#xa; x'/>&#xd;c") << "a\r\nb\r\rc";
    // A description of a single blank, which a reader would drop if it were written as plain text.
    QTest::newRow("blank description") << QByteArray("<zrt><variable name='V'><![CDATA[ ]]></variable></zrt>") << " ";

    // A section that only code can give a carriage return.
    QDomDocument made;
    QDomElement pretext = made.appendChild(made.createElement("zrt"))
                              .appendChild(made.createElement("custompage"))
                              .appendChild(made.createElement("pretext"))
                              .toElement();
    pretext.appendChild(made.createCDATASection("if (a < b)\r\n\treturn;\r"));
    QTest::newRow("carriage returns in a section") << OvZrtDocument::toXml(made) << "if (a < b)\r\n\treturn;\r";
}

void TemplateDocumentTest::savesToItself()
{
    QFETCH(QByteArray, zrt);
    QFETCH(QString, text);
    QVERIFY(load(zrt));
    const QByteArray saved = save();
    // Loads the same bytes into the same document again and again, so anything that piles up from
    // one load to the next would show.
    for (int time = 1; time <= 3; ++time) {
        QCOMPARE(parseXml(saved).documentElement().text(), text);
        QCOMPARE(parseWithLineFeeds(saved).documentElement().text(), text);
        QVERIFY(load(saved));
        QCOMPARE(save(), saved);
    }
}

void TemplateDocumentTest::keepsTextBesideCommentsAndInstructions_data()
{
    QTest::addColumn<QByteArray>("pretext");
    QTest::newRow("comment before an instruction") << QByteArray("a<!-- c --><?q?>b");
    QTest::newRow("instruction before a comment") << QByteArray("x<?q?><!-- c -->y");
    QTest::newRow("two instructions") << QByteArray("a<?p?><?q r?>b");
    QTest::newRow("two comments") << QByteArray("a<!--c--><!--d-->b");
    QTest::newRow("many of both") << QByteArray("a<!--1--><?p?><!--2--><?q?><?r?>b");
    QTest::newRow("at the start") << QByteArray("<!--c--><?q?>a");
    QTest::newRow("at the end") << QByteArray("a<?q?><!--c-->");
    // The blank of the second section is text and must stay, although blanks between tags are
    // layout.
    QTest::newRow("between sections") << QByteArray("<![CDATA[a]]><!--c--><?q?><![CDATA[ ]]>");
    QTest::newRow("beside elements in the text")
        << QByteArray("a<!--c--><?q?>b<i><?p?>x<!--d--><?e?></i>c<br/><!--f-->d");
}

void TemplateDocumentTest::keepsTextBesideCommentsAndInstructions()
{
    QFETCH(QByteArray, pretext);
    const QByteArray zrt = "<zrt><custompage><pretext>" + pretext + "</pretext></custompage></zrt>";
    // The expected text is read from the template itself by the same reader, so the data needs no
    // second column.
    const QString text = streamedText(zrt, "pretext");
    QVERIFY(load(zrt));
    const QByteArray saved = save();
    for (int time = 1; time <= 3; ++time) {
        // Read as a stream because QDomDocument drops blanks. A line break or indent put between a
        // comment and an instruction would go unnoticed there but is text to other readers.
        QCOMPARE(streamedText(saved, "pretext"), text);
        QVERIFY(load(saved));
        QCOMPARE(save(), saved);
    }
}

void TemplateDocumentTest::keepsTheTemplateWhenLoadingFails_data()
{
    QTest::addColumn<QByteArray>("zrt");
    QTest::addColumn<QString>("error");

    // Only the beginning of the message is compared, so a row may leave out the line number or the
    // parser's reason.
    const QString firstPass = "Error parsing template document on line ";
    QTest::newRow("empty") << QByteArray() << "Template document is empty";
    QTest::newRow("cut off") << QByteArray("<zrt>\n<titlepage><title>x") << firstPass + "2";
    // The length is given because the bytes include zeros, at which a plain literal would end.
    QTest::newRow("binary") << QByteArray("\x89PNG\0\0\xff", 7) << firstPass;
    // Well-formed until %BAD% is replaced with "R&D", whose bare ampersand breaks it. That is why
    // the error comes from the second pass.
    QTest::newRow("bad value") << QByteArray("<zrt>%BAD%</zrt>")
                               << "Error parsing template (pass 2) document on line 1";
    QTest::newRow("nested without end") << QByteArray("<zrt>&nbsp;" + QByteArray("<a>").repeated(200000)) << firstPass;

    QByteArray entities = "<!ENTITY e0 'xxxxxxxxxx'>";
    // Each entity is ten times the one before: e0 has 10 characters, e1 has 100, and e9 would have
    // 10 to the power of 10.
    for (int i = 1; i < 10; ++i)
        entities +=
            "<!ENTITY e" + QByteArray::number(i) + " '" + ("&e" + QByteArray::number(i - 1) + ";").repeated(10) + "'>";
    QTest::newRow("swelling entities") << QByteArray("<!DOCTYPE zrt [" + entities + "]><zrt>&e9;</zrt>") << firstPass;
}

void TemplateDocumentTest::keepsTheTemplateWhenLoadingFails()
{
    QFETCH(QByteArray, zrt);
    QFETCH(QString, error);
    QVERIFY(load("<zrt><variable name='AA' default='1'/><titlepage><title>Kept</title></titlepage></zrt>"));
    const QString before = outline(parseXml(save()));

    QVERIFY(!load(zrt, {{"BAD", "R&D"}}));
    // A failed load reports one error and stops there.
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_errors.first().left(error.size()), error);
    // The document held before must come through whole, so a load may replace it only once the new
    // one has succeeded.
    QCOMPARE(outline(parseXml(save())), before);
}

void TemplateDocumentTest::refusesTemplatesThatBuildTooMuch()
{
    // The parent only starts the child and judges its result; the work below is done in the child,
    // which comes here as well and goes on.
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("refusesTemplatesThatBuildTooMuch", OvTest::HostileFilesTimeoutMs));
        return;
    }
    // Holds for the whole process, so it must be set in the child and not where the other tests
    // still have to run.
    OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
    QVERIFY(load("<zrt><titlepage><title>Kept</title></titlepage></zrt>"));
    const QString before = outline(parseXml(save()));
    for (const auto &[name, xml] : OvTest::filesThatBuildTooMuch("zrt")) {
        QVERIFY2(!load(xml), name);
        // The expected reason comes from the same check that refuses the file, so the test does
        // not repeat its wording.
        QVERIFY2(m_errors.last().contains(Ov::findXmlExcess(xml)->message()), name);
    }
    // The attribute order is learnt with a stream reader, which gives elements their defaults.
    for (const auto &[name, xml] : OvTest::filesThatCostAStreamReader("zrt"))
        QVERIFY2(!load(xml), name);
    QCOMPARE(outline(parseXml(save())), before);
    // The counterpart: ten thousand titles that each get a default attribute are a lot but still
    // allowed, so the bound must not be too tight.
    QVERIFY(load("<!DOCTYPE zrt [<!ATTLIST title size CDATA '12'>]><zrt><titlepage>"
                 + QByteArray("<title>Kept</title>").repeated(10'000) + "</titlepage></zrt>"));
}

void TemplateDocumentTest::loadsAndSavesManyAttributeSetsAtOnce()
{
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("loadsAndSavesManyAttributeSetsAtOnce", OvTest::HostileFilesTimeoutMs));
        return;
    }
    // A megabyte of elements that each have a set of attributes of their own, in an order not by name.
    QByteArray zrt = "<zrt><titlepage><title>Kept</title></titlepage>";
    // Runs until the template has a mebibyte. Each element has z before a numbered name, so
    // sorting by name would turn the pair round and be noticed.
    for (int i = 0; zrt.size() < (1 << 20); ++i)
        zrt += "<p z=\"\" a" + QByteArray::number(i) + "=\"\"/>";
    QVERIFY(load(zrt + "</zrt>"));
    QVERIFY(m_errors.isEmpty());
    const QByteArray saved = save();
    QVERIFY(saved.contains("<p z=\"\" a0=\"\"/>"));
    QVERIFY(load(saved));
    QCOMPARE(save(), saved);
}

void TemplateDocumentTest::refusesDeepTemplatesBehindFaults()
{
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("refusesDeepTemplatesBehindFaults"));
        return;
    }
    for (const auto &[name, head] : OvTest::faultsTheDomReadsPast()) {
        // The smaller depth has to be refused with the same message as the huge one, whatever
        // fault stands before it.
        for (const int depth : {101, 100'000}) {
            QVERIFY2(!load(OvTest::deepBehind(head, depth)), name);
            QVERIFY2(m_errors.last().contains(Ov::xmlDepthMessage()), name);
        }
    }
}

void TemplateDocumentTest::reportsDeviceProblems()
{
    // Its folder does not exist, so opening fails for reading here and for writing below.
    QFile missing("/nonexistent/a.zrt");
    QVERIFY(!m_document->loadTemplateDocument(&missing));

    QBuffer buffer;
    buffer.setData("<zrt><titlepage/></zrt>");
    QVERIFY(m_document->loadTemplateDocument(&buffer));
    QVERIFY(m_document->loadTemplateDocument(&buffer));
    QVERIFY(!m_document->loadTemplateDocument(&buffer));

    // This device can be opened, but writing to it fails for lack of space, so the error shows up
    // only when the bytes go out.
    QFile fullDisk("/dev/full");
    QVERIFY(!m_document->saveTemplateDocument(&missing));
    QVERIFY(!m_document->saveTemplateDocument(&fullDisk));
    QCOMPARE(m_errors, QStringList({"Could not read template document", "Template document is empty",
                                    "Could not save template document", "Could not save template document"}));
}

void TemplateDocumentTest::assemblesXhtml()
{
    QMap<QString, QImage> images;
    // Without a template the result is still a complete XHTML skeleton with an empty title and
    // body.
    QCOMPARE(outline(m_document->result(images).documentElement()),
             "html[xmlns=http://www.w3.org/1999/xhtml]"
             "(head(meta[content=text/html; charset=utf-8 http-equiv=Content-Type] title('')) body)");

    QVERIFY(load("<zrt><head><link href='a.css'/></head><titlepage><title>First</title></titlepage>"
                 "<custompage><content>&nbsp;<img src='b.png'/></content></custompage></zrt>"));
    const QByteArray xhtml = OvZrtDocument::toXml(m_document->result(images));
    QVERIFY(OvTest::isWellFormed(xhtml));
    const QDomDocument report = parseXml(xhtml);
    QCOMPARE(report.doctype().publicId(), "-//W3C//DTD XHTML 1.0 Strict//EN");
    // The title of the first page becomes the document's title and comes ahead of what the
    // template's head adds.
    QVERIFY(outline(report).contains("title('First') link[href=a.css]) body(div[class=assembly page]"));
    // The last child of the root is the body, which has one child for each of the two pages.
    QCOMPARE(report.documentElement().lastChild().childNodes().count(), 2);
    // The map names each file that the document links, the style sheet too, not just pictures that
    // were drawn.
    QCOMPARE(images.keys(), QStringList({"a.css", "b.png"}));
}

void TemplateDocumentTest::generatesATemplate()
{
    // A bare layout scene is of no type that a page exists for, so the generator has to put a page
    // with an explanation in its place.
    OvGraphicsLayoutScene scene;
    scene.setName("Odd");
    const QDomDocument generated = OvZrtDocument::createTemplateFromSceneSetup({&scene});
    const QString tree = outline(generated);

    QVERIFY(tree.contains("footer(#footer fields will show up on every page field[label= position=left](#add content"));
    QVERIFY(tree.contains("titlepage(title('%RECORDING_TITLE%') content(p('%RECORDING_COMMENT%'))) "
                          "custompage(title('Odd not supported') content(p('Sorry, but scenes of type Odd are"));
    QCOMPARE(tree.count("min-width"), 40);
    // One of the 40 rules by paper width: at 25 cm the picture gets 23.
    QVERIFY(tree.contains("(min-width: 25cm) { img.scene-graphic { width: 23cm; } }\n"));
    QVERIFY(load(OvZrtDocument::toXml(generated)));
    QCOMPARE(m_errors, QStringList());
}

void TemplateDocumentTest::runsAgainFromItsOwnSignal()
{
    QObject owner;
    // Turns null when the processor is deleted, which is how the test sees the end of the second
    // run.
    const QPointer<OvReplayProcessor> processor = replay(3, &owner);
    QVERIFY(load("<zrt><probepage/></zrt>"));

    int sweeps = 0;
    QList<int> results;
    connect(m_document.get(), &OvZrtDocument::processedSweep, &owner, [&] { ++sweeps; });
    connect(m_document.get(), &OvZrtDocument::processingFinished, &owner, [&](int count) {
        results += count;
        // Starts the second run from inside the signal of the first, so the document must be done
        // with the first before it emits. The count keeps the second end from starting a third
        // run.
        if (results.size() == 1)
            m_document->processData(processor, true);
    });
    // This run must leave the processor alive, because the slot above uses it again and only then
    // gives it away.
    QVERIFY(m_document->processData(processor, false));

    QTRY_VERIFY(!processor);
    QCOMPARE(results, QList<int>({3, 3}));
    // Two runs of three sweeps each. The log below has one render for each run and not for each
    // sweep.
    QCOMPARE(sweeps, 6);
    QCOMPARE(ProbePage::log.join(' '), "start render release start render release");
    QCOMPARE(m_errors.value(0), "from the page");
}

void TemplateDocumentTest::endsEveryRun_data()
{
    QTest::addColumn<int>("sweeps");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("log");

    QTest::newRow("empty recording") << 0 << "" << 0 << "start render release";
    // Cancelling comes before the event loop has run, so even a recording without sweeps ends with
    // -1 and not with 0.
    QTest::newRow("empty and cancelled") << 0 << "cancel" << -1 << "start render release";
    QTest::newRow("cancelled") << 3 << "cancel" << -1 << "start render release";
    QTest::newRow("template dropped") << 3 << "reset" << -1 << "start render release";
    // The only case without a render: with the processor gone there is nothing to draw from, but
    // the page is still released.
    QTest::newRow("processor deleted") << 3 << "delete" << -1 << "start release";
}

void TemplateDocumentTest::endsEveryRun()
{
    QFETCH(int, sweeps);
    QFETCH(QString, event);
    QObject owner;
    OvReplayProcessor *processor = replay(sweeps, &owner);
    QVERIFY(load("<zrt><probepage/></zrt>"));
    QSignalSpy finished(m_document.get(), &OvZrtDocument::processingFinished);

    m_document->processData(processor);
    // processData() only sets the run going. The end comes later from the event loop, so a caller
    // can still connect or cancel after the call.
    QCOMPARE(finished.count(), 0);
    if (event == "cancel")
        m_document->cancelProcessing();
    else if (event == "reset")
        m_document->reset();
    else if (event == "delete")
        delete processor;

    QCoreApplication::processEvents();
    QTRY_COMPARE(finished.count(), 1);
    // The run has ended by now, so cancelling must not emit a second end.
    m_document->cancelProcessing();
    QCOMPARE(finished.count(), 1);
    // QTEST compares with the column of that name in the current data row.
    QTEST(finished.first().first().toInt(), "result");
    QTEST(ProbePage::log.join(' '), "log");
}

void TemplateDocumentTest::reportsProgress()
{
    QObject owner;
    OvReplayProcessor *processor = replay(3, &owner);
    // An hour between sweeps, so the player does not move on by itself during the test and the one
    // step below is the only sweep.
    processor->setPlaybackDelay(3600 * 1000);
    QSignalSpy progress(m_document.get(), &OvZrtDocument::progress);

    m_document->processData(processor);
    processor->advancePlayback();
    // Waits for a signal that comes after this point: progress arrives through the event loop and
    // not during advancePlayback().
    QVERIFY(progress.wait());
    QCOMPARE(progress.first().first().toInt(), 1);
}

OV_TEST_MAIN(TemplateDocumentTest)
#include "tst_templatedocument.moc"

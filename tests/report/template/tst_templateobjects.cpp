/*
 * Pins down how template XML is read, turned into HTML and written back. Cases that build or
 * rewrite markup parse a small document, hand its elements to the template objects and compare the
 * result in the compact text form made by outline(). Attribute reading and token search are
 * checked directly on static helpers, and link collection through the keys of an image map.
 */
#include "report/pages/ovzrtpageelement.h"
#include "report/pages/ovzrtstandardpage.h"
#include "report/template/ovzrthtmlcontent.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"

using OvTest::outline;
using OvTest::parseXml;

// Qt Test runs each private slot as a case, and a slot ending in _data supplies the rows for its
// namesake. Q_OBJECT stands in a source file here, so the generated moc code has to be included
// after the class.
class TemplateObjectsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAttributes_data();
    void readsAttributes();
    void findsTokens();
    void fragmentsKeepEveryNode();
    void linksStayInsideTheFolder();
    void pageStandsBetweenHeaderAndFooter();
    void writesPagesAndFieldsBack();
};

void TemplateObjectsTest::readsAttributes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("integer");

    // The auto value is -1, the default 7.
    QTest::newRow("word") << "On" << true << 7.0 << 7;
    QTest::newRow("auto") << "AUTO" << false << -1.0 << -1;
    // An empty attribute still counts as present: the boolean is false although the caller's
    // fallback is true, while both numbers take their default.
    QTest::newRow("empty") << "" << false << 7.0 << 7;
    QTest::newRow("positive") << "2" << true << 2.0 << 2;
    QTest::newRow("negative") << "-1" << false << -1.0 << -1;
    // The integer is cut towards zero, so -2.5 gives -2 and not -3.
    QTest::newRow("fraction") << "-2.5" << false << -2.5 << -2;
    // Trailing text spoils the whole number: the result is the default 7, not 12.
    QTest::newRow("with unit") << "12cm" << false << 7.0 << 7;
    QTest::newRow("nan") << "nan" << false << 7.0 << 7;
    QTest::newRow("infinite") << "-inf" << false << 7.0 << 7;
    // 3e9 fits a double but exceeds 2147483647, the largest 32-bit int, so only the integer reader
    // falls back to 7.
    QTest::newRow("beyond int") << "3e9" << false << 3e9 << 7;
}

void TemplateObjectsTest::readsAttributes()
{
    QFETCH(QString, text);
    const QDomDocument document = parseXml("<e a='" + text.toUtf8() + "'/>");
    const QDomElement element = document.documentElement();

    QTEST(OvZrtObject::testBoolean(element, "a", true), "boolean");
    QTEST(OvZrtObject::numericOrAuto(element, "a", -1, 7), "number");
    QTEST(OvZrtObject::integerOrAuto(element, "a", -1, 7), "integer");
    // The fallback applies to an absent attribute only.
    QVERIFY(OvZrtObject::testBoolean(element, "missing", true));
}

void TemplateObjectsTest::findsTokens()
{
    // The percent sign that closes AB is used up, so CD is not found after it. A single letter, a
    // trailing underscore, lower case and the digit in A0B all disqualify a name, and the second
    // AB is not listed again.
    QCOMPARE(OvZrtObject::findVariableTokens("%B_1% %AB%CD% %A% %AB_% %A0B% %ab% 50% %AB#% %AB%"),
             QStringList({"B_1", "AB", "AB#"}));
}

void TemplateObjectsTest::fragmentsKeepEveryNode()
{
    OvZrtHtmlContent content;
    content.setTemplate(parseXml("<e>one<!--two--><b c='d'>three</b></e>").documentElement());

    const QDomDocument target = parseXml("<e a='1'><first/><last><inner/></last></e>");
    QDomElement element = target.documentElement();
    // The second argument is the node to insert before, so the fragment lands between first and
    // last, with its text, comment and element in their old order.
    OvZrtAssembly::insertHtmlContent(element, element.lastChild(), &content);
    QCOMPARE(outline(element), "e[a=1](first 'one' #two b[c=d]('three') last(inner))");

    // Rewriting replaces the children, including those inserted above, but leaves the element's
    // own attribute a=1 alone.
    content.rewriteTemplateNode(element);
    QCOMPARE(outline(element), "e[a=1]('one' #two b[c=d]('three'))");
}

void TemplateObjectsTest::linksStayInsideTheFolder()
{
    // A path is judged by where it leads, not by its dots: images/../logo.png stays in the folder,
    // ..dots.css is an ordinary file name, and a/../../x climbs out. The upper-case IMG is not
    // collected, yet the link nested in it is.
    const QDomDocument html = parseXml(R"(<p>
        <img src='plot.png'/> <IMG src='upper.png'><a href='images/../logo.png'/></IMG> <link href='..dots.css'/>
        <a href='https://example.org/'/> <a href='http://example.org/'/> <a href='#top'/> <a href='/etc/passwd'/>
        <a href='..'/> <a href='../../x'/> <script src='a/../../x'/> <img src=':/default.conf'/></p>)");
    // An image already in the map must survive. Newly found references are added under the path as
    // written, with a null image to be filled later.
    QMap<QString, QImage> images{{"plot.png", QImage(1, 1, QImage::Format_RGB32)}};
    OvZrtAssembly::insertExternalReferences(html, images, "p");

    QCOMPARE(images.keys(), QStringList({"..dots.css", "https://example.org/", "images/../logo.png", "plot.png"}));
    QVERIFY(!images.value("plot.png").isNull());
    QVERIFY(images.value("..dots.css").isNull());
}

void TemplateObjectsTest::pageStandsBetweenHeaderAndFooter()
{
    // The body parts are deliberately out of order, since the result must follow title, pretext,
    // content, posttext. The position Center with a capital matches no side, so that field ends up
    // on the left.
    const QDomDocument source = parseXml(R"(<zrt>
        <header><field position='right' label='R'><img src='logo.png'/></field><field position='Center'>x</field></header>
        <page><content>c</content><posttext>after</posttext><title>T</title><pretext>before</pretext></page></zrt>)");
    OvZrtPageElement header;
    OvZrtPageElement footer;
    OvZrtStandardPage page;
    header.setTemplate(source.documentElement().firstChildElement());
    page.setTemplate(source.documentElement().lastChildElement());
    // The page is given pointers, so header and footer are declared before it and outlive it.
    page.setHeader(&header);
    page.setFooter(&footer);

    QMap<QString, QImage> images;
    // Sides come out as right, center, left, and an empty side still gets its table with the
    // heading row. The footer never received a template but still yields its three empty
    // paragraphs.
    QCOMPARE(outline(page.result(images).documentElement()),
             "div[class=assembly page]("
             "div[class=page-header](p[class=block pretext] p[class=block content]("
             "div[class=field-right](table(tr(th(' ')) tr(td('R') td(img[src=logo.png])))) "
             "div[class=field-center](table(tr(th(' ')))) "
             "div[class=field-left](table(tr(th(' ')) tr(td td('x'))))) p[class=block posttext]) "
             "h1[class=page-title]('T') "
             "p[class=block pretext]('before') p[class=block content]('c') p[class=block posttext]('after') "
             "div[class=page-footer](p[class=block pretext] p[class=block content] p[class=block posttext]))");
    QCOMPARE(images.keys(), QStringList("logo.png"));

    // The page was not told about this change; the next result() has to pick it up through the
    // header pointer.
    header.setTemplate(parseXml("<header><field label='new'/></header>").documentElement());
    QVERIFY(outline(page.result(images)).contains("td('new')"));
}

void TemplateObjectsTest::writesPagesAndFieldsBack()
{
    const QDomDocument source = parseXml(R"(<zrt>
        <footer><field position='%SIDE%'/><field label='L' position='middle'>x</field><pretext>p</pretext></footer>
        <page a='1'><content>c</content><posttext/><junk/><pretext>before</pretext><title>T</title></page></zrt>)");
    OvZrtPageElement footer;
    OvZrtStandardPage page;
    footer.setTemplate(source.documentElement().firstChildElement());
    page.setTemplate(source.documentElement().lastChildElement());

    // An unresolved token such as %SIDE% is written back untouched, whereas the unknown position
    // middle becomes left. Absent or empty parts and unknown elements like junk are dropped.
    QCOMPARE(outline(footer.rewriteTemplateNode(footer.templateNode())),
             "footer(pretext('p') field[position=%SIDE%] field[label=L position=left]('x'))");
    QCOMPARE(outline(page.rewriteTemplateNode(page.templateNode())),
             "page[a=1](title('T') pretext('before') content('c'))");

    footer.reset();
    page.reset();
    QVERIFY(footer.isNull() && page.isNull() && page.templateNode().isNull());
}

OV_TEST_MAIN(TemplateObjectsTest)
#include "tst_templateobjects.moc"

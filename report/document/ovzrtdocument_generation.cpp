/*
 * Builds a report template from a list of scenes. createTemplateFromSceneSetup() puts a head with
 * the style sheet, a header, a footer and a title page under the "zrt" root, then one page for
 * each scene in list order. fillScenePage() offers the scene to the builders in the static
 * m_templateBuilders; the one that accepts it gives the page its tag, and a scene that all refuse
 * gets a "custompage" with a notice. QDomElement is a handle to a shared node, so the helpers take
 * it by value and still change the document.
 */
#include "report/document/ovzrtdocument.h"

#include "graphics/scenes/base/ovgraphicsscene.h"
#include "report/pages/ovzrtpageelement.h"

namespace {

constexpr char LayoutRules[] = R"(
body              { counter-reset: pagecount 0 section 0; }
.page             { page-break-before: always; }
.pagenumber:after { content: counter(pagecount); }
h1:before         { counter-increment: section; content: counter(section) ' - '; }
.block            { clear: both; }
.field-left       { clear: none; position: relative; width: 33%; float: right; }
.field-center     { clear: none; position: relative; width: 33%; float: right; }
.field-right      { clear: none; position: relative; width: 33%; float: right; }
@page             { counter-increment: pagecount; }
tr                { vertical-align: top; }
th                { text-align: left; padding: 5px; }
td                { padding-right: 12px; }
)";

constexpr char AppearanceRules[] = R"(@media screen {
    .header { display: none; }
    .footer { display: none; }
}
@media print {
    .page-separator { display: none; }
}
body              { font-family: Verdana; }
.page-footer      { font-size: x-small; }
.page-header      { font-size: x-small; }
.marker           { font-size: small; }
.limit-unsafe     { color: red; }
.limit-safe       { color: darkgreen; }
h1                { font-size: 200%; }
h2                { font-size: 150%; }
h3                { font-size: 125%; }
h4                { font-size: 110%; }
)";

// Makes one print rule for each whole centimetre of page width from 10 to 49. Integer division
// rounds the image width down: 21 gives 21 * 92 / 100 = 19 cm. Paper narrower than 10 cm matches
// no rule, and paper wider than 49 cm keeps the 45 cm of the last.
QString imageWidthRules()
{
    constexpr int NarrowestPaperCm = 10;
    constexpr int WidestPaperCm = 49;
    constexpr int ImagePercent = 92;

    QString rules;
    // The widths must ascend. Paper of 21 cm matches the rules for 10 to 21 alike, and among rules
    // of equal weight CSS takes the last.
    for (int paper = NarrowestPaperCm; paper <= WidestPaperCm; ++paper) {
        rules += QStringLiteral("@media print and (min-width: %1cm) { img.scene-graphic { width: %2cm; } }\n")
                     .arg(paper)
                     .arg(paper * ImagePercent / 100);
    }
    return rules;
}

void fillHead(QDomElement head)
{
    head.appendChild(
        head.ownerDocument().createComment(QStringLiteral("<head> can be used for defining stylesheets or scripts")));
    const QString styleSheet = QLatin1String(LayoutRules) + imageWidthRules() + QLatin1String(AppearanceRules);
    OvZrtObject::appendElement(head, QStringLiteral("style"), styleSheet)
        .setAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
}

void fillTextPage(const QDomElement &page, const QString &title, const QString &text)
{
    OvZrtObject::appendElement(page, QStringLiteral("title"), title);
    OvZrtObject::appendElement(OvZrtObject::appendElement(page, QStringLiteral("content")), QStringLiteral("p"), text);
}

} // namespace

QDomDocument OvZrtDocument::createTemplateFromSceneSetup(const QList<OvGraphicsScene *> &scenes)
{
    registerDefaultPageClasses();

    QDomDocument document;
    const QDomElement root = document.appendChild(document.createElement(QStringLiteral("zrt"))).toElement();
    fillHead(appendElement(root, QStringLiteral("head")));
    for (const QString &tag : {QStringLiteral("header"), QStringLiteral("footer")}) {
        QDomElement element = appendElement(root, tag);
        OvZrtPageElement::createDefaultTemplate(element);
    }
    fillTextPage(appendElement(root, QStringLiteral("titlepage")), QStringLiteral("%RECORDING_TITLE%"),
                 QStringLiteral("%RECORDING_COMMENT%"));

    // The tag "page" is provisional: fillScenePage() renames the element on each of its paths.
    for (OvGraphicsScene *scene : scenes)
        fillScenePage(scene, appendElement(root, QStringLiteral("page")));
    return document;
}

void OvZrtDocument::fillScenePage(OvGraphicsScene *scene, QDomElement page)
{
    // QMap iterates in key order, so if several builders would accept a scene, the tag that sorts
    // first wins, whatever the order of registration.
    for (auto builder = m_templateBuilders.cbegin(); builder != m_templateBuilders.cend(); ++builder) {
        // The same element goes on to the next builder, so anything a refusing builder had added
        // would stay on the page.
        if (builder.value()(scene, page)) {
            page.setTagName(builder.key());
            return;
        }
    }
    page.setTagName(QStringLiteral("custompage"));
    fillTextPage(
        page, tr("%1 not supported").arg(scene->name()),
        tr("Sorry, but scenes of type %1 are currently not supported for report templates.").arg(scene->name()));
}

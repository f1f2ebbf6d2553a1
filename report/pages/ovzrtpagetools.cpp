/*
 * Translates between template words and the values they select, builds the small DOM pieces that
 * pages share, and paints scenes and colours for white paper. The functions keep no state. Readers
 * and writers come in pairs, such as traceWord() and traceForWord() or scalingWord() and
 * isLogarithmic(), and a change to one must be matched in the other, or saved templates read back
 * differently.
 */
#include "report/pages/ovzrtpagetools_p.h"

#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/display/ovcolorcontrast.h"
#include "report/template/ovzrtobject.h"

#include <QGraphicsScene>
#include <QPainter>

#include <cmath>

namespace OvZrt {

namespace {

// "word" is what gets written, "beginning" is what is accepted. "average" begins with "av" but not
// with "avg", hence the shorter form. Every word starts with its own beginning, so what is written
// can be read back.
constexpr struct
{
    OvSweepProcessor::TraceId id;
    const char *word;
    const char *beginning;
} Traces[] = {
    {OvSweepProcessor::HeadTrace, "end", "end"},
    {OvSweepProcessor::MaximumTrace, "max", "max"},
    {OvSweepProcessor::AverageTrace, "avg", "av"},
    {OvSweepProcessor::MinimumTrace, "min", "min"},
};

} // namespace

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString traceWord(int traceId)
{
    for (const auto &trace : Traces) {
        if (trace.id == traceId)
            return QLatin1String(trace.word);
    }
    return {};
}

int traceForWord(const QString &word)
{
    for (const auto &trace : Traces) {
        if (word.startsWith(QLatin1String(trace.beginning), Qt::CaseInsensitive))
            return trace.id;
    }
    return OvSweepProcessor::MaximumTrace;
}

QString scalingWord(bool logarithmic)
{
    return logarithmic ? QStringLiteral("log10") : QStringLiteral("linear");
}

bool isLogarithmic(const QDomElement &scaling)
{
    // Case matters here: "log" and "log10" are logarithmic, while "Log10" and a missing mode are
    // linear.
    return scaling.attribute(QStringLiteral("mode")).startsWith(QLatin1String("log"));
}

const emu_entry *unitOf(const QDomElement &scaling)
{
    return emu_find(OvZrtObject::integerOrAuto(scaling, QStringLiteral("unit"), EMU_INVALID, EMU_INVALID));
}

const emsi_unit *prefixForLevel(double level, const emu_entry *unit)
{
    return emu_is_linear(unit) ? emsi_find_scale(level, EMSI_TWO_DIGITS) : nullptr;
}

const emsi_unit *prefixForExponent(double exponent)
{
    // Asking for two digits shifts the borders by one: 10^3 stays 1000 without a prefix, and 10^4
    // becomes 10 kilo.
    return exponent == AutoLevel ? nullptr : emsi_find_scale(std::pow(10.0, exponent), EMSI_TWO_DIGITS);
}

int exponentForPrefix(const emsi_unit &prefix)
{
    // Three exponents select each prefix. Rounding can push the lowest of them over the edge.
    constexpr int ToMiddleExponent = 2;
    // Kilo has the factor 1000, so 3 + 2 gives 5, the middle of 4 to 6. The logarithm is rounded
    // because it may miss the whole number by a hair, and a plain cast could then be off by one.
    return int(std::lround(std::log10(prefix.factor))) + ToMiddleExponent;
}

void setAttributes(QDomElement element, const Attributes &attributes)
{
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        element.setAttribute(it.key(), it.value());
}

QDomElement appendEmptyElement(const QDomElement &parent, const QString &tagName, const Attributes &attributes)
{
    QDomElement element = OvZrtObject::appendElement(parent, tagName);
    setAttributes(element, attributes);
    return element;
}

void appendImage(const QDomElement &parent, const QString &fileName, const QString &description)
{
    // This only names the file. The picture itself has to reach the image map under the same name,
    // as OvZrtScenePage::mainContent() sees to.
    appendEmptyElement(parent, QStringLiteral("img"),
                       {{QStringLiteral("src"), fileName},
                        {QStringLiteral("alt"), description},
                        {QStringLiteral("class"), QStringLiteral("scene-graphic")}});
}

void appendHeaderRow(const QDomElement &table, const QStringList &titles)
{
    const QDomElement row = OvZrtObject::appendElement(table, QStringLiteral("tr"));
    for (const QString &title : titles)
        OvZrtObject::appendElement(row, QStringLiteral("th"), title);
}

QDomElement appendCell(const QDomElement &row, const QString &text)
{
    return OvZrtObject::appendElement(row, QStringLiteral("td"), text);
}

void markVerdict(QDomElement cell, bool safe)
{
    cell.setAttribute(QStringLiteral("class"), safe ? QStringLiteral("limit-safe") : QStringLiteral("limit-unsafe"));
}

QString noValueText()
{
    return QStringLiteral("-");
}

QImage renderOnPaper(QGraphicsScene &scene)
{
    QImage image(scene.sceneRect().size().toSize(), QImage::Format_RGB32);
    // An empty scene rectangle ends here as well as a lack of memory; a painter could not begin on
    // such an image.
    if (image.isNull())
        return image;
    // The pixels of a new QImage are uninitialized, and the scene need not cover all of them.
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter);
    // The painter still points at this image and has to let go of it before it is returned.
    painter.end();
    return image;
}

QColor legibleOnPaper(QColor color)
{
    constexpr int Step = 110;
    // Translucency only pales a colour on white, so the text is drawn opaque.
    color.setAlpha(255);
    // Each round divides the brightness by 1.1 and keeps the hue. The contrast climbs towards the
    // 21 to 1 of black on white, so the loop ends; a colour that is dark enough already is not
    // darkened at all.
    while (OvColorContrast::ratio(color, Qt::white) < OvColorContrast::LegibleText)
        color = color.darker(Step);
    return color;
}

} // namespace OvZrt

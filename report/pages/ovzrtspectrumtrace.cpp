/*
 * Connects one "trace" element of a template with one curve in the plot. setTemplate() stores the
 * wishes, and apply() carries them out: it withdraws the curve of the earlier call, finds a
 * processor trace in the plot or makes a limit or static trace, then sets its pen, label and
 * legend row. createTemplateFromScene() goes the other way and describes the curves of a scene as
 * elements. Both directions rely on typeMap, a static table that setupTypeMap() must have filled.
 */
#include "report/pages/ovzrtspectrumtrace.h"

#include "core/sweep/limits/ovlimit.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"
#include "graphics/widgets/traces/ovspectrumlimittrace.h"
#include "graphics/widgets/traces/ovspectrumprocessortrace.h"
#include "graphics/widgets/traces/ovspectrumreferencetrace.h"
#include "report/pages/ovzrtpagetools_p.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>

using namespace OvZrt;

namespace {

/// The pens of the processor traces are meant for a black screen, and too pale for paper.
constexpr int PaperDarkness = 120;

/// The "type" and "src" that name \a trace; empty when a template cannot.
Attributes identify(const OvSpectrumTrace *trace)
{
    // Without a source, a limit or static trace could not be found again from the template, so it
    // gets no attributes and the caller skips it.
    const auto stored = [](int type, const QString &source) {
        return source.isEmpty() ? Attributes()
                                : Attributes{{QStringLiteral("type"), OvZrtSpectrumTrace::typeMap.key(type)},
                                             {QStringLiteral("src"), source}};
    };

    if (const auto *processorTrace = qobject_cast<const OvSpectrumProcessorTrace *>(trace)) {
        const QString word = traceWord(processorTrace->traceId());
        return word.isEmpty() ? Attributes() : Attributes{{QStringLiteral("type"), word}};
    }
    if (const auto *limitTrace = qobject_cast<const OvSpectrumLimitTrace *>(trace))
        return stored(OvZrtSpectrumTrace::LimitType, limitTrace->limitName());
    if (const auto *referenceTrace = qobject_cast<const OvSpectrumReferenceTrace *>(trace))
        return stored(OvZrtSpectrumTrace::StaticType, referenceTrace->filename());
    return {};
}

} // namespace

QMap<QString, int> OvZrtSpectrumTrace::typeMap;

// Fills the table once; later calls return at once. The loop needs the processor trace ids to be
// consecutive, and LimitType and StaticType must stay outside their range, because key() looks
// words up by id and needs each id to be unique.
void OvZrtSpectrumTrace::setupTypeMap()
{
    if (!typeMap.isEmpty())
        return;
    for (int id = OvSweepProcessor::HeadTrace; id <= OvSweepProcessor::MinimumTrace; ++id)
        typeMap.insert(traceWord(id), id);
    typeMap.insert(QStringLiteral("limit"), LimitType);
    typeMap.insert(QStringLiteral("static"), StaticType);
}

// The type starts as the maximum trace, but m_processorTraceId stays NoTrace until setTemplate()
// names a processor trace.
OvZrtSpectrumTrace::OvZrtSpectrumTrace(QObject *parent)
    : OvZrtObject(parent)
    , m_type(OvSweepProcessor::MaximumTrace)
{
    setupTypeMap();
}

// The plot trace is held by a QPointer and is not deleted here.
OvZrtSpectrumTrace::~OvZrtSpectrumTrace() = default;

// Leaves m_plotTrace alone, so that the next apply() can still withdraw the curve that is in the
// plot.
void OvZrtSpectrumTrace::reset()
{
    OvZrtObject::reset();
    m_type = OvSweepProcessor::MaximumTrace;
    m_processorTraceId = NoTrace;
    m_enabled = false;
    m_legend.clear();
    m_color.clear();
    m_label.clear();
    m_source.clear();
    m_tokens = OvZrtTokenAttributes();
}

bool OvZrtSpectrumTrace::isNull() const
{
    return false;
}

void OvZrtSpectrumTrace::setTemplate(const QDomElement &element)
{
    if (element.isNull())
        return;

    // A missing "type" means "max", and case does not matter: "MAX" finds the same entry. A word
    // that is not in the table leaves the type and the trace id as they were.
    const auto type = typeMap.constFind(element.attribute(QStringLiteral("type"), QStringLiteral("max")).toLower());
    if (type != typeMap.cend()) {
        m_type = *type;
        if (m_type != LimitType && m_type != StaticType)
            m_processorTraceId = m_type;
    }
    m_enabled = testBoolean(element, QStringLiteral("enabled"), true);
    m_legend = element.attribute(QStringLiteral("legend"));
    m_label = element.attribute(QStringLiteral("label"));
    m_color = element.attribute(QStringLiteral("color"));
    m_source = element.attribute(QStringLiteral("src"));
    m_tokens = OvZrtTokenAttributes(element);
    // A new template may name another curve, so the default colour has to be chosen afresh.
    m_defaultColor = QColor();
}

QDomNode OvZrtSpectrumTrace::rewriteTemplateNode(QDomElement element)
{
    const auto writeText = [&element](const QString &name, const QString &text) {
        if (!text.isEmpty())
            element.setAttribute(name, text);
    };

    clearDomElement(element);
    element.setAttribute(QStringLiteral("enabled"), flagText(m_enabled));
    element.setAttribute(QStringLiteral("type"), typeMap.key(m_type));
    writeText(QStringLiteral("color"), m_color);
    writeText(QStringLiteral("legend"), m_legend);
    writeText(QStringLiteral("label"), m_label);
    // "src" is written for these two types even when empty; one that was given with a processor
    // trace is dropped.
    if (m_type == LimitType || m_type == StaticType)
        element.setAttribute(QStringLiteral("src"), m_source);
    // Comes last, so that the plain values written above do not replace what is restored.
    m_tokens.restore(element);
    return element;
}

void OvZrtSpectrumTrace::createTemplateFromScene(OvGraphicsSpectrumScene *scene, QDomElement &page)
{
    // This method is static and may run before any object has filled the table that identify()
    // uses.
    setupTypeMap();
    const QList<OvSpectrumTrace *> traces = scene->spectrumWidget()->traces();
    for (const OvSpectrumTrace *trace : traces) {
        Attributes attributes = identify(trace);
        if (attributes.isEmpty())
            continue;
        attributes.insert(QStringLiteral("enabled"), flagText(trace->isActive()));
        attributes.insert(QStringLiteral("label"), trace->label());
        // The name has the form "#rrggbb", so pure red becomes "#ff0000" and transparency is lost.
        // Once written, the colour counts as chosen, and apply() uses it without darkening.
        if (const QColor color = trace->linePen().color(); color.isValid())
            attributes.insert(QStringLiteral("color"), color.name());
        appendEmptyElement(page, QStringLiteral("trace"), attributes);
    }
}

void OvZrtSpectrumTrace::apply(OvGraphicsSpectrumScene *scene)
{
    // Has to come first: it needs the old m_plotTrace, which is overwritten below, and without it
    // a limit or static curve would be in the plot twice after a second run.
    withdraw(scene);
    if (m_type == LimitType)
        m_plotTrace = createLimitTrace(scene);
    else if (m_type == StaticType)
        m_plotTrace = createStaticTrace(scene);
    else
        m_plotTrace = findProcessorTrace(scene);
    // The method that returned null has already emitted the error.
    if (!m_plotTrace)
        return;

    m_plotTrace->setActive(m_enabled);
    if (!m_label.isEmpty())
        m_plotTrace->setLabel(m_label);
    // This replaces the whole pen, not just its colour: width and style become those of a default
    // QPen. A "color" that is empty or not a colour, such as "abc", gives the default colour.
    m_plotTrace->setLinePen(QPen(QColor::isValidColor(m_color) ? QColor(m_color) : m_defaultColor));
    scene->spectrumWidget()->addTrace(m_plotTrace);
    // Follows addTrace() and setLinePen(), since it searches the plot's legend for this trace and
    // copies the pen's colour.
    updateLegend(scene);
}

void OvZrtSpectrumTrace::withdraw(OvGraphicsSpectrumScene *scene)
{
    // Also the case when the scene has deleted the trace in the meantime, as the QPointer is then
    // null.
    if (!m_plotTrace)
        return;
    scene->spectrumWidget()->removeTrace(m_plotTrace);
    // Processor traces were found in the plot and not made here, so they are not deleted. The
    // others are, after their removal, so that the plot keeps no pointer to a deleted trace.
    if (!qobject_cast<OvSpectrumProcessorTrace *>(m_plotTrace))
        delete m_plotTrace;
    m_plotTrace.clear();
}

OvSpectrumTrace *OvZrtSpectrumTrace::findProcessorTrace(OvGraphicsSpectrumScene *scene)
{
    const QList<OvSpectrumTrace *> traces = scene->spectrumWidget()->traces();
    for (OvSpectrumTrace *trace : traces) {
        const auto *processorTrace = qobject_cast<OvSpectrumProcessorTrace *>(trace);
        if (!processorTrace || processorTrace->traceId() != m_processorTraceId)
            continue;
        // Darkening divides the brightness by 1.2, so a green of 240 becomes 200. It is done once
        // per template: if the same trace came back with the pen that apply() gave it, 200 would
        // drop to about 167, and the curve would get darker with each run.
        if (!m_defaultColor.isValid())
            m_defaultColor = trace->linePen().color().darker(PaperDarkness);
        return trace;
    }
    reportNoTrace();
    return nullptr;
}

OvSpectrumTrace *OvZrtSpectrumTrace::createLimitTrace(OvGraphicsSpectrumScene *scene)
{
    const OvLimit *limit = OvDataManager::instance()->getLimitForName(m_source);
    if (!limit) {
        Q_EMIT error(tr("could not find trace limit: %1").arg(m_source));
        return nullptr;
    }
    // Can be set anew on each call, because it depends on the limit alone. Blue stands in where
    // the limit has no valid colour.
    m_defaultColor = QColor::isValidColor(limit->color()) ? QColor(limit->color()) : QColor(Qt::blue);
    return new OvSpectrumLimitTrace(limit, scene);
}

OvSpectrumTrace *OvZrtSpectrumTrace::createStaticTrace(OvGraphicsSpectrumScene *scene)
{
    if (m_source.isEmpty()) {
        Q_EMIT error(tr("static trace defined without source data"));
        return nullptr;
    }
    QFile file(m_source);
    if (!file.exists()) {
        Q_EMIT error(tr("could not find static trace '%1'").arg(m_source));
        return nullptr;
    }
    const OvSweep sweep(&file, 0);
    // The file exists but yields no sweep, for instance because it holds none.
    if (sweep.isEmpty()) {
        reportNoTrace();
        return nullptr;
    }

    auto *trace = new OvSpectrumReferenceTrace(sweep, scene);
    trace->setText(QFileInfo(file).completeBaseName());
    // identify() reads this name back as "src" when a template is made from the scene.
    trace->setFilename(file.fileName());
    // Asked for once per template, since a further call may give another colour.
    if (!m_defaultColor.isValid())
        m_defaultColor = OvSpectrumReferenceTrace::getNextPen().color();
    return trace;
}

void OvZrtSpectrumTrace::reportNoTrace()
{
    Q_EMIT error(tr("could not create trace with type '%1'").arg(typeMap.key(m_type)));
}

void OvZrtSpectrumTrace::updateLegend(OvGraphicsSpectrumScene *scene) const
{
    const QListWidget *legend = scene->spectrumWidget()->traceLegendWidget();
    for (int i = 0; i < legend->count(); ++i) {
        QListWidgetItem *row = legend->item(i);
        // Rows are matched by the identity stored with them and not by their text, which a
        // "legend" may have replaced.
        if (row->data(Qt::UserRole).toString() != m_plotTrace->identity())
            continue;
        row->setForeground(m_plotTrace->linePen().color());
        // An empty "legend" keeps the text that the plot gave the row.
        if (!m_legend.isEmpty())
            row->setText(m_legend);
    }
}

#include "moc_ovzrtspectrumtrace.cpp"

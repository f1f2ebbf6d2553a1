/*
 * Plays a recording through the pages of a template and assembles their results into an XHTML
 * report. processData() hands the processor to the pages and starts playback; the end of playback
 * leads through processorFinished() to finishRun(), which updates the pages, lets go of the
 * processor and emits processingFinished(). After that, result() or resultXml() collects the
 * report. m_processor is set while a run is on and null otherwise.
 */
#include "report/document/ovzrtdocument.h"

#include "core/recording/replay/ovreplayprocessor.h"
#include "report/document/ovzrtxmlwriter_p.h"
#include "report/pages/ovzrtpageelement.h"
#include "report/template/ovzrthtmlcontent.h"

#include <QTimer>

namespace {

// Sent by processingFinished() in place of a sweep count, so that a run that broke off differs
// from a recording with 0 sweeps.
constexpr int Unfinished = -1;

QDomDocument createXhtmlDocument()
{
    QDomDocument document(QDomImplementation().createDocumentType(
        QStringLiteral("html"), QStringLiteral("-//W3C//DTD XHTML 1.0 Strict//EN"),
        QStringLiteral("http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd")));
    QDomElement html = document.createElement(QStringLiteral("html"));
    html.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/1999/xhtml"));
    document.appendChild(html);
    return document;
}

QDomElement appendHead(QDomDocument &report, const QString &title)
{
    const QDomElement head = OvZrtObject::appendElement(report.documentElement(), QStringLiteral("head"));
    QDomElement meta = OvZrtObject::appendElement(head, QStringLiteral("meta"));
    meta.setAttribute(QStringLiteral("http-equiv"), QStringLiteral("Content-Type"));
    // Has to agree with OvZrtXmlWriter::write(), which encodes the report as UTF-8.
    meta.setAttribute(QStringLiteral("content"), QStringLiteral("text/html; charset=utf-8"));
    // Even an empty title needs its text node: read as HTML, "<title/>" swallows the whole report.
    OvZrtObject::appendElement(head, QStringLiteral("title")).appendChild(report.createTextNode(title));
    return head;
}

} // namespace

// Returns false for a null processor alone; true means that the run was set up, while its outcome
// comes with processingFinished(). With deleteProcessor set, releaseProcessor() deletes the
// processor when the run ends.
bool OvZrtDocument::processData(OvReplayProcessor *processor, bool deleteProcessor)
{
    if (!processor)
        return false;
    // The caller may pass the processor of the current run again. Should the stop below end in
    // releaseProcessor(), that must not schedule the deletion of the processor about to be used.
    if (processor == m_processor)
        m_deleteProcessor = false;
    cancelProcessing();

    const QStringList missingCurves = processor->missingCalibrations();
    for (const QString &label : missingCurves)
        Q_EMIT error(tr("could not find calibration '%1'; the levels are not corrected for it").arg(label));

    m_processor = processor;
    m_deleteProcessor = deleteProcessor;
    for (OvZrtPage *page : qAsConst(m_pages))
        page->setProcessor(processor);

    connect(processor, &OvSweepProcessor::sweepFinished, this, &OvZrtDocument::processedSweep);
    connect(processor, &OvReplayProcessor::playbackStopped, this, &OvZrtDocument::processorFinished);
    // Covers a processor deleted from outside during a run. After a normal end releaseProcessor()
    // has cut this connection, so a later deletion does not report a second end.
    connect(processor, &QObject::destroyed, this, [this] {
        releaseProcessor();
        Q_EMIT processingFinished(Unfinished);
    });

    m_progressTimer->start();
    processor->startPlayback();
    // A recording without sweeps neither starts nor ends.
    if (processor->recordedSweepCount() == 0) {
        // Waits for the event loop, so the caller has its return value before processingFinished()
        // arrives. By then the run may have been released or replaced, hence the second check.
        QTimer::singleShot(0, this, [this] {
            if (m_processor && m_processor->recordedSweepCount() == 0)
                finishRun(0);
        });
    }
    return true;
}

void OvZrtDocument::emitProgress()
{
    if (m_processor)
        Q_EMIT progress(m_processor->playbackPosition());
}

// Leaves the connections in place, so a playbackStopped() that follows still updates the pages and
// is reported, unlike in abandonRun().
void OvZrtDocument::cancelProcessing()
{
    if (m_processor)
        m_processor->stopPlayback();
}

// Must be called by a signal, as sender() is null otherwise. For a recording of 120 sweeps, a true
// status reports 120 and a false one -1.
void OvZrtDocument::processorFinished(bool status)
{
    const auto *processor = qobject_cast<OvReplayProcessor *>(sender());
    const int recordedSweeps = processor ? processor->recordedSweepCount() : 0;
    finishRun(status ? recordedSweeps : Unfinished);
}

void OvZrtDocument::finishRun(int sweeps)
{
    int nextImageNumber = 0;
    for (OvZrtPage *page : qAsConst(m_pages)) {
        // Each page starts at the number the page before it returned: if the first returns 3, the
        // second starts at 3. The order of m_pages thus decides the numbering. This and the update
        // come before releaseProcessor(), which takes the processor from the pages.
        nextImageNumber = page->reserveImageNumbers(nextImageNumber);
        page->updateContent();
    }
    // Receivers may start the next run.
    releaseProcessor();
    Q_EMIT processingFinished(sweeps);
}

void OvZrtDocument::abandonRun()
{
    if (!m_processor)
        return;
    // Disconnecting before the stop keeps playbackStopped() from reaching processorFinished(): the
    // pages are not updated and no processingFinished() is emitted.
    m_processor->disconnect(this);
    m_processor->stopPlayback();
    releaseProcessor();
}

void OvZrtDocument::releaseProcessor()
{
    m_progressTimer->stop();
    if (m_processor) {
        m_processor->disconnect(this);
        // This can run inside a signal of the processor itself, which must outlive the emission,
        // so the deletion is left to the event loop.
        if (m_deleteProcessor)
            m_processor->deleteLater();
    }
    m_processor = nullptr;
    for (OvZrtPage *page : qAsConst(m_pages))
        page->setProcessor(nullptr);
}

QDomDocument OvZrtDocument::result(QMap<QString, QImage> &images)
{
    QDomDocument report = createXhtmlDocument();
    QDomElement head = appendHead(report, m_pages.isEmpty() ? QString() : m_pages.constFirst()->title());
    OvZrtAssembly::insertHtmlContent(head, QDomNode(), m_head);

    QDomElement body = appendElement(report.documentElement(), QStringLiteral("body"));
    // Each page builds a document of its own, so its tree is imported, children included, before
    // it can join the report. The pages also add their pictures to the images map.
    for (OvZrtPage *page : qAsConst(m_pages))
        body.appendChild(report.importNode(page->result(images).documentElement(), true));

    OvZrtAssembly::insertExternalReferences(head, images, head.tagName());
    return report;
}

// The order passed here is used instead of the common one that write() takes when given the
// document alone.
QByteArray OvZrtDocument::resultXml(QMap<QString, QImage> &images)
{
    return OvZrtXmlWriter::write(result(images), m_attributeOrder);
}

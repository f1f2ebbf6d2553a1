/*
 * Runs a template over a recording, or generates a template from scenes, and writes the outcome to
 * the output folder. testReSerialize() opens the recording, loads the template into a new
 * OvZrtDocument and starts the run; the document's signals then drive the progress dialog and
 * finally writeReport(), which saves the report and its images. testSceneSetup() writes its
 * template before it returns. Both use the same file name, so the later result replaces the
 * earlier.
 */
#include "report/document/ovzrttester.h"

#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/values/ovfileio.h"
#include "report/document/ovzrtdocument.h"
#include "report/limits/ovzrtlimitpage.h"
#include "report/ovreportlogging_p.h"
#include "report/pages/ovzrtspectrumpage.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>

namespace {

constexpr int SweepHistoryMiB = 16;

// Returns null after logging why the file could not be opened or parsed; the unique_ptr then
// closes and deletes it. On success the processor becomes the parent of the file, which thus stays
// open as long as the processor lives.
OvReplayProcessor *openRecording(const QString &path, QObject *parent)
{
    auto file = std::make_unique<QFile>(path);
    const bool opened = file->open(QIODevice::ReadOnly);
    OvZdrDocument *recording = opened ? OvZdrDocument::fromXml(file.get()) : nullptr;
    if (!recording) {
        qCWarning(lcOvReport, "cannot read %s: %s", qUtf8Printable(path),
                  qUtf8Printable(opened ? OvZdrDocument::lastError() : file->errorString()));
        return nullptr;
    }

    auto *processor = new OvReplayProcessor(recording, parent, true);
    processor->setMaxSweepBufferSize(SweepHistoryMiB);
    // A large recording is read while it plays.
    file.release()->setParent(processor);
    return processor;
}

} // namespace

OvZrtTester::OvZrtTester(QObject *parent)
    : QObject(parent)
{
}

// The members still exist here, should the deletion of a document lead to a slot such as
// writeReport(). In QObject's destructor they would be gone.
OvZrtTester::~OvZrtTester()
{
    // Runs in progress let go of their processors before those are deleted.
    qDeleteAll(findChildren<OvZrtDocument *>(QString(), Qt::FindDirectChildrenOnly));
}

QString OvZrtTester::outputDirectory() const
{
    return m_outputDirectory;
}

void OvZrtTester::setOutputDirectory(const QString &path)
{
    m_outputDirectory = path;
}

bool OvZrtTester::testReSerialize(const QString &templatePath)
{
    const QString recordingPath = QString(templatePath).replace(QLatin1String(".zrt"), QLatin1String(".zdr"));
    OvReplayProcessor *processor = openRecording(recordingPath, this);
    if (!processor)
        return false;

    auto *document = new OvZrtDocument(this);
    OvZrtDocument::registerPageClass<OvZrtLimitPage>(QStringLiteral("limitpage"));
    OvZrtDocument::registerPageClass<OvZrtSpectrumPage>(QStringLiteral("spectrumpage"));
    // Connected before the template is loaded, so that errors raised while loading are logged too.
    connect(document, &OvZrtDocument::error, this, &OvZrtTester::print);
    connect(document, &OvZrtDocument::processedSweep, this, &OvZrtTester::printProcessStatus);
    connect(document, &OvZrtDocument::processingFinished, this, &OvZrtTester::writeReport);

    QFile templateFile(templatePath);
    // The device variables come from the recording, which is why it is opened before the template.
    // A failed load is kept for the return value and does not stop the run.
    const bool loaded = document->loadTemplateDocument(
        &templateFile, OvZrtVariable::values(OvZrtVariable::createDeviceVariables(processor->device(), document)));

    m_progress = std::make_unique<QProgressDialog>();
    // Otherwise the dialog would reset itself on reaching the maximum, and with it the value that
    // printProcessStatus() counts up from.
    m_progress->setAutoReset(false);
    m_progress->setMaximum(processor->recordedSweepCount());
    m_progress->setValue(0);

    m_runTime.start();
    // With false the document merely lets go of the processor at the end, and the processor is not
    // deleted with the run.
    document->processData(processor, false);
    return loaded;
}

bool OvZrtTester::testSceneSetup(const QList<OvGraphicsScene *> &scenes)
{
    return writeDocument(OvZrtDocument::toXml(OvZrtDocument::createTemplateFromSceneSetup(scenes)));
}

void OvZrtTester::print(const QString &msg)
{
    // The message goes through "%s" so that a percent sign in it is not read as a format.
    qCDebug(lcOvReport, "%s", msg.toLatin1().constData());
}

void OvZrtTester::printProcessStatus(OvSweep &)
{
    if (m_progress)
        m_progress->setValue(m_progress->value() + 1);
}

// Also runs for a run that broke off, since the sweep count of processingFinished() is not looked
// at. It needs a signal from a document: called directly, it closes the dialog and writes nothing.
void OvZrtTester::writeReport()
{
    m_progress.reset();
    auto *document = qobject_cast<OvZrtDocument *>(sender());
    if (!document)
        return;

    QMap<QString, QImage> images;
    writeDocument(document->resultXml(images));
    // resultXml() has filled the map, so the images are saved after it. The keys serve as file
    // names in the output folder, and null images are passed over without a warning.
    for (auto image = images.cbegin(); image != images.cend(); ++image) {
        const QString path = QDir(m_outputDirectory).filePath(image.key());
        if (!image->isNull() && !image->save(path))
            qCWarning(lcOvReport, "cannot write %s", qUtf8Printable(path));
    }
    // The timer is invalid until testReSerialize() has started it, and elapsed() is undefined for
    // an invalid timer.
    qCDebug(lcOvReport, "duration: %d", m_runTime.isValid() ? int(m_runTime.elapsed()) : 0);
}

bool OvZrtTester::writeDocument(const QByteArray &xml) const
{
    const QString path = QDir(m_outputDirectory).filePath(QStringLiteral("test.html"));
    QString reason;
    if (Ov::writeFileAtomically(path, xml, &reason))
        return true;
    qCWarning(lcOvReport, "cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
    return false;
}

#include "moc_ovzrttester.cpp"

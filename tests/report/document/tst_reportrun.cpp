// Whole reports, from the template and the recording of examples/report/sample.

#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "data/manager/ovdatamanager.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"
#include "graphics/scenes/plots/ovgraphicsdaylogscene.h"
#include "graphics/scenes/plots/ovgraphicshistogramscene.h"
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/scenes/plots/ovgraphicswaterfallscene.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"
#include "report/document/ovzrtdocument.h"
#include "report/document/ovzrttester.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <atomic>

using OvTest::outline;
using OvTest::parseXml;
using Values = QMap<QString, QString>;

namespace {

// What processingFinished reports after a full run over survey.zdr. Tests that repeat the
// recording expect a multiple of it, such as 3 * 40 = 120 sweeps.
constexpr int SampleSweeps = 40;
// An upper bound, not a delay: the waits that use it return as soon as their signal, file or
// process end arrives, so a passing test does not pay for it.
constexpr int PatienceMsecs = 200000;
const char LimitName[] = "ICNIRP 2010 Population E-Field";

QString samplePath(const QString &name)
{
    // QFINDTESTDATA takes the source file it is expanded in as one starting point, so the relative
    // path counts from this file's folder. It gives an empty string if nothing is found.
    return QFINDTESTDATA("../../../examples/report/sample/" + name);
}

QByteArray sample(const QString &name)
{
    return OvTest::readFile(samplePath(name));
}

struct Report
{
    // Stays at -2 if the run does not end in time, which tells that case from -1 for a cancelled
    // run and 0 for a recording without sweeps.
    int sweeps = -2;
    QByteArray xhtml;
    // Keyed by the name under which the document links the file, so an image is found through the
    // src of its img element.
    QMap<QString, QImage> images;

    /// The images that the document shows, in its order; null for one that is missing.
    QList<QImage> shownImages() const
    {
        QList<QImage> shown;
        // QMap::value() gives a null image for a name without an entry. It stays in the list, so
        // positions match the document and isSound() can find it.
        for (const QString &name : OvZrtObject::findExternalLinks(parseXml(xhtml), {"img"}))
            shown += images.value(name);
        return shown;
    }

    /// The cells of the first table row that has the cell \a text.
    QStringList rowWith(const QString &text) const
    {
        const QDomDocument document = parseXml(xhtml);
        const QDomNodeList rows = document.elementsByTagName("tr");
        for (int i = 0; i < rows.count(); ++i) {
            QStringList cells;
            // Takes child elements of whatever tag, so header cells count in the column indices
            // that the tests use.
            for (QDomElement cell = rows.at(i).firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement())
                cells += cell.text();
            // The whole cell has to match: looking for "1" does not stop at a cell that reads
            // "15.0 dBm".
            if (cells.contains(text))
                return cells;
        }
        // With no such row, mid() and value() on the empty list give empty results, so a test
        // fails in its comparison and not by an index out of range.
        return {};
    }

    /// Scene images are numbered on through the whole process.
    QString tree() const { return outline(parseXml(xhtml)).remove(QRegularExpression("(?<=scene_)\\d+")); }

    // Null images compare equal, so searching for QImage() finds a linked picture that was not
    // delivered.
    bool isSound() const { return OvTest::isWellFormed(xhtml) && !shownImages().contains(QImage()); }
};

/// Axes, grid and texts are grey, and colour legends stay in the top quarter.
int colouredPixels(const QImage &image)
{
    int count = 0;
    for (int y = image.height() / 4; y < image.height(); ++y) {
        // Saturation runs from 0 for grey to 255. A pale (255, 200, 200) has 55 and is left out,
        // while (255, 100, 100) has 155 and counts.
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).hsvSaturation() > 100;
    }
    return count;
}

/// The sample recording played \a rounds times over, each round an hour after the one before.
QByteArray repeated(const QByteArray &zdr, int rounds)
{
    // The indentation is part of the search, so the cut falls at the start of a line and the
    // copied block can be joined to itself.
    const int begin = zdr.indexOf("    <Sweep>");
    // Goes past the last closing tag and its line break, nine characters, so that each copy ends
    // its own line.
    const int end = zdr.lastIndexOf("</Sweep>") + int(qstrlen("</Sweep>\n"));
    QByteArray sweeps;
    // Round 0 puts T10: back as it was, round 1 gives T11: and round 2 gives T12:. The digit is
    // simply appended, so more than ten rounds would give hours such as T110:. mid() returns a
    // copy, which leaves the source bytes as they are for the next round.
    for (int round = 0; round < rounds; ++round)
        sweeps += zdr.mid(begin, end - begin).replace("T10:", QByteArray("T1") + QByteArray::number(round) + ':');
    return zdr.left(begin) + sweeps + zdr.mid(end);
}

/// Shapes the global pool as a host may have it, and gives it back as it was.
class HostPool
{
public:
    // Busy keeps the thread count and fills the threads with waiting tasks; OneThread and NoThread
    // lower the count and start no tasks.
    enum Shape { Free, Busy, OneThread, NoThread };

    explicit HostPool(Shape shape)
    {
        if (shape == OneThread || shape == NoThread)
            m_pool->setMaxThreadCount(shape == OneThread ? 1 : 0);
        if (shape != Busy)
            return;
        // The host's own tasks, which end when the test is over, or else after a long while.
        m_tasks = m_pool->maxThreadCount();
        // One task for each thread that the pool may use, so that together they leave none for the
        // report.
        for (int task = 0; task < m_tasks; ++task) {
            m_pool->start([this] {
                m_started.release();
                // A task that waits in vain ends by itself and is counted. A run that depends on a
                // pool thread can then go on, and the test fails through isHeld() and does not
                // hang.
                if (!m_release.tryAcquire(1, HoldMsecs))
                    ++m_expired;
            });
        }
        // Blocks until the tasks are really running. Without this the report could start while
        // threads are still free.
        m_started.acquire(m_tasks);
    }
    ~HostPool()
    {
        // Has to come before waitForDone(), which would otherwise sit out the rest of the hold. In
        // the shapes without tasks m_tasks is 0 and nothing is released.
        m_release.release(m_tasks);
        // The tasks use this object's semaphores and counter, so they must have ended before the
        // members are destroyed.
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_threads);
    }

    /// Whether the host's tasks still hold all threads.
    bool isHeld() const { return m_expired == 0; }

private:
    // Shorter than PatienceMsecs: a run that is stuck behind the tasks gets its thread after 60
    // seconds and still ends within the 200 that run() allows, so the failure shows up as a lost
    // hold and not as a timeout.
    static constexpr int HoldMsecs = 60000;

    QThreadPool *const m_pool = QThreadPool::globalInstance();
    // Read before the constructor's body changes the count, and after m_pool, through which it is
    // read. Both depend on the order of declaration.
    const int m_threads = m_pool->maxThreadCount();
    int m_tasks = 0;
    // Raised on the pool's threads and read on the test's thread.
    std::atomic<int> m_expired = 0;
    // Gains one permit from each task that has begun; m_release works the other way and gives each
    // task the permit to end.
    QSemaphore m_started;
    QSemaphore m_release;
};

// Empty bytes mean that loading or saving failed; a later load() of them fails in turn.
QByteArray resave(QByteArray zrt)
{
    OvZrtDocument document;
    QBuffer source(&zrt);
    QBuffer target;
    return document.loadTemplateDocument(&source) && document.saveTemplateDocument(&target) ? target.data() : "";
}

} // namespace

// A test usually calls load() for template and variables, replay() for a processor and run() for
// the Report. Qt Test calls initTestCase() once, init() before each test or data row and
// cleanupTestCase() at the end, so limits and profiles are shared while document and errors are
// new each time.
class ReportRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase() { delete OvDataManager::instance(); }

    void sampleAgreesWithItsRecording();
    void secondRunGivesTheSameReport();
    void hostPoolChangesNothing_data();
    void hostPoolChangesNothing();
    void savingKeepsTheReport();
    void sameBytesInEveryProcess();
    void generatedTemplateIsStableAndRuns();
    void limitPagesNumberTheirImagesOn();
    void channelsComeFromTheRecordedProfile();
    void longerRunMatchesItsReference();

    void recordedMarkupStaysText();
    void missingLimitJudgesNothing();
    void missingCalibrationIsReported();
    void emptyRecordingJudgesNothing();
    void survivesAbsurdNumbers_data();
    void survivesAbsurdNumbers();
    void survivesAnInterruptedRun();

    void testerWritesIntoItsFolder();
    void testerReportsFailures();

private:
    OvReplayProcessor *replay(QByteArray zdr);
    bool load(QByteArray zrt, QByteArray zdr, Values values = {});
    // With deleteProcessor left at true the processor is given away and must not be used after the
    // call; pass false to run it again.
    Report run(OvReplayProcessor *processor, bool deleteProcessor = true);

    // Parent of the document and of the processors that replay() makes. Whatever a test leaves
    // over goes with it at the next init().
    std::unique_ptr<QObject> m_owner;
    OvZrtDocument *m_document = nullptr;
    QStringList m_errors;
    // Read once and shared by the tests. QByteArray::replace() works in place, so a test that
    // needs a variant changes a copy.
    const QByteArray m_zrt = sample("survey.zrt");
    const QByteArray m_zdr = sample("survey.zdr");
};

void ReportRunTest::initTestCase()
{
    OvDataManager *manager = OvDataManager::instance();
    manager->addInternalLimit(new OvLimitIcnirpPopulation(EMU_VM));
    QCOMPARE(manager->addProfilePath(samplePath("profiles")), 1);
    // Works from the profiles, so it has to follow addProfilePath().
    manager->createChannelInfoFromProfiles();
}

void ReportRunTest::init()
{
    // Replacing the owner deletes the document and the processors of the test before, so
    // m_document dangles until the next line sets it.
    m_owner = std::make_unique<QObject>();
    m_document = new OvZrtDocument(m_owner.get());
    m_errors.clear();
    connect(m_document, &OvZrtDocument::error, this, [this](const QString &text) { m_errors += text; });
}

OvReplayProcessor *ReportRunTest::replay(QByteArray zdr)
{
    return new OvReplayProcessor(OvZdrDocument::fromXml(&zdr), m_owner.get());
}

bool ReportRunTest::load(QByteArray zrt, QByteArray zdr, Values values)
{
    const std::unique_ptr<OvZdrDocument> recording(OvZdrDocument::fromXml(&zdr));
    // Inserting a map overwrites keys that are already there, so the recording's values win over
    // those passed by the caller, and the device's values below win over both.
    values.insert(OvZrtVariable::values(OvZrtVariable::createRecordingVariables(recording.get(), m_owner.get())));
    // This processor is made only to ask for its device. It stays with m_owner and is not the one
    // that a test runs.
    values.insert(OvZrtVariable::values(OvZrtVariable::createDeviceVariables(replay(zdr)->device(), m_owner.get())));
    QBuffer buffer(&zrt);
    return m_document->loadTemplateDocument(&buffer, values);
}

Report ReportRunTest::run(OvReplayProcessor *processor, bool deleteProcessor)
{
    // The spy has to be connected before processing starts. The signal itself comes from the event
    // loop, which wait() runs.
    QSignalSpy finished(m_document, &OvZrtDocument::processingFinished);
    m_document->processData(processor, deleteProcessor);

    Report report;
    if (finished.wait(PatienceMsecs))
        report.sweeps = finished.first().first().toInt();
    // Objects handed to deleteLater() would otherwise wait for an event loop that the test does
    // not return to, and would live on into the next run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // result() builds the document and fills the images in the same call, so both belong to the
    // same state.
    report.xhtml = OvZrtDocument::toXml(m_document->result(report.images));
    return report;
}

void ReportRunTest::sampleAgreesWithItsRecording()
{
    QVERIFY(load(m_zrt, m_zdr));
    const Report report = run(replay(m_zdr));
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(report.sweeps, SampleSweeps);
    QVERIFY(report.isSound());

    QCOMPARE(report.shownImages().size(), 6);
    // More than 1000 coloured pixels below the legend mean that data was drawn, not just axes and
    // grid.
    for (const QImage &plot : report.shownImages())
        QVERIFY(colouredPixels(plot) > 1000);

    // The strongest point is in the last sweep.
    QCOMPARE(report.rowWith("1").mid(2, 2), QStringList({"929 MHz", "15.0 dBm"}));
    // The row is found by its label in whatever column that stands; value(5) is the sixth cell.
    QCOMPARE(report.rowWith("Strongest signal").value(5), "15.000 dBm");
    QCOMPARE(report.rowWith("Band centre").value(5), "-25.000 dBm");
    QCOMPARE(report.rowWith("Range").value(1), "920 MHz to 960 MHz");
}

void ReportRunTest::secondRunGivesTheSameReport()
{
    QVERIFY(load(m_zrt, m_zdr));
    OvReplayProcessor *processor = replay(m_zdr);
    // The processor is kept, because the next run has to start from one that has already played to
    // its end.
    const Report first = run(processor, false);
    const OvTest::MessageCounter warnings("average requested but not enabled");
    const Report sameProcessor = run(processor);
    QVERIFY2(warnings.count() <= 1, qPrintable(QString::number(warnings.count())));
    // A run over other levels, with -25 turned into 30, whose report is dropped. Anything that the
    // document kept from it would show in afterAnother.
    run(replay(QByteArray(m_zdr).replace("-25; ", "30; ")));
    const Report afterAnother = run(replay(m_zdr));

    for (const Report &later : {sameProcessor, afterAnother}) {
        QCOMPARE(later.tree(), first.tree());
        QCOMPARE(later.shownImages(), first.shownImages());
    }
}

void ReportRunTest::hostPoolChangesNothing_data()
{
    QTest::addColumn<int>("shape");
    // Passed as int, since the enum is not declared as a meta type; the test casts it back.
    QTest::newRow("busy") << int(HostPool::Busy);
    QTest::newRow("one thread") << int(HostPool::OneThread);
    QTest::newRow("no thread") << int(HostPool::NoThread);
}

void ReportRunTest::hostPoolChangesNothing()
{
    QFETCH(int, shape);
    const QByteArray zdr = repeated(m_zdr, 3);
    QVERIFY(load(m_zrt, zdr));
    // Made before the pool is shaped, so it is the yardstick for the run below.
    const Report free = run(replay(zdr));

    // Its destructor gives the pool back on each way out, also when a failed check returns early.
    const HostPool pool(static_cast<HostPool::Shape>(shape));
    const Report report = run(replay(zdr));
    // Checked after the run: had the hold expired, the run might have used a pool thread, and the
    // equal reports would prove nothing.
    QVERIFY(pool.isHeld());
    QCOMPARE(report.sweeps, free.sweeps);
    QCOMPARE(report.tree(), free.tree());
    QCOMPARE(report.shownImages(), free.shownImages());
}

// Run by the test itself in two more processes, whose hashes are seeded unlike each other: each
// writes the report where OV_REPORT_BYTES says.
void ReportRunTest::sameBytesInEveryProcess()
{
    // Set only for the children, so the one function serves as both the parent's check and the
    // child's work.
    const char *const target = "OV_REPORT_BYTES";
    if (qEnvironmentVariableIsSet(target)) {
        QVERIFY(load(m_zrt, m_zdr));
        OvTest::writeFile(qEnvironmentVariable(target), run(replay(m_zdr)).xhtml);
        return;
    }

    const QTemporaryDir folder;
    QList<QByteArray> reports;
    for (const char *seed : {"1", "2"}) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt takes the seed of its hashes from this variable, so an order that leaks from a QHash
        // into the report differs between the children.
        environment.insert("QT_HASH_SEED", seed);
        environment.insert(target, folder.filePath(seed));
        child.setProcessEnvironment(environment);
        // Naming the function makes the child run just this test, with initTestCase() before it.
        child.start(QCoreApplication::applicationFilePath(), {"sameBytesInEveryProcess"});
        if (!child.waitForFinished(PatienceMsecs))
            child.kill();
        // The exit code means something only after a normal exit, so the status is checked first.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        reports += OvTest::readFile(folder.filePath(seed));
    }
    QVERIFY(OvTest::isWellFormed(reports.first()));
    QCOMPARE(reports.last(), reports.first());
    // Attributes from the template keep its order.
    QVERIFY(reports.first().contains(R"(<link rel="stylesheet" type="text/css" href="survey.css"/>)"));
}

void ReportRunTest::savingKeepsTheReport()
{
    QVERIFY(load(m_zrt, m_zdr));
    const Report original = run(replay(m_zdr));
    QVERIFY(load(resave(m_zrt), m_zdr));
    const Report saved = run(replay(m_zdr));

    QCOMPARE(saved.tree(), original.tree());
    QCOMPARE(saved.shownImages(), original.shownImages());
}

void ReportRunTest::generatedTemplateIsStableAndRuns()
{
    OvTest::Rig rig;
    // Declared after the rig whose processor they are given, so the scenes are destroyed before
    // it.
    OvGraphicsSpectrumScene spectrum(nullptr, false);
    OvGraphicsWaterfallScene waterfall(nullptr, false);
    OvGraphicsHistogramScene histogram(nullptr);
    OvGraphicsLimitScene limit(nullptr);
    OvGraphicsDaylogScene daylog(nullptr);
    OvGraphicsChannelPowerScene channelPower(nullptr);
    // The order here is the order of the pages in the generated template, as the list of tags
    // below shows.
    const QList<OvGraphicsScene *> scenes{&spectrum, &waterfall, &histogram, &limit, &daylog, &channelPower};
    for (OvGraphicsScene *scene : scenes)
        scene->setProcessor(&rig.processor);
    limit.setLimitByName(LimitName);
    // Set at 150 MHz, while the sample spans 920 to 960 MHz; the last check of the test finds it
    // at 940.
    spectrum.spectrumWidget()->markerList()->addMarker(OvSpectrumMarker::Std, 1, OvFrequency(150, OvFrequency::MHz));
    rig.sweep({-80, -30, -80});

    const QDomDocument generated = OvZrtDocument::createTemplateFromSceneSetup(scenes);
    QStringList tags;
    for (QDomNode node = generated.documentElement().firstChild(); !node.isNull(); node = node.nextSibling())
        tags += node.nodeName();
    QCOMPARE(tags.join(' '),
             "head header footer titlepage spectrumpage waterfallpage histogrampage limitpage daylogpage "
             "channelpowerpage");

    // The first save may still tidy up what the generator made, so stability is asked of the
    // second save against the first.
    const QByteArray saved = resave(OvZrtDocument::toXml(generated));
    QCOMPARE(outline(parseXml(resave(saved))), outline(parseXml(saved)));

    QVERIFY(load(OvZrtDocument::toXml(generated), m_zdr));
    const Report direct = run(replay(m_zdr));
    QVERIFY(load(saved, m_zdr));
    const Report report = run(replay(m_zdr));
    QCOMPARE(m_errors, QStringList());
    QVERIFY(report.isSound());
    QCOMPARE(report.shownImages().size(), scenes.size());
    QCOMPARE(report.tree(), direct.tree());
    QCOMPARE(report.shownImages(), direct.shownImages());
    // The marker has followed the centre frequency.
    QVERIFY(report.rowWith("fix").value(4).startsWith("940"));
}

void ReportRunTest::limitPagesNumberTheirImagesOn()
{
    // The widths 300, 301 and 302 mark the pictures, so the third can be recognised on the other
    // side of the page between.
    QVERIFY(load("<zrt><limitpage><limit width='300'/><limit width='301'/></limitpage><custompage/>"
                 "<limitpage><limit width='302'/></limitpage></zrt>",
                 m_zdr));
    // The second round would begin at limit_3.png if the numbering went on from the run before.
    for (int round = 0; round < 2; ++round) {
        const Report report = run(replay(m_zdr));
        QCOMPARE(report.images.keys(), QStringList({"limit_0.png", "limit_1.png", "limit_2.png"}));
        QCOMPARE(report.shownImages().value(2).width(), 302);
    }
}

void ReportRunTest::channelsComeFromTheRecordedProfile()
{
    // The recording names the profile in lower case, the template below asks for Downlink.
    const QByteArray zdr =
        QByteArray(m_zdr).replace("<SuppressionMode>", "<SweepProfile>downlink</SweepProfile><SuppressionMode>");
    const auto plot = [&](const QByteArray &channels) {
        load("<zrt><channelpowerpage width='400'><options channelprofile='" + channels
                 + "'/><trace enabled='1'/></channelpowerpage></zrt>",
             zdr);
        return run(replay(zdr)).shownImages().value(0);
    };
    const QImage own = plot("");
    QVERIFY(colouredPixels(own) > 1000);
    QCOMPARE(own, plot("Downlink"));
    QCOMPARE(colouredPixels(plot("Unknown")), 0);
}

// The reference is a report made and looked at by hand. After an intended change of what reports
// show, run this test with OV_WRITE_REFERENCE=folder, look at the files written there and copy them
// into reference/.
void ReportRunTest::longerRunMatchesItsReference()
{
    const QByteArray zdr = repeated(m_zdr, 3);
    QVERIFY(load(m_zrt, zdr));
    const Report report = run(replay(zdr));
    QCOMPARE(report.sweeps, 3 * SampleSweeps);
    // The outline, which people can read beside the pictures.
    const QString document = report.tree();
    const QList<QImage> images = report.shownImages();

    // Read relative to this source file but written relative to OV_WRITE_REFERENCE, so the new
    // files go to a reference folder below the one named there.
    const QString names = "reference/longer-survey";
    if (const QString folder = qEnvironmentVariable("OV_WRITE_REFERENCE"); !folder.isEmpty()) {
        const QDir output(folder);
        OvTest::writeFile(output.filePath(names + ".txt"), document.toUtf8());
        for (int i = 0; i < images.size(); ++i)
            QVERIFY(images.at(i).save(output.filePath(QString("%1-%2.png").arg(names).arg(i + 1))));
        // Leaves the test as skipped, so a run that only wrote files does not count as a pass.
        QSKIP("The reference has been written, not checked");
    }

    QCOMPARE(document, QString::fromUtf8(OvTest::readFile(QFINDTESTDATA(names + ".txt"))));
    for (int i = 0; i < images.size(); ++i) {
        const QImage reference(QFINDTESTDATA(QString("%1-%2.png").arg(names).arg(i + 1)));
        // QImage's comparison also asks for the same pixel format, and a picture loaded from PNG
        // may have another than one just drawn.
        QVERIFY2(images.at(i).convertToFormat(reference.format()) == reference, qPrintable(QString::number(i + 1)));
    }
}

void ReportRunTest::recordedMarkupStaysText()
{
    // Holds what could break out of an element, an attribute or a CDATA section, and a %1 that a
    // later QString::arg() would fill.
    const QString title = "</title><script src='../x.js'/>\"]]> & %1";
    const QByteArray zdr = QByteArray(m_zdr).replace("Roof of the R&amp;D building", title.toHtmlEscaped().toUtf8());
    QVERIFY(load("<zrt><titlepage><title>%RECORDING_TITLE%</title>"
                 "<content><i title='%RECORDING_TITLE%'>%RECORDING_TITLE%</i></content></titlepage></zrt>",
                 zdr));
    const Report report = run(replay(zdr));

    QVERIFY(report.isSound() && report.images.isEmpty());
    // A single arg() call fills both places at once and does not look into the text it inserts, so
    // the title's own %1 survives.
    QVERIFY(report.tree().contains(QString("i[title=%1]('%1')").arg(title)));
    QVERIFY(!report.xhtml.contains("<script"));
}

void ReportRunTest::missingLimitJudgesNothing()
{
    QVERIFY(load(QByteArray(m_zrt).replace("<markerpage>", "<trace type='limit' src='%LIMIT%'/><markerpage>"), m_zdr,
                 {{"LIMIT", "Unknown"}}));
    const Report report = run(replay(m_zdr));

    // The trace, the limit page and both markers of the template name it.
    QCOMPARE(m_errors, QStringList({"could not find trace limit: Unknown", "could not find limit: Unknown",
                                    "could not find marker limit: Unknown", "could not find marker limit: Unknown"}));
    QVERIFY(report.isSound());
    QVERIFY(!report.xhtml.contains("limit-safe"));
}

void ReportRunTest::missingCalibrationIsReported()
{
    QVERIFY(load("<zrt><titlepage/></zrt>", m_zdr));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cable calibration 'Ten metres' is not loaded"));
    // The template was loaded with the unchanged recording; only the one played here names a
    // calibration, so the error comes from the run.
    run(replay(QByteArray(m_zdr).replace(
        "<SuppressionMode>", "<CalibrationData type='cable'>Ten metres</CalibrationData><SuppressionMode>")));
    QCOMPARE(m_errors, QStringList("could not find calibration 'Ten metres'; the levels are not corrected for it"));
}

void ReportRunTest::emptyRecordingJudgesNothing()
{
    // Cut before the first sweep and closed again, so everything ahead of the sweeps is still
    // there; the other case has nothing at all.
    const QByteArray withoutSweeps = m_zdr.left(m_zdr.indexOf("<Sweep>")) + "</ZynDataRecording>";
    for (const QByteArray &zdr : {withoutSweeps, QByteArray("<ZynDataRecording/>")}) {
        QVERIFY(load(m_zrt, zdr));
        const Report report = run(replay(zdr));
        QCOMPARE(report.sweeps, 0);
        QVERIFY(report.isSound());
        QVERIFY(!report.xhtml.contains("limit-safe"));
    }
}

void ReportRunTest::survivesAbsurdNumbers_data()
{
    QTest::addColumn<QByteArray>("number");
    // The last two are the ends of a 32-bit int, where one more step or a change of sign
    // overflows; 1e300 fits a double but no integer type.
    for (const char *number : {"0", "1", "-7", "nan", "1e300", "2147483647", "-2147483648"})
        QTest::newRow(number) << QByteArray(number);
}

void ReportRunTest::survivesAbsurdNumbers()
{
    QFETCH(QByteArray, number);
    const QByteArray settings = "<scaling unit='@' reflevel='@' dynamic='@' scale='@'/><list peaks='@'/>"
                                "<options lines='@' gauss='@' raise='@' drain='@' max='@' timeframe='@' peaks='@'/>";
    QByteArray zrt = "<zrt><limitpage><limit width='@' height='@' src='" + QByteArray(LimitName) + "'>" + settings
                     + "</limit></limitpage>";
    for (const QByteArray tag : {"spectrumpage", "waterfallpage", "histogrampage", "channelpowerpage", "daylogpage"}) {
        zrt += '<' + tag + " width='@' height='@'>" + settings + "<markerpage>" + settings
               + "<marker type='fix' frequency='@' unit='@' scale='@'/></markerpage></" + tag + '>';
    }
    // Each @ in pages, settings and markers becomes the number of this row, so one load meets it
    // in all these attributes.
    QVERIFY(load(zrt.replace('@', number) + "</zrt>", m_zdr));

    const Report report = run(replay(m_zdr));
    QCOMPARE(report.sweeps, SampleSweeps);
    QVERIFY(report.isSound());
}

void ReportRunTest::survivesAnInterruptedRun()
{
    QVERIFY(load(m_zrt, m_zdr));
    // Cancels from within the document's own signal, at the first sweep processed.
    const auto cancelling =
        connect(m_document, &OvZrtDocument::processedSweep, m_document, &OvZrtDocument::cancelProcessing);
    const Report cancelled = run(replay(m_zdr));
    // Otherwise the runs below would be cancelled too.
    disconnect(cancelling);
    QCOMPARE(cancelled.sweeps, -1);
    QVERIFY(cancelled.isSound());

    OvReplayProcessor *processor = replay(m_zdr);
    m_document->processData(processor);
    processor->advancePlayback();
    // The run loses its processor halfway, and the document has to accept a new one right after.
    delete processor;

    processor = replay(m_zdr);
    m_document->processData(processor);
    processor->advancePlayback();
    // Deleting a child takes it off its parent's list, so m_owner does not delete it again. The
    // processor then has to play on without its listener.
    delete m_document;
    processor->processSweeps();
}

void ReportRunTest::testerWritesIntoItsFolder()
{
    const QTemporaryDir folder;
    const QDir output(folder.filePath("output"));
    QVERIFY(output.mkpath("."));
    // The tester looks for the recording beside the template under the same base name, here
    // site.zdr for site.zrt.
    OvTest::writeFile(folder.filePath("site.zdr"), m_zdr);
    const QString zrt =
        OvTest::writeFile(folder.filePath("site.zrt"), "<zrt><limitpage><title>%VORANTIX_SERIAL%</title><limit/>"
                                                       "<pretext><img src='logo.png'/></pretext></limitpage></zrt>");
    OvZrtTester tester;
    tester.setOutputDirectory(output.path());

    QVERIFY(tester.testReSerialize(zrt));
    // testReSerialize() returns before the report is written, so the check polls while events are
    // handled.
    QTRY_VERIFY_WITH_TIMEOUT(output.exists("test.html"), PatienceMsecs);
    // The list is complete and sorted by name: the linked logo.png is not among the files that the
    // tester writes.
    QCOMPARE(output.entryList(QDir::Files), QStringList({"limit_0.png", "test.html"}));
    QVERIFY(OvTest::readFile(output.filePath("test.html")).contains("<title>12345</title>"));

    QVERIFY(tester.testSceneSetup({}));
    QVERIFY(OvTest::readFile(output.filePath("test.html")).contains("<titlepage>"));

    // The tester may go in the middle of a run.
    QVERIFY(tester.testReSerialize(samplePath("survey.zrt")));
}

void ReportRunTest::testerReportsFailures()
{
    const QTemporaryDir folder;
    OvZrtTester tester;
    tester.setOutputDirectory(folder.filePath("missing"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write .*test.html"));
    QVERIFY(!tester.testSceneSetup({}));

    const QString zrt = OvTest::writeFile(folder.filePath("site.zrt"), m_zrt);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read .*site.zdr"));
    QVERIFY(!tester.testReSerialize(zrt));
    // A recording that exists but cannot be parsed gives the same message as one that is absent.
    OvTest::writeFile(folder.filePath("site.zdr"), "junk");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read .*site.zdr"));
    QVERIFY(!tester.testReSerialize(zrt));
    // Failed calls must not leave objects behind on the tester.
    QVERIFY(tester.children().isEmpty());
}

OV_TEST_MAIN(ReportRunTest)
#include "tst_reportrun.moc"

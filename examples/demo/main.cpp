// Measures a simulated analyser for a few seconds, records it as zdr and CSV, replays the recording
// into all types of plot, and saves a picture of each:
//
//     demo -platform offscreen /tmp/demo
//
// It prints the files it writes. scripts/demo goes on to make a report of the recording.

#include "common/plotgrid.h"
#include "common/simulation.h"
#include "core/device/base/ovvorantixdevice.h"
#include "core/recording/recorder/ovcsvrecorderbackend.h"
#include "core/recording/recorder/ovsweeprecorder.h"
#include "core/recording/recorder/ovzdrrecorderbackend.h"
#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/values/ovsettings.h"
#include "graphics/scenes/base/ovgraphicsscene.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// Used twice: as the length of the recording and as the time span of the day log during the
// replay.
constexpr auto MeasuringTime = 5s;
constexpr int ReplayDelayMs = 10;

// The result is false in all cases, so a caller can report a problem and give up in one statement.
bool fail(const QString &path, const QString &problem)
{
    qWarning("%s: %s", qUtf8Printable(path), qUtf8Printable(problem));
    return false;
}

OvSweepRecorderBackend *createZdrBackend(const QString &path)
{
    auto *backend = new OvZdrRecorderBackend(path);
    backend->addMetadata(QStringLiteral("Title"), QStringLiteral("Demonstration"));
    backend->addMetadata(QStringLiteral("Location"), QStringLiteral("Nowhere"));
    backend->addMetadata(QStringLiteral("Comment"), QStringLiteral("Simulated data: one carrier above the noise."));
    backend->addMetadata(QStringLiteral("Operator"), QStringLiteral("A. Tester"));
    return backend;
}

// Both recorders listen to one processor and are started before the device sweeps. The result is
// true only if both files were begun and ended and neither recorder signalled an error in between.
bool record(const QString &zdrPath, const QString &csvPath)
{
    const auto device = createSimulatedAnalyser();
    OvSweepProcessor processor;
    processor.setDevice(device.get());

    // A file that cannot be created, a sweep that cannot be written and a file that cannot be ended.
    bool succeeded = true;
    OvSweepRecorder zdr;
    // Connected before start(), so that a failure to create the file is reported too. Both
    // handlers share one flag, which can only turn from true to false.
    QObject::connect(&zdr, &OvSweepRecorder::error, [&] { succeeded = fail(zdrPath, zdr.errorString()); });
    zdr.setBackend(createZdrBackend(zdrPath));
    zdr.setProcessor(&processor);
    OvSweepRecorder csv;
    QObject::connect(&csv, &OvSweepRecorder::error, [&] { succeeded = fail(csvPath, csv.errorString()); });
    csv.setBackend(new OvCsvRecorderBackend(csvPath));
    csv.setProcessor(&processor);

    zdr.start();
    csv.start();
    if (!zdr.isStarted() || !csv.isStarted())
        return false;

    // The sweeps arrive while this loop runs. The timer ends it after the measuring time.
    QEventLoop measuring;
    QTimer::singleShot(MeasuringTime, &measuring, &QEventLoop::quit);
    device->setSweeping(true);
    measuring.exec();

    zdr.stop();
    csv.stop();
    // One that could not end its file is still started, and a later stop() tries again.
    if (!zdr.isStopped() || !csv.isStopped())
        return false;
    // An error during a sweep clears the flag even if both files could be ended; the paths are
    // then not printed.
    if (succeeded)
        std::printf("%s\n%s\n", qUtf8Printable(zdrPath), qUtf8Printable(csvPath));
    return succeeded;
}

bool savePictures(const PlotGrid &plots, const QDir &folder)
{
    const QList<OvGraphicsScene *> scenes = plots.scenes();
    for (OvGraphicsScene *scene : scenes) {
        // PlotGrid stores the label of the scene type as the object name. A label such as "Day
        // Log" would give "daylog.png".
        const QString path = folder.filePath(scene->objectName().toLower().remove(u' ') + QLatin1String(".png"));
        // Scenes draw what has changed when they advance, so this brings in what arrived after the
        // last timer tick.
        scene->advance();
        // The picture has the size of the scene rectangle, which PlotView keeps equal to its
        // viewport.
        if (!scene->renderToImage(scene->sceneRect().size().toSize()).save(path))
            return fail(path, QObject::tr("Cannot be written"));
        std::puts(qUtf8Printable(path));
    }
    return true;
}

bool replay(const QString &zdrPath, const QDir &folder)
{
    QFile file(zdrPath);
    OvZdrDocument *recording = OvZdrDocument::fromXml(&file);
    if (!recording)
        return fail(zdrPath, OvZdrDocument::lastError());

    // Declared before the plots and therefore destroyed after them, so the processor outlives the
    // scenes that show it.
    QObject owner;
    auto *processor = new OvReplayProcessor(recording, &owner);
    if (processor->recordedSweepCount() == 0)
        return fail(zdrPath, QObject::tr("Holds no sweep"));

    PlotGrid plots(processor, MeasuringTime);
    plots.resize(2100, 1600);
    // A hidden widget gets its pending resize events when it is shown, and those give the scenes
    // their rectangles and thus the pictures their size.
    plots.show();

    QEventLoop playing;
    // Connected before playback starts, because this signal is what ends the loop below.
    QObject::connect(processor, &OvReplayProcessor::playbackStopped, &playing, &QEventLoop::quit);
    processor->startPlayback(ReplayDelayMs);
    playing.exec();
    return savePictures(plots, folder);
}

bool demonstrate(const QDir &folder)
{
    // The path "." creates the folder itself along with missing parents, and succeeds if it
    // already exists.
    if (!folder.mkpath(QStringLiteral(".")))
        return fail(folder.path(), QObject::tr("Cannot be created"));
    const QString zdrPath = folder.filePath(QStringLiteral("recording.zdr"));
    // The replay reads the file that record() has just completed, so it is skipped if recording
    // fails.
    return record(zdrPath, folder.filePath(QStringLiteral("recording.csv"))) && replay(zdrPath, folder);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Ovrenta"));
    QApplication::setApplicationName(QStringLiteral("demo"));

    // QApplication removes the options it knows, such as "-platform offscreen", from its
    // arguments. What remains must be the program name and the folder.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        qWarning("usage: demo FOLDER");
        return EXIT_FAILURE;
    }
    OvSettings::resetSettings();
    return demonstrate(arguments.last()) ? EXIT_SUCCESS : EXIT_FAILURE;
}

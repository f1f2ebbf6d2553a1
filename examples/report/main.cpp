// Runs a recording through a template and writes the report with its images into a folder:
//
//     report --profiles sample/profiles sample/survey.zrt sample/survey.zdr /tmp/survey
//
// It prints the files it writes. Without a display, add "-platform offscreen".

#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/sweep/limits/ovlimiticnirpoccupational.h"
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "core/values/ovfileio.h"
#include "core/values/units/emconv.h"
#include "data/manager/ovdatamanager.h"
#include "report/document/ovzrtdocument.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

// Problems are collected here instead of ending the program, so a report may be written and the
// exit code still tell of a failure.
int exitCode = EXIT_SUCCESS;

// A free function, so it can be called directly and also be connected to the error signals of the
// data manager and the document.
void complain(const QString &problem)
{
    qWarning("%s", qUtf8Printable(problem));
    exitCode = EXIT_FAILURE;
}

void loadCalibrations(const QDir &folder)
{
    // Each key serves both as the name of a subfolder and as the name of the database handed to
    // OvZdrDocument.
    const QMap<QString, OvCalibrationData::CalibrationType> kinds = {
        {QStringLiteral("antenna"), OvCalibrationData::Antenna},
        {QStringLiteral("attenuator"), OvCalibrationData::Attenuator},
        {QStringLiteral("cable"), OvCalibrationData::Cable},
        {QStringLiteral("preamp"), OvCalibrationData::Preamplifier},
    };
    OvDataManager *manager = OvDataManager::instance();
    for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind) {
        // The folder is added first, so that the list fetched in the next line can include its
        // curves.
        manager->addCalibrationPath(folder.filePath(kind.key()), kind.value());
        OvZdrDocument::setCalibrationDatabases({{kind.key(), manager->getCalibrationsForType(kind.value())}});
    }
}

void loadData(const QCommandLineParser &options)
{
    OvDataManager *manager = OvDataManager::instance();
    // Connected before any path is added, so that errors while loading reach the exit code.
    QObject::connect(manager, &OvDataManager::error, complain);

    // Registers six limits, one for the population and one for occupational exposure in each of
    // three units.
    for (const int unit : {EMU_VM, EMU_AM, EMU_TESLA}) {
        manager->addInternalLimit(new OvLimitIcnirpPopulation(unit));
        manager->addInternalLimit(new OvLimitIcnirpOccupational(unit));
    }
    // values() returns every occurrence, so "--limits" and "--profiles" may be repeated. For
    // "--calibration" below, value() takes the last one.
    for (const QString &path : options.values(QStringLiteral("limits")))
        manager->addLimitPath(path);
    for (const QString &path : options.values(QStringLiteral("profiles")))
        manager->addProfilePath(path);
    // Has to follow the profile paths, as the channels are made from the profiles found there.
    manager->createChannelInfoFromProfiles();
    if (options.isSet(QStringLiteral("calibration")))
        loadCalibrations(options.value(QStringLiteral("calibration")));
}

// Standard output gets the paths of files that were written, so a script can read them; failures
// go through complain().
void announce(const QString &path, bool written)
{
    if (written)
        std::puts(qUtf8Printable(path));
    else
        complain(QObject::tr("Cannot write %1").arg(path));
}

/// Links that name no file of the template's folder, such as web addresses, are left to the browser.
void copyLinkedFile(const QString &name, const QDir &templateFolder, const QDir &folder)
{
    QFile source(templateFolder.filePath(name));
    if (!QFileInfo(source).isFile())
        return;
    const QString path = folder.filePath(name);
    // Each step runs only if the one before succeeded. For "images/logo.png" the folder "images"
    // is created inside the report folder first; a plain file name has the path ".", which is the
    // report folder itself.
    announce(path, source.open(QIODevice::ReadOnly) && folder.mkpath(QFileInfo(name).path())
                       && Ov::writeFileAtomically(path, source.readAll()));
}

void writeReport(OvZrtDocument &document, const QDir &templateFolder, const QDir &folder)
{
    QMap<QString, QImage> images;
    // Also fills the map with the images that the report refers to, keyed by their file names, so
    // it has to run before the loop.
    const QByteArray report = document.resultXml(images);

    for (auto image = images.cbegin(); image != images.cend(); ++image) {
        const QString path = folder.filePath(image.key());
        // A null image stands for a link without a rendered picture; its file is copied from
        // beside the template, if there is one.
        if (image->isNull())
            copyLinkedFile(image.key(), templateFolder, folder);
        else
            announce(path, image->save(path));
    }
    const QString path = folder.filePath(QStringLiteral("report.xhtml"));
    announce(path, Ov::writeFileAtomically(path, report));
}

// Reads the recording, loads the template with the values taken from it, replays the sweeps into
// the document and then writes the result. Each early return leaves the report unwritten.
void makeReport(const QString &templatePath, const QString &recordingPath, const QDir &folder)
{
    QFile recordingFile(recordingPath);
    OvZdrDocument *recording = OvZdrDocument::fromXml(&recordingFile);
    if (!recording)
        return complain(QStringLiteral("%1: %2").arg(recordingPath, OvZdrDocument::lastError()));
    if (!OvZdrDocument::lastError().isEmpty()) // cut off or damaged: its whole sweeps are reported
        qWarning("%s: %s", qUtf8Printable(recordingPath), qUtf8Printable(OvZdrDocument::lastError()));

    // Owns the processor and the variables. The document is declared later and so is destroyed
    // before them.
    QObject owner;
    auto *processor = new OvReplayProcessor(recording, &owner);
    processor->setPlaybackDelay(0);
    auto variables = OvZrtVariable::createRecordingVariables(recording, &owner);
    // Both sets are joined before the template is loaded, because it receives their values at that
    // point.
    variables.insert(OvZrtVariable::createDeviceVariables(processor->device(), &owner));

    OvZrtDocument document;
    // Connected before loading, so that problems in the template are heard as well.
    QObject::connect(&document, &OvZrtDocument::error, complain);
    QFile templateFile(templatePath);
    if (!document.loadTemplateDocument(&templateFile, OvZrtVariable::values(variables)))
        return;
    // Comes after the template has loaded, so a bad template leaves no new folder behind.
    if (!folder.mkpath(QStringLiteral(".")))
        return complain(QObject::tr("Cannot create %1").arg(folder.path()));

    // The replay runs in the event loop, and this signal ends it. The report is written after
    // exec() has returned, from the finished document.
    QObject::connect(&document, &OvZrtDocument::processingFinished, &QApplication::quit);
    document.processData(processor);
    QApplication::exec();
    // Relative links in the template are resolved against its own folder, not the current one.
    writeReport(document, QFileInfo(templateFile).dir(), folder);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Ovrenta"));
    QApplication::setApplicationName(QStringLiteral("report"));

    QCommandLineParser options;
    options.addHelpOption();
    options.addOptions({
        {QStringLiteral("limits"), QObject::tr("A limit file, or a folder of them."), QStringLiteral("path")},
        {QStringLiteral("profiles"), QObject::tr("A folder of profiles, for their channels."),
         QStringLiteral("folder")},
        {QStringLiteral("calibration"),
         QObject::tr(
             "Holds the folders antenna, attenuator, cable and preamp with the curves that the recording names."),
         QStringLiteral("folder")},
    });
    options.addPositionalArgument(QStringLiteral("template"), QObject::tr("A zrt file."));
    options.addPositionalArgument(QStringLiteral("recording"), QObject::tr("A zdr file."));
    options.addPositionalArgument(QStringLiteral("folder"), QObject::tr("Receives report.xhtml and its images."));
    // Ends the program by itself on "--help" or an unknown option.
    options.process(application);

    const QStringList paths = options.positionalArguments();
    // showHelp() does not return, so the three paths read below exist.
    if (paths.size() != 3)
        options.showHelp(EXIT_FAILURE);

    // Comes before the recording is read, so that the curves it names and the limits are already
    // registered.
    loadData(options);
    makeReport(paths.at(0), paths.at(1), paths.at(2));
    return exitCode;
}

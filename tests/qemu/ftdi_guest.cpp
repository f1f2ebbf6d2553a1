// Runs inside the guest: drives the emulated chip through the libraries and prints what it sees,
// one "ovguest:" line per fact. tst_qemuftdi plays the analyser and judges the lines.

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/discovery/ovvorantixfactory.h"
#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ftdi/ovftdichiplist.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"
#include "core/sweep/ovsweep.h"
#include "core/sweep/processor/ovsweepprocessor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// Bounds each wait by itself, not the whole run, so several waits in a row may add up to much more
// than 30 seconds.
constexpr int PatienceMs = 30000;
constexpr int AfterUnplugMs = 3000;
constexpr uid_t Nobody = 65534;
/// The host sets it once the analyser answers file commands again, and to SilenceHandshake once it no longer does.
constexpr vid_t Handshake = OvVar::SweepTime;
// Has to differ from the 1.0 that the host sets for the first handshake, or the value left over
// from that one would already pass for silence.
constexpr float SilenceHandshake = 2.0f;
/// A file of the user's, not read by the device for itself.
constexpr quint16 UserFile = 100;
// Must equal the number of points in one of the host's passes, because a sweep counts as whole
// only at exactly this size.
constexpr int SweepPoints = 1001;
constexpr int WantedSweeps = 3;

void say(const QString &line)
{
    std::printf("ovguest: %s\n", qUtf8Printable(line));
    // The host acts on lines such as "sweeps please" while the guest goes on waiting, so a line
    // held back in the buffer would stall both sides.
    std::fflush(stdout);
}

// Returns the exit status 1, so that a caller can report and leave in one statement: return
// fail(...).
int fail(const QString &why)
{
    say(QStringLiteral("failed: %1").arg(why));
    return 1;
}

QString describe(const OvVorantixChipInformation &info)
{
    // The ids are printed in hexadecimal without padding, so 0x0403 becomes "403", which is the
    // form the host's patterns expect. Passing all four strings in one call keeps a percent sign
    // in a serial or description from being taken for a place marker.
    return QStringLiteral("serial=\"%1\" description=\"%2\" ids=%3:%4")
        .arg(info.serial, info.description, QString::number(info.vendorId, 16), QString::number(info.productId, 16));
}

bool list(OvVorantixChipInformation *chip)
{
    OvFtdiChipList chips;
    // The spy has to exist before fetch() starts, and its wait() counts only signals that arrive
    // after the wait has begun. The caller's structure is written only when exactly one chip is
    // found.
    QSignalSpy finished(&chips, &OvFtdiChipList::finished);
    chips.fetch();
    if (!finished.wait(PatienceMs) || chips.count() != 1)
        return false;
    *chip = chips.at(0);
    return true;
}

/// Without access rights to the chip's node, opening it must say so.
int openWithoutRights()
{
    // The group goes first: once the user id is no longer root, the process may not change its
    // group. Neither step can be taken back, which is why this check runs in a process of its own.
    if (setgid(Nobody) != 0 || setuid(Nobody) != 0)
        return fail(QStringLiteral("cannot become nobody"));
    OvVorantixChipInformation info;
    if (!list(&info))
        return fail(QStringLiteral("no chip listed for nobody"));
    OvFtdiChip chip(info);
    if (chip.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("nobody opened the chip"));
    say(QStringLiteral("open without rights: %1 %2").arg(chip.lastError()).arg(chip.errorString()));
    return 0;
}

// Tests the condition before the clock, so something that has already happened counts at once,
// where QSignalSpy::wait() would want a further signal. Events are processed between the tests,
// which lets queued signals reach the spies. The limit is checked only between two tests, so a
// condition that itself blocks can overrun it.
template<typename Condition>
bool waitUntil(Condition holds)
{
    QElapsedTimer timer;
    timer.start();
    while (!holds()) {
        if (timer.hasExpired(PatienceMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

/// The analyser answers identification and variables, and keeps silent about files.
int initialiseWithSilentAnalyser(const OvVorantixChipInformation &info)
{
    // Runs from before the opening through to the initialisation error, so both times reported
    // below have the same starting point.
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<OvVorantixDevice> device(OvVorantixFactory::openDevice(info, false, nullptr));
    if (!device)
        return fail(QStringLiteral("the factory did not open the chip"));
    say(QStringLiteral("opened in %1 ms as %2").arg(timer.elapsed()).arg(device->label()));
    QSignalSpy errors(device.get(), &OvVorantixDevice::error);
    say(QStringLiteral("chip information %1").arg(describe(device->chipinfo())));
    say(QStringLiteral("device error after open: %1").arg(device->lastError()));
    // The returned pointers are only compared. The factory is expected to hand out the device
    // already open, and wrapping the result in a second owner would delete that device twice.
    say(QStringLiteral("asked again: by information %1, by serial %2")
            .arg(OvVorantixFactory::openDevice(info, false, nullptr) == device.get() ? "same" : "other",
                 OvVorantixFactory::openDevice(info.serial) == device.get() ? "same" : "other"));

    OvFtdiChip rival(info);
    if (rival.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("the chip opened twice"));
    say(QStringLiteral("second open: %1 %2").arg(rival.lastError()).arg(rival.errorString()));

    QSignalSpy failed(device.get(), &OvVorantixDevice::initializationError);
    if (!failed.wait(PatienceMs))
        return fail(QStringLiteral("no initialisation error"));
    say(QStringLiteral("initialisation error: file %1, status %2, after %3 ms")
            .arg(failed.first().at(0).toInt())
            .arg(failed.first().at(1).toInt())
            .arg(timer.elapsed()));

    say(QStringLiteral("files please"));
    // The host sets the variable to 1.0 only after it has begun to answer about files, so any
    // value above zero means that the next session can initialise.
    const auto handshaken = [&] {
        device->cache()->invalidate(Handshake); // asks the analyser each time
        return device->getVariable(Handshake, 1000) > 0.0f;
    };
    if (!waitUntil(handshaken))
        return fail(QStringLiteral("no handshake"));
    say(QStringLiteral("device errors while silent: %1").arg(errors.size()));
    return 0;
}

int measure(const OvVorantixChipInformation &info)
{
    std::unique_ptr<OvVorantixDevice> device(OvVorantixFactory::openDevice(info, false, nullptr));
    if (!device)
        return fail(QStringLiteral("the factory did not open the chip again"));
    QSignalSpy errors(device.get(), &OvVorantixDevice::error);
    QSignalSpy finished(device.get(), &OvVorantixDevice::initializationFinished);
    // The end of initialisation alone is not enough: the calibration date is awaited separately,
    // since the line below prints it.
    if (!finished.wait(PatienceMs) || !waitUntil([&] { return device->lastCalibrationDate().isValid(); }))
        return fail(QStringLiteral("no initialisation"));
    say(QStringLiteral("initialised: %1, calibrated to %2 MHz on %3")
            .arg(device->label())
            .arg(device->calibratedFrequencyMaximum().floatValue(OvFrequency::MHz))
            .arg(device->lastCalibrationDate().toString(Qt::ISODate)));

    const float before = device->getVariable(OvVar::StopFrequency, PatienceMs);
    QSignalSpy written(device.get(), &OvVorantixDevice::variableWritten);
    device->setVariable(OvVar::StopFrequency, 150.0f);
    if (!waitUntil([&] { return !written.isEmpty(); }))
        return fail(QStringLiteral("no answer to a set"));
    say(QStringLiteral("stop frequency %1, set to %2, read back %3")
            .arg(before)
            .arg(written.first().at(1).toFloat())
            .arg(device->getVariable(OvVar::StopFrequency, PatienceMs)));
    // Puts back the 200 MHz the host started with, so that the range again fits the passes, which
    // run from 100 to 200 MHz.
    device->setVariable(OvVar::StopFrequency, before);

    OvSweepProcessor processor;
    processor.setDevice(device.get());
    // Keeps the size of each finished sweep. Sizes of 1001, 1001 and 1001 are reported below as "3
    // sweeps, 3 whole of 1001 points".
    QList<int> sweeps;
    QObject::connect(&processor, &OvSweepProcessor::sweepFinished,
                     [&sweeps](OvSweep &sweep) { sweeps.append(sweep.size()); });
    device->setSweeping(true);
    QElapsedTimer timer;
    timer.start();
    say(QStringLiteral("sweeps please"));
    if (!waitUntil([&] { return sweeps.size() >= WantedSweeps; }))
        return fail(QStringLiteral("only %1 sweeps").arg(sweeps.size()));
    say(QStringLiteral("%1 sweeps, %2 whole of %3 points, in %4 ms")
            .arg(sweeps.size())
            .arg(sweeps.count(SweepPoints))
            .arg(SweepPoints)
            .arg(timer.elapsed()));
    say(QStringLiteral("device errors before unplugging: %1").arg(errors.size()));

    // A read that the analyser leaves unanswered is under way when the chip goes.
    say(QStringLiteral("silence please"));
    // Compares for equality, because the first handshake left 1.0 in the variable. The host sets
    // 2.0 after it has stopped answering about files, so a read started after this stays
    // unanswered.
    const auto silent = [&] {
        device->cache()->invalidate(Handshake);
        return device->getVariable(Handshake, 1000) == SilenceHandshake;
    };
    if (!waitUntil(silent))
        return fail(QStringLiteral("no handshake for silence"));
    QSignalSpy reads(device.get(), &OvVorantixDevice::fileReadFinished);
    device->readFile(UserFile);
    say(QStringLiteral("unplug please"));
    if (!errors.wait(PatienceMs))
        return fail(QStringLiteral("no error on unplugging"));
    timer.restart();
    // The read may have ended before the wait for the error returned. The spy already holds that
    // signal then, and the condition is true on the first test.
    if (!waitUntil([&] { return !reads.isEmpty(); }))
        return fail(QStringLiteral("the read did not end"));
    say(QStringLiteral("read under way when unplugged: file %1, status %2, %3 ms after the error, open %4")
            .arg(reads.first().at(0).toInt())
            .arg(reads.first().at(2).toInt())
            .arg(timer.elapsed())
            .arg(device->isOpen() ? "yes" : "no"));
    // The result is not needed: the wait ends early only if a second error arrives, and the count
    // printed next, which the host wants to be 1, shows it.
    errors.wait(AfterUnplugMs); // no more while the reader polls the lost chip
    say(QStringLiteral("device errors after unplugging: %1, error %2 \"%3\"")
            .arg(errors.size())
            .arg(device->lastError())
            .arg(device->errorString()));
    timer.restart();
    // Destroyed here and not at the end of the scope, so that closing a device whose chip has gone
    // can be timed.
    device.reset();
    say(QStringLiteral("closed in %1 ms").arg(timer.elapsed()));
    return 0;
}

int run()
{
    OvVorantixChipInformation info;
    if (!list(&info))
        return fail(QStringLiteral("not exactly one chip listed"));
    say(QStringLiteral("listed %1").arg(describe(info)));
    // The order matters: this session ends with the analyser answering about files, which the
    // initialisation in measure() depends on. The device is closed on return, so the chip can be
    // opened afresh.
    if (const int failure = initialiseWithSilentAnalyser(info))
        return failure;
    if (const int failure = measure(info))
        return failure;
    say(QStringLiteral("done"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    // The application object must exist first, since the spies and waitUntil() need its event
    // handling. The guest's shell starts the program twice, once with the switch and once without.
    return application.arguments().contains(QLatin1String("--without-rights")) ? openWithoutRights() : run();
}

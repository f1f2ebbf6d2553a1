/*
 * Drives a device through its public calls and signals against a scripted analyser, and checks the
 * signals it emits, the commands it sends and the state it is left in. The device sits on a link:
 * a fake FTDI chip, a pty, a socket pair, or a link in memory whose pieces and faults the test
 * sets. It reads that link on a thread of its own, so what the test and the reader share is atomic
 * or under a mutex. A test attaches its spies, gives commands, then lets the event loop run until
 * the signals have come. The analyser has to be connected before the device is created, as
 * creation already asks for the identification.
 */
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ovhardwareids.h"
#include "core/device/protocol/ovfiletransfer_p.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"
#include "core/device/protocol/ovvorantixprotocol.h"
#include "core/device/protocol/ovvorantixreplyevent.h"
#include "core/values/ovmeasurementvalue.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/scriptedanalyser.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The bound for what is expected to happen. A wait ends with its signal, so the length costs time
// only in a run that fails.
constexpr int PatienceMs = 20000;
/// Well within the deadline for unanswered file commands: a lost link ends them at once.
constexpr int LostLinkMs = 5000;
/// A read or a write that fails is found at once.
constexpr int FailedIoMs = 2000;
/// Longer than a chip's reader takes to find a failure again.
constexpr int ChipPollMs = 3000;
/// A command that does not wait for the reader takes no time.
constexpr int CommandMs = 1000;
/// The longest that a device waits for its reader at deletion, and some time to spare.
constexpr int DeletionMs = 2000;
/// Files of the user's, not read by the device for itself.
constexpr quint16 UserFile = 100;
constexpr quint16 OtherUserFile = 102;
using Signals = QList<QVariantList>;

/// An analyser on a fake chip, and the device on top once it is opened.
struct Rig
{
    explicit Rig(VorantixDeviceType line)
        : line(line)
        , analyser(line)
    {
        // The device asks for the identification while it is being created, so the analyser must
        // be listening before open() is called.
        analyser.attachTo(chip.channel());
    }

    // With readFiles the device also reads its own files and reports the end of that as its
    // initialisation; without it only the identification takes place. The reference is good until
    // the device is reset or open() is called again.
    OvGenericVorantixDevice &open(bool readFiles = false)
    {
        device = std::make_unique<OvGenericVorantixDevice>(new OvFtdiChip(0, 0, OvUsb::AnalyserPid), nullptr, line,
                                                           readFiles);
        return *device;
    }

    /// Writes a variable and returns the value that the device confirms.
    float write(vid_t vid, float value)
    {
        // The spy is attached before the command goes out, so a quick confirmation is not missed.
        // The signal carries the variable first and the value second. NAN after a time-out equals
        // no number that a test expects, so a missing confirmation fails the comparison.
        QSignalSpy written(device.get(), &OvVorantixDevice::variableWritten);
        device->setVariable(vid, value);
        return written.wait(PatienceMs) ? written.first().at(1).toFloat() : NAN;
    }

    const VorantixDeviceType line;
    // The order of the members counts. The chip is a reference into the driver, and members are
    // destroyed from the last to the first, so the device and its reader are gone before the
    // analyser and the driver that serve them.
    FakeFtdiDriver driver;
    FakeFtdiChip &chip = driver.attach(OvUsb::AnalyserPid, "Vorantix");
    ScriptedAnalyser analyser;
    std::unique_ptr<OvGenericVorantixDevice> device;
};

/// The errors of a device and the ends of its file transfers.
struct TransferReports
{
    explicit TransferReports(OvVorantixDevice &device)
        : errors(&device, &OvVorantixDevice::error)
        , reads(&device, &OvVorantixDevice::fileReadFinished)
        , writes(&device, &OvVorantixDevice::fileWriteFinished)
        , deletes(&device, &OvVorantixDevice::fileDeleteFinished)
    {
    }

    // Tests unpack this struct by structured binding as errors, reads, writes, deletes. The names
    // go by position, so a member moved or put in between would silently swap them.
    QSignalSpy errors;
    QSignalSpy reads;
    QSignalSpy writes;
    QSignalSpy deletes;
};

/// A link on which the test decides where the stream is cut. Its wait is QIODevice's own, which fails at once.
class PacedLink : public QIODevice
{
public:
    /// How the link can fail.
    enum Fault { None, ReadWhileCounting, Read, Write };

    bool isSequential() const override { return true; }
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, which could join
    // pieces that the test wants apart. It also lets bytesAvailable() answer for the pieces alone,
    // with nothing of the base class to add.
    bool open(OpenMode mode) override { return QIODevice::open(mode | Unbuffered); }

    // Counts the first piece only, so a cut looks like the end of what has come. With no piece,
    // value(0) is an empty array and the count is 0. ReadWhileCounting claims one byte that no
    // read will deliver, which leads the reader into the failing read.
    qint64 bytesAvailable() const override
    {
        const QMutexLocker lock(&m_mutex);
        ++polls;
        return m_fault == ReadWhileCounting ? 1 : m_pieces.value(0).size();
    }

    /// Each piece arrives in a read of its own.
    void send(const QByteArrayList &pieces)
    {
        // The test's thread adds pieces while the device's reader takes them.
        const QMutexLocker lock(&m_mutex);
        m_pieces += pieces;
    }

    void fail(Fault fault)
    {
        const QMutexLocker lock(&m_mutex);
        m_fault = fault;
    }

    mutable std::atomic<int> polls{0};

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const QMutexLocker lock(&m_mutex);
        // Both faults fail the read, and differ in what bytesAvailable() says before it: one byte
        // for ReadWhileCounting, the true count for Read. With Read and no pieces the reader hears
        // of nothing to fetch, and must still find the failure.
        if (m_fault == ReadWhileCounting || m_fault == Read)
            return -1;
        if (m_pieces.isEmpty())
            return 0;
        // A read takes from the first piece only, even if there is room for more. From a piece of
        // 10 bytes a read of at most 4 gets 4 and leaves 6 for the next. A piece that is used up
        // has to go, or its size of 0 would hide the pieces behind it.
        const QByteArray piece = m_pieces.first().left(int(maxSize));
        m_pieces.first().remove(0, piece.size());
        if (m_pieces.first().isEmpty())
            m_pieces.removeFirst();
        std::copy(piece.begin(), piece.end(), data);
        return piece.size();
    }

    qint64 writeData(const char *data, qint64 size) override
    {
        // The link plays the analyser for the identification alone; other commands are swallowed
        // as written and stay unanswered unless the test sends a reply. The answer is queued
        // before the lock is taken, as send() locks the same mutex, which is not recursive.
        if (QByteArray(data, int(size)) == OvProtocol::identificationRequest())
            send({OvProtocol::identificationAnswer()});
        const QMutexLocker lock(&m_mutex);
        return m_fault == Write ? -1 : size;
    }

private:
    mutable QMutex m_mutex;
    QByteArrayList m_pieces;
    Fault m_fault = None;
};

/// The host's end of a raw pty, as the serial line of an analyser would be. Its wait reports the far end's hang-up,
/// after which a read answers -1.
class PtyLink : public QIODevice
{
public:
    explicit PtyLink(int fd)
        : m_fd(fd)
    {
        // Without raw mode the terminal layer would echo bytes, translate line ends and hold input
        // back until a line is complete, which spoils a binary protocol. Non-blocking reads let
        // readData() tell an empty line from one that has failed.
        termios raw{};
        tcgetattr(fd, &raw);
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    // The destructor of QIODevice does not close, so the descriptor would leak, and the far end
    // would not see the link go.
    ~PtyLink() override { PtyLink::close(); }

    bool isSequential() const override { return true; }
    bool open(OpenMode mode) override { return m_fd >= 0 && QIODevice::open(mode | Unbuffered); }
    // The exchange leaves -1 behind, so the close from the destructor after an explicit one does
    // nothing more. It also means that this link cannot be opened again.
    void close() override
    {
        QIODevice::close();
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

    qint64 bytesAvailable() const override
    {
        int count = 0;
        return ioctl(m_fd, FIONREAD, &count) == 0 ? count : 0;
    }

    bool waitForReadyRead(int msecs) override
    {
        // poll() reports a hang-up or an error even though only POLLIN is asked for, so the result
        // is positive then as well and the read that follows finds the failure. A descriptor of -1
        // is ignored, and the wait runs out with false.
        pollfd readable{m_fd, POLLIN, 0};
        return ::poll(&readable, 1, msecs) > 0;
    }

    /// What the device has read. The pty may count bytes written at the far end only a while later.
    std::atomic<qint64> received{0};

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // To QIODevice 0 means nothing yet and -1 means failure. EAGAIN is therefore turned into
        // 0, whereas a count of 0 from read(), the end of the stream, is turned into -1 along with
        // the other errors.
        const ssize_t count = ::read(m_fd, data, size_t(maxSize));
        if (count < 0 && errno == EAGAIN)
            return 0;
        if (count > 0)
            received += count;
        return count > 0 ? count : -1;
    }

    qint64 writeData(const char *data, qint64 size) override
    {
        // A full line takes nothing for now, which is 0 and not a failure.
        const ssize_t count = ::write(m_fd, data, size_t(size));
        if (count < 0 && errno == EAGAIN)
            return 0;
        return count;
    }

private:
    int m_fd;
};

/// One end of a socket pair whose read blocks while nothing has come, as a plain blocking socket's does. It counts
/// what has come; its wait is QIODevice's own, which fails at once.
class BlockingLink : public QIODevice
{
public:
    explicit BlockingLink(int fd)
        : m_fd(fd)
    {
    }
    ~BlockingLink() override { BlockingLink::close(); }

    bool isSequential() const override { return true; }
    bool open(OpenMode mode) override { return m_fd >= 0 && QIODevice::open(mode | Unbuffered); }
    /// As a socket's, closing does not end a read that blocks.
    void close() override
    {
        QIODevice::close();
        // The descriptor is atomic because the reader may be using it while another thread closes.
        // Only the call that gets the old value out of the exchange closes it, so it is not closed
        // twice.
        if (const int fd = m_fd.exchange(-1); fd >= 0)
            ::close(fd);
    }

    qint64 bytesAvailable() const override
    {
        int count = 0;
        return ioctl(m_fd, FIONREAD, &count) == 0 ? count : 0;
    }

    /// Whether a read waits for bytes, or is about to.
    std::atomic<bool> blocked{false};

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Set before the read, since nothing can be set during it. Bytes that come in between end
        // the read at once, so the flag may be true for a moment without a wait.
        blocked = bytesAvailable() == 0;
        const ssize_t count = ::read(m_fd, data, size_t(maxSize));
        blocked = false;
        return count > 0 ? count : -1;
    }

    // Once the far end has gone, a plain write would raise SIGPIPE and end the whole test process.
    // With the flag the call just answers -1.
    qint64 writeData(const char *data, qint64 size) override { return ::send(m_fd, data, size_t(size), MSG_NOSIGNAL); }

private:
    std::atomic<int> m_fd;
};

/// A device on a pty whose far end \a analyser serves, or null when the machine gives no pty.
std::unique_ptr<OvGenericVorantixDevice> openOnPty(ScriptedAnalyser &analyser, bool readFiles)
{
    int far = -1;
    int near = -1;
    // The first descriptor is the master side and goes to the analyser; the second is the terminal
    // side, which the link takes over and closes.
    if (openpty(&far, &near, nullptr, nullptr, nullptr) != 0)
        return nullptr;
    // The analyser serves its end before the device exists, as the identification is asked for
    // during creation.
    analyser.serve(far);
    return std::make_unique<OvGenericVorantixDevice>(new PtyLink(near), nullptr, VorantixZU, readFiles);
}

/// What follows a command while the reader waits in a read.
enum class Sequel { Idling, IdentifyingAgain, HangingUp };

/// How an analyser leaves the initialisation of its device unfinished.
enum class Failure { Silence, Unplug, Close, HangUp };

// The values repeat after 251 bytes, which does not divide a chunk of 256. The second chunk so
// begins with 256 % 251 = 5 and not with 0, and chunks that are swapped or repeated show up in a
// comparison.
QByteArray pattern(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char(i % 251);
    return bytes;
}

} // namespace

// Test data columns hold their values in a QVariant, which needs the types declared. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Sequel)
Q_DECLARE_METATYPE(Failure)

class ProtocolDeviceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesCommands()
    {
        using namespace OvProtocol;
        // A command is one byte followed by its arguments, least significant byte first. Variable
        // 32 is 0x20 and goes out as 2000; 1.0f is 0x3f800000 and goes out as 0000803f. In the
        // chunk read below, 1000 is 0x03e8 and becomes e803.
        QCOMPARE(setVariableCommand(32, 1.0f).toHex(), QByteArray("2120000000803f"));
        QCOMPARE(getVariableCommand(97).toHex(), QByteArray("206100"));
        QCOMPARE(readChunkCommand(1000, 128).toHex(), QByteArray("10e8038000"));
        QCOMPARE(writeChunkCommand(100, "abcd").toHex(), QByteArray("1164000261626364"));
        QCOMPARE(deleteFileCommand(100).toHex(), QByteArray("126400"));
    }

    void initialisesFromFiles()
    {
        Rig rig(VorantixZUK4);
        rig.analyser.setFile(OvDeviceFile::DeviceInformation, ScriptedAnalyser::informationFile(0x8834, "963;;26"));
        rig.analyser.setFile(OvDeviceFile::Calibration, QByteArray::fromHex("f0d8 0100 0100 0100 0100 0100 f0d8 0100"));
        rig.analyser.send("left over from an earlier user");
        OvGenericVorantixDevice &device = rig.open(true);
        // Attached only after the device was opened, yet it sees the verification: isVerified()
        // holds at once, but the signal comes when the event loop runs.
        QSignalSpy verified(&device, &OvVorantixDevice::verificationFinished);
        QSignalSpy files(&device, &OvVorantixDevice::fileReadFinished);
        QVERIFY(device.isVerified() && !device.isInitialized());
        QVERIFY(QSignalSpy(&device, &OvVorantixDevice::initializationFinished).wait(PatienceMs));

        QCOMPARE(verified.first(), QVariantList{true});
        QCOMPARE(files.size(), 1); // The other two belong to the initialisation.
        QCOMPARE(device.lastError(), 0);
        QCOMPARE(device.features(), 0x8834);
        // The fields are split at the semicolons, and the empty one in the middle keeps its place.
        QCOMPARE(device.manufacturerInformation().join(QLatin1Char('|')), QStringLiteral("963||26"));
        QCOMPARE(device.subRevision(), 1);
        QCOMPARE(device.broadbandOptionName(), QStringLiteral("733"));
        QCOMPARE(device.signalFactor(), 12.0f);
        QCOMPARE(device.calibratedFrequencyMaximum(), OvFrequency(500, OvFrequency::MHz));

        rig.analyser.setFile(OvDeviceFile::CalibrationDate, QByteArray::fromHex("13011520"));
        device.readFile(OvDeviceFile::CalibrationDate);
        QVERIFY(files.wait(PatienceMs));
        QVERIFY(device.lastCalibrationDate().isNull());
    }

    void initialisesFromEmptyFiles()
    {
        // An empty file is a read that succeeds with nothing in it, so the initialisation finishes
        // and the values keep their defaults. A file that is missing ends it with an error
        // instead, as the next test shows.
        Rig rig(VorantixZU);
        for (const quint16 id :
             {OvDeviceFile::SignalFactor, OvDeviceFile::Calibration, OvDeviceFile::DeviceInformation})
            rig.analyser.setFile(id, {});
        OvGenericVorantixDevice &device = rig.open(true);
        QVERIFY(QSignalSpy(&device, &OvVorantixDevice::initializationFinished).wait(PatienceMs));
        QCOMPARE(device.features(), 0);
        QCOMPARE(device.signalFactor(), 1.0f);
        QCOMPARE(device.calibratedFrequencyMaximum(), OvFrequency());
    }

    void mayBeDeletedOnInitialisationError()
    {
        Rig rig(VorantixZU);
        rig.analyser.removeFile(OvDeviceFile::DeviceInformation);
        // The spy is connected before the handler that deletes the device. Slots run in the order
        // of their connection, so the error is recorded by the time the device goes, and the spy
        // outlives it.
        QSignalSpy errors(&rig.open(true), &OvVorantixDevice::initializationError);
        connect(rig.device.get(), &OvVorantixDevice::initializationError, this, [&rig] { rig.device.reset(); });
        QVERIFY(errors.wait(PatienceMs));
        // The extra parentheses keep the macro from splitting the braced list at its commas. The
        // pair is the file, then its error.
        QCOMPARE(errors, (Signals{{30, ScriptedAnalyser::Refused}}));
    }

    void reportsBandwidthsAsListIndices()
    {
        Rig rig(VorantixZUK4);
        rig.analyser.setVariable(OvVar::VideoBandwidth, 101.0f);
        OvGenericVorantixDevice &device = rig.open();
        QSignalSpy reads(&device, &OvVorantixDevice::variableRead);

        // Callers deal in list indices while the analyser keeps numbers of its own: index 12 is
        // stored there as 103, and the 101 set above is read back as index 10. The confirmation is
        // translated back as well.
        QCOMPARE(rig.write(OvVar::ResolutionBandwidth, 12.0f), 12.0f);
        QCOMPARE(rig.analyser.variable(OvVar::ResolutionBandwidth), 103.0f);
        QCOMPARE(device.getVariable(OvVar::VideoBandwidth, PatienceMs), 10.0f);
        // An answer from the cache is signalled like one from the analyser, hence two equal
        // entries below.
        device.getVariable(OvVar::VideoBandwidth); // now from the cache
        QCOMPARE(reads, (Signals{{4, 10.0f}, {4, 10.0f}}));

        device.setType(VorantixK5); // has no video bandwidth
        // A variable that the model lacks is still confirmed, with NoValue, so a caller who waits
        // for the signal is not left hanging.
        QCOMPARE(rig.write(OvVar::VideoBandwidth, 2.0f), OvVar::NoValue);
        device.setType(VorantixZU);
        QCOMPARE(rig.write(OvVar::ResolutionBandwidth, 7.0f), 4.0f);
    }

    void keepsFrequenciesInRange()
    {
        Rig rig(VorantixZUK4); // 10 to 6000 MHz while the model is unknown
        rig.open();
        QCOMPARE(rig.write(OvVar::SpanFrequency, 200.0f), 200.0f); // No centre is known to limit it.
        // The limits build on the writes before, so their order counts. A span of 200 needs 100 on
        // either side, so the centre may go up to 6000 - 100 = 5900. At that centre a span of 300
        // is cut to 2 * (6000 - 5900) = 200. At the lower end the centre stops at 10 + 100 = 110,
        // and the span again at 2 * (110 - 10) = 200.
        QCOMPARE(rig.write(OvVar::CenterFrequency, 5990.0f), 5900.0f);
        QCOMPARE(rig.write(OvVar::SpanFrequency, 300.0f), 200.0f);
        QCOMPARE(rig.write(OvVar::CenterFrequency, 50.0f), 110.0f);
        QCOMPARE(rig.write(OvVar::SpanFrequency, 300.0f), 200.0f);
        QCOMPARE(rig.write(OvVar::StartFrequency, 1.0f), 10.0f);
        QCOMPARE(rig.write(OvVar::StopFrequency, 7000.0f), 6000.0f);
    }

    void pairsAnswersWithRequests()
    {
        Rig rig(VorantixZU);
        rig.analyser.setVariable(OvVar::StartFrequency, 4000.001f);
        rig.analyser.setVariable(OvVar::StopFrequency, 6000.001f);
        OvGenericVorantixDevice &device = rig.open();
        QSignalSpy reads(&device, &OvVorantixDevice::variableRead);

        // These requests are not waited for, and the start frequency is asked for twice. The
        // waiting call below has to take in their answers first and must not mistake one for its
        // own. The repeated request brings a single signal.
        for (const vid_t vid : {OvVar::StartFrequency, OvVar::StartFrequency, OvVar::Preamplifier})
            device.getVariable(vid);
        // QCOMPARE compares floats with a tolerance and would accept 6000.001 for 6000. The plain
        // comparison proves that the stop frequency was brought back to the limit.
        QVERIFY(device.getVariable(OvVar::StopFrequency, PatienceMs) == 6000.0f);
        QCOMPARE(reads, (Signals{{1, 4000.001f}, {16, -1.0f}, {2, 6000.0f}}));

        rig.analyser.setMute(true);
        device.cache()->value(OvVar::SweepTime);
        QCOMPARE(device.getVariable(OvVar::SweepTime, 20), OvVar::NoValue);
        // The request must reach the analyser while it is mute. If it came later, it would be
        // answered in the ordinary way, and the purge below would prove nothing.
        QTRY_COMPARE(rig.analyser.commands().last(), OvProtocol::getVariableCommand(OvVar::SweepTime));
        rig.analyser.setMute(false);
        // The answer to the request above is lost for good. After the purge the cache, which the
        // next line asks again and again, still has to come to a value.
        device.purge(true, false);
        QTRY_COMPARE(device.cache()->value(OvVar::SweepTime), 0.0f);
    }

    void followsSensor()
    {
        Rig rig(VorantixZL);
        rig.analyser.setVariable(OvVar::Sensor, OvSensor::Electric);
        rig.analyser.setFile(OvDeviceFile::DeviceInformation, ScriptedAnalyser::informationFile(0, "5030W"));
        OvGenericVorantixDevice &device = rig.open(true);
        QTRY_VERIFY_WITH_TIMEOUT(device.isInitialized(), PatienceMs);
        QCOMPARE(device.measureUnit()->id, EMU_VM);
        QCOMPARE(device.zeroLevel(), 0.0);

        // The analyser type does not take this sensor, and the confirmation names another. The
        // unit follows the confirmed sensor, not the one asked for.
        QCOMPARE(rig.write(OvVar::Sensor, OvSensor::StaticXY), float(OvSensor::Analog));
        QCOMPARE(device.measureUnit()->id, EMU_VOLT);
    }

    void transfersFiles()
    {
        Rig rig(VorantixZU);
        OvGenericVorantixDevice &device = rig.open();
        QSignalSpy writes(&device, &OvVorantixDevice::fileWriteFinished);
        QSignalSpy reads(&device, &OvVorantixDevice::fileReadFinished);
        QSignalSpy deletes(&device, &OvVorantixDevice::fileDeleteFinished);

        device.writeFile(100, pattern(299)); // odd, and before the chunk size is known
        device.writeFile(101, pattern(256)); // ends with a full chunk
        QTRY_COMPARE_WITH_TIMEOUT(writes, (Signals{{100, 0}, {101, 0}}), PatienceMs);

        // File 102 was never written. Its refusal must not hold up or end the read of 101 queued
        // behind it.
        for (const quint16 id : {100, 102, 101})
            device.readFile(id);
        QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 3, PatienceMs);
        // Data travels in words of two bytes, so the 299 bytes come back as 300 with a zero at the
        // end. The caller gets that byte too.
        QCOMPARE(reads, (Signals{{100, QByteArray(pattern(299) + '\0'), 0},
                                 {102, QByteArray(), ScriptedAnalyser::Refused},
                                 {101, pattern(256), 0}}));

        device.deleteFile(100);
        // Commands run in the order given, so the second delete finds the file gone and is
        // refused.
        device.deleteFile(100);
        QTRY_COMPARE(deletes, (Signals{{100, 0}, {100, ScriptedAnalyser::Refused}}));
    }

    void failsTransfersWithoutChunkSize()
    {
        Rig rig(VorantixZU);
        // With chunks of no words a transfer would never get any further, so both commands must
        // end with an error. The error is the last argument of either signal.
        rig.analyser.setChunkWords(0);
        OvGenericVorantixDevice &device = rig.open();
        QSignalSpy writes(&device, &OvVorantixDevice::fileWriteFinished);
        QSignalSpy reads(&device, &OvVorantixDevice::fileReadFinished);
        device.readFile(OvDeviceFile::SignalFactor);
        device.writeFile(100, "ab");
        QTRY_VERIFY(reads.size() == 1 && writes.size() == 1);
        QVERIFY(reads.first().last() != 0 && writes.first().last() != 0);
    }

    void endsReadBeforeOffsetWraps()
    {
        // A link that the analyser does not answer runs no reader, which would be given its time for each chunk.
        auto *const link = new QBuffer;
        link->open(QIODevice::ReadOnly);
        OvGenericVorantixDevice device(link, nullptr, VorantixZU, false);
        QSignalSpy reads(&device, &OvVorantixDevice::fileReadFinished);
        // Hands a reply to the device as its reader would, but within the call, so the effect can
        // be checked on the next line. The first byte selects the kind of reply. sendEvent() does
        // not take the event over, which is why it can live on the stack.
        const auto reply = [&device](const QByteArray &bytes) {
            OvVorantixReplyEvent event(OvProtocol::findReply(quint8(bytes.at(0))), bytes);
            QCoreApplication::sendEvent(&device, &event);
        };

        device.readFile(100);
        reply(QByteArray::fromHex("1180"));
        // Offsets count words and have 16 bits. A chunk is 128 words, or 256 bytes, so after 512
        // chunks the next offset would be 512 * 128 = 65536, one more than fits, and would wrap to
        // 0 and fetch the start again. The read has to stay open up to the last chunk and then end
        // with an error.
        for (int chunk = 0; chunk < 512; ++chunk) {
            QVERIFY(reads.isEmpty());
            reply(QByteArray::fromHex("1000"));
            reply(QByteArray::fromHex("1280") + pattern(256));
        }
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().last().toInt(), OvDeviceError::IoRead);
    }

    void decodesRepliesCutAtAnyByte()
    {
        auto *const link = new PacedLink;
        OvGenericVorantixDevice device(link, nullptr, VorantixZUK4, false);
        QSignalSpy errors(&device, &OvVorantixDevice::error);
        QSignalSpy points(&device, &OvVorantixDevice::measurementData);

        // Two points with a stray byte, a confirmation of nothing and data of no file between them.
        const QByteArray stream = ScriptedAnalyser::levelPacket(100, 240000000, -175.0f, -90.0f)
                                  + QByteArray::fromHex("ff 2100 1201ffff")
                                  + ScriptedAnalyser::sensorPacket(50, 0x8006, 505, 0.5f, 2.0f);
        // The whole stream is sent once for each place between two bytes, in two pieces. Each
        // round yields two points, hence twice the number of cuts.
        const int cuts = stream.size() - 1;
        for (int cut = 1; cut <= cuts; ++cut)
            link->send({stream.left(cut), stream.mid(cut)});
        QTRY_COMPARE(points.size(), 2 * cuts);

        // Room for no points is allowed, even with a null pointer, and takes nothing out: the loop
        // below still finds every point.
        QCOMPARE(device.readData(nullptr, 0), 0);
        quint32 time = 0;
        for (int cut = 0; cut < cuts; ++cut) {
            QCOMPARE(errors.takeFirst(), QVariantList{int(OvDeviceError::UnexpectedData)});
            QCOMPARE(errors.takeFirst(), QVariantList{int(OvDeviceError::UnexpectedReply)});

            OvMeasurementValue pair[2];
            QCOMPARE(device.readData(pair, 2), 2);
            // Timestamps rise by one from the first point of a round to the second, and the next
            // round starts above both. The variable holds the second one's stamp, so the first is
            // compared with time - 1.
            QVERIFY(pair[0].timestamp > time);
            time = pair[0].timestamp + 1;
            QCOMPARE(pair[0], OvMeasurementValue(-90.0, EMU_DBM, {2400, OvFrequency::MHz}, time - 1, 80.0));
            OvMeasurementValue field(2.0, EMU_VM, {505, OvFrequency::dHz}, time, 1.5);
            field.sensorIndex = OvSensor::Electric;
            QCOMPARE(pair[1], field);
        }
        QVERIFY(errors.isEmpty());

        // The idle reader must not spin on a wait that fails at once.
        QElapsedTimer idle;
        // The clock starts before the count is cleared, so the time is not understated. More than
        // 10 polls show that the reader is still alive; at most one for each millisecond beyond
        // that shows that it pauses between them.
        idle.start();
        link->polls = 0;
        QTRY_VERIFY(link->polls > 10);
        QVERIFY(link->polls <= 10 + idle.elapsed());
    }

    void answersSynchronousReadInsideBurst()
    {
        auto *const link = new PacedLink;
        OvGenericVorantixDevice device(link, nullptr, VorantixZU, false);
        QList<float> answers;
        connect(&device, &OvVorantixDevice::measurementData, this,
                [&] { answers.append(device.getVariable(OvVar::SweepTime, PatienceMs)); });

        // Makes the request that the answer at the end of the burst belongs to, as this link
        // answers nothing but the identification.
        device.getVariable(OvVar::SweepTime);
        // The answer lies behind the second point in the same piece. The handler of the first
        // point waits for it inside the signal, so the device has to go on working through the
        // burst meanwhile.
        const QByteArray point = ScriptedAnalyser::levelPacket(1, 1, 0.0f, 0.0f);
        link->send({point + point + QByteArray::fromHex("2000 0000803f")});
        QTRY_COMPARE(answers, (QList<float>{1.0f, 1.0f}));
    }

    void callsNothingOfItsDyingParent()
    {
        auto parent = std::make_unique<QObject>();
        new OvGenericVorantixDevice(new PacedLink, parent.get(), VorantixZU, false);
        bool called = false;
        // The call is still queued when the parent deletes the device as its child. A device that
        // ran pending events while it waited for its reader to end would let this call through to
        // a half-destroyed parent.
        QMetaObject::invokeMethod(
            parent.get(), [&called] { called = true; }, Qt::QueuedConnection);
        parent.reset();
        QVERIFY(!called);
    }

    void mayBeDeletedInsideBurst()
    {
        auto *const link = new PacedLink;
        auto *const device = new OvGenericVorantixDevice(link, nullptr, VorantixZU, false);
        int errors = 0;
        // The pointer is captured by value, and the handler touches it for the first error only.
        // Both stray bytes come in one piece, so a second error would have to come from a device
        // that is already gone.
        connect(device, &OvVorantixDevice::error, this, [&errors, device] {
            if (++errors == 1)
                delete device;
        });
        link->send({"\xff\xff"});
        QTRY_VERIFY(errors > 0);
        QCOMPARE(errors, 1);
    }

    void followsChipThatIsNotItsOwn()
    {
        Rig rig(VorantixZU);
        // Declared after the rig, so the parent and with it the chip and the device go before the
        // fake driver does.
        QObject parent;
        auto *const chip = new OvFtdiChip(0, 0, OvUsb::AnalyserPid, &parent);
        auto *const device = new OvGenericVorantixDevice(chip, &parent, VorantixZU, false);

        chip->close();
        QCOMPARE(device->getVariable(OvVar::SweepTime, 20), OvVar::NoValue);
        // Opening the chip is enough: the device takes up its reading again without being
        // identified anew.
        QVERIFY(chip->open(QIODevice::ReadWrite));
        QCOMPARE(device->getVariable(OvVar::SweepTime, PatienceMs), 0.0f);
        // The parent deletes the chip first, while the device reads from it.
    }

    void identifiesChipOpenedAgain()
    {
        Rig rig(VorantixZU);
        OvGenericVorantixDevice &device = rig.open();
        QSignalSpy verified(&device, &OvVorantixDevice::verificationFinished);
        QSignalSpy errors(&device, &OvVorantixDevice::error);
        QVERIFY(verified.wait(PatienceMs)); // the answer that the device was opened with
        device.io()->close();
        QVERIFY(device.io()->open(QIODevice::ReadWrite));
        QVERIFY(device.verifyId());
        QVERIFY(verified.wait(PatienceMs));
        QCOMPARE(verified, (Signals{{true}, {true}}));
        QVERIFY(device.isOpen());
        QCOMPARE(device.getVariable(OvVar::SweepTime, PatienceMs), 0.0f);
        QVERIFY(errors.isEmpty());
    }

    void reportsUnpluggedChip()
    {
        Rig rig(VorantixZU);
        OvGenericVorantixDevice &device = rig.open();
        QSignalSpy errors(&device, &OvVorantixDevice::error);
        QSignalSpy reads(&device, &OvVorantixDevice::fileReadFinished);
        device.setSweeping(true);
        const QByteArray packet = ScriptedAnalyser::levelPacket(1, 1, 0.0f, 0.0f);
        // One whole packet and the beginning of another. Once the first has been reported, the
        // unplugging meets the device in the middle of a reply.
        rig.analyser.send(packet + packet.left(9));
        QVERIFY(QSignalSpy(&device, &OvVorantixDevice::measurementData).wait(PatienceMs));
        rig.analyser.setSilentAboutFiles(true);
        device.readFile(UserFile);

        rig.chip.unplug();
        // The pending read ends with the error of the link, and well before the deadline for
        // unanswered commands would have ended it.
        QTRY_COMPARE_WITH_TIMEOUT(reads, (Signals{{UserFile, QByteArray(), OvDeviceError::IoBackend}}), LostLinkMs);
        QCOMPARE(errors, (Signals{{OvDeviceError::IoBackend}}));
        QCOMPARE(device.lastBackendError(), OvFtdiChip::IoError);
        QCOMPARE(device.errorString(), QStringLiteral("input output error"));
        QVERIFY(!device.isOpen());
        QCOMPARE(device.getVariable(OvVar::SweepTime, 20), OvVar::NoValue);
        QVERIFY(!errors.wait(ChipPollMs));
    }

    void endsTransfersOnLostLink_data()
    {
        QTest::addColumn<bool>("farEndHangsUp");
        QTest::newRow("far end hangs up mid-reply") << true;
        QTest::newRow("link closed") << false;
    }

    void endsTransfersOnLostLink()
    {
        QFETCH(bool, farEndHangsUp);
        ScriptedAnalyser analyser(VorantixZU);
        analyser.setSilentAboutFiles(true);
        const std::unique_ptr<OvGenericVorantixDevice> opened = openOnPty(analyser, false);
        if (!opened)
            QSKIP("this machine gives no pty");
        OvGenericVorantixDevice &device = *opened;
        // The cast relies on openOnPty(), which puts nothing but a PtyLink under its device.
        auto *const link = static_cast<PtyLink *>(device.io());
        QVERIFY(device.isVerified());
        TransferReports reports(device);
        // Bound by reference, so the names stand for the live spies; a spy cannot be copied.
        auto &[errors, reads, writes, deletes] = reports;

        device.readFile(UserFile);
        device.readFile(OtherUserFile);
        constexpr quint8 chunkWords = 128;
        // The analyser is silent about files, so the test gives the answers itself and stops the
        // first read at a known step: its chunk is asked for, and the second read is still queued.
        analyser.send(OvProtocol::pack(OvProtocol::UPK_FTMAXSIZE, chunkWords));
        const QByteArray readCommand = OvProtocol::readChunkCommand(UserFile, 0);
        QTRY_VERIFY_WITH_TIMEOUT(analyser.commands().contains(readCommand), PatienceMs);
        // The answer to a read that follows the status tells that the device has taken it in.
        analyser.send(OvProtocol::pack(OvProtocol::UPK_FILESTAT, qint8(OvProtocol::StatusOk)));
        QCOMPARE(device.getVariable(OvVar::SweepTime, PatienceMs), 0.0f);
        device.writeFile(UserFile, "ab");
        device.deleteFile(OtherUserFile);
        // The reply announces 128 words, which are 256 bytes, but only 128 bytes follow. The link
        // is lost while the rest is awaited.
        const QByteArray halfReply = OvProtocol::pack(OvProtocol::UPK_FTREADDAT, chunkWords) + pattern(chunkWords);
        const qint64 receivedBefore = link->received;
        analyser.send(halfReply);
        QTRY_COMPARE(link->received - receivedBefore, halfReply.size());

        QElapsedTimer cut;
        cut.start();
        if (farEndHangsUp)
            analyser.hangUp();
        else
            link->close();
        constexpr int lost = OvDeviceError::IoBackend;
        QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 2, LostLinkMs);
        QCOMPARE(reads, (Signals{{UserFile, QByteArray(), lost}, {OtherUserFile, QByteArray(), lost}}));
        QCOMPARE(writes, (Signals{{UserFile, lost}}));
        QCOMPARE(deletes, (Signals{{OtherUserFile, lost}}));
        QCOMPARE(errors, (Signals{{lost}}));
        QVERIFY(!device.isOpen());

        // Given the full patience on purpose. If the call waited it out on a link known to be
        // lost, the 20 seconds would break the limit of 5 checked below.
        QCOMPARE(device.getVariable(OvVar::StopFrequency, PatienceMs), OvVar::NoValue);
        // On a lost link the failure is reported within the call, so the count is compared without
        // letting the event loop run.
        device.readFile(UserFile);
        QCOMPARE(reads.size(), 3);
        QVERIFY2(cut.elapsed() < LostLinkMs, qPrintable(QString::number(cut.elapsed())));
        QVERIFY(!errors.wait(ChipPollMs));
    }

    void endsTransfersWhenIoFails_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("read fails while bytes are counted") << int(PacedLink::ReadWhileCounting);
        QTest::newRow("read fails behind a wait that never says ready") << int(PacedLink::Read);
        QTest::newRow("write fails") << int(PacedLink::Write);
    }

    void endsTransfersWhenIoFails()
    {
        QFETCH(int, fault);
        auto *const link = new PacedLink;
        OvGenericVorantixDevice device(link, nullptr, VorantixZU, false);
        QVERIFY(device.isVerified());
        TransferReports reports(device);
        auto &[errors, reads, writes, deletes] = reports;
        device.readFile(UserFile);
        device.writeFile(UserFile, "ab");
        device.deleteFile(OtherUserFile);

        QElapsedTimer failing;
        failing.start();
        link->fail(PacedLink::Fault(fault));
        // Makes the device write, which is what brings a write fault to light. The read faults are
        // met by the reader on its own.
        device.getVariable(OvVar::SweepTime);
        constexpr int lost = OvDeviceError::IoBackend;
        QTRY_COMPARE_WITH_TIMEOUT(reads, (Signals{{UserFile, QByteArray(), lost}}), FailedIoMs);
        QVERIFY2(failing.elapsed() < FailedIoMs, qPrintable(QString::number(failing.elapsed())));
        QCOMPARE(writes, (Signals{{UserFile, lost}}));
        QCOMPARE(deletes, (Signals{{OtherUserFile, lost}}));
        QCOMPARE(errors, (Signals{{lost}}));
        QVERIFY(!device.isOpen());
        QVERIFY(!errors.wait(FailedIoMs));
    }

    void neverWaitsForReadThatBlocks_data()
    {
        QTest::addColumn<Sequel>("sequel");
        QTest::newRow("idle analyser") << Sequel::Idling;
        QTest::newRow("identified again") << Sequel::IdentifyingAgain;
        QTest::newRow("analyser hangs up") << Sequel::HangingUp;
    }

    void neverWaitsForReadThatBlocks()
    {
        if (!OvTest::isChild()) {
            // A device that waits for the read waits for good, so the child bounds it.
            const QString row = QStringLiteral("neverWaitsForReadThatBlocks:%1").arg(QTest::currentDataTag());
            QVERIFY(OvTest::passesInChild(qPrintable(row), PatienceMs));
            return;
        }
        QFETCH(Sequel, sequel);
        int ends[2];
        // A socket pair is used because its read blocks, unlike that of the pty link, which
        // answers at once.
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        ScriptedAnalyser analyser(VorantixZU);
        analyser.serve(ends[0]);
        auto *const link = new BlockingLink(ends[1]);
        // Follows the link beyond the life of the device, to see when it is deleted.
        const QPointer<QIODevice> io(link);
        auto device = std::make_unique<OvGenericVorantixDevice>(link, nullptr, VorantixZU, false);
        QVERIFY(device->isVerified());
        QSignalSpy errors(device.get(), &OvVorantixDevice::error);
        QSignalSpy written(device.get(), &OvVorantixDevice::variableWritten);

        // The analyser is idle, so the reader waits in its read.
        QTRY_VERIFY(link->blocked);
        QElapsedTimer commanding;
        commanding.start();
        device->setVariable(OvVar::SweepTime, 2.0f);
        QVERIFY2(commanding.elapsed() < CommandMs, qPrintable(QString::number(commanding.elapsed())));
        QVERIFY(written.wait(PatienceMs));
        QCOMPARE(written, (Signals{{OvVar::SweepTime, 2.0f}}));

        // The reader must be back in its read before the sequel, or the row would not test what
        // its name says.
        QTRY_VERIFY(link->blocked);
        if (sequel == Sequel::IdentifyingAgain) {
            // Identifying again must work while the reader sits in a read that nobody can
            // interrupt, and a later command has to be answered as before.
            QVERIFY(device->verifyId());
            written.clear();
            device->setVariable(OvVar::SweepTime, 3.0f);
            QVERIFY(written.wait(PatienceMs));
            QCOMPARE(written, (Signals{{OvVar::SweepTime, 3.0f}}));
            QTRY_VERIFY(link->blocked);
        } else if (sequel == Sequel::HangingUp) {
            analyser.hangUp();
            QVERIFY(errors.wait(PatienceMs));
            QVERIFY(!device->isOpen());
        }
        QCOMPARE(errors, sequel == Sequel::HangingUp ? Signals{{OvDeviceError::IoBackend}} : Signals{});
        QElapsedTimer deleting;
        deleting.start();
        device.reset();
        QVERIFY2(deleting.elapsed() < DeletionMs, qPrintable(QString::number(deleting.elapsed())));
        // The io is not deleted under the read, and goes once the analyser's hang-up has ended it.
        analyser.hangUp();
        // For the row that has hung up already this is a repeat. In the others the hang-up ends
        // the read that kept the link alive.
        QTRY_VERIFY(io.isNull());
    }

    void givesUpFileCommandsLeftUnanswered()
    {
        Rig rig(VorantixZU);
        OvGenericVorantixDevice &device = rig.open();
        rig.analyser.setSilentAboutFiles(true);
        TransferReports reports(device);
        auto &[errors, reads, writes, deletes] = reports;

        QElapsedTimer unanswered;
        unanswered.start();
        device.readFile(UserFile);
        device.readFile(OtherUserFile);
        device.writeFile(UserFile, "ab");
        device.deleteFile(OtherUserFile);
        // The deadline runs in full here, as nothing tells the device that no answer will come.
        // Patience is added for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 2, OvFileTransfer::AnswerDeadlineMs + PatienceMs);
        QVERIFY(unanswered.elapsed() >= OvFileTransfer::AnswerDeadlineMs * 19 / 20); // a coarse timer may come early
        QCOMPARE(reads, (Signals{{UserFile, QByteArray(), OvDeviceError::IoRead},
                                 {OtherUserFile, QByteArray(), OvDeviceError::IoRead}}));
        // Compared without a further wait: the silence that ends the first command ends the queue
        // behind it as well. Each command reports the code of its own kind, not that of a lost
        // link.
        QCOMPARE(writes, (Signals{{UserFile, OvDeviceError::IoWrite}}));
        QCOMPARE(deletes, (Signals{{OtherUserFile, OvDeviceError::DeleteFileFailed}}));

        // The link itself is sound.
        QVERIFY(errors.isEmpty());
        QVERIFY(device.isOpen());
        // Giving up the files leaves the device usable for variables, and for files too once the
        // analyser answers again.
        QCOMPARE(rig.write(OvVar::SweepTime, 2.0f), 2.0f);
        rig.analyser.setSilentAboutFiles(false);
        device.readFile(OvDeviceFile::SignalFactor);
        QVERIFY(reads.wait(PatienceMs));
        QCOMPARE(reads.last().last().toInt(), 0);
    }

    void failsInitialisationOnce_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QVariantList>("reported");
        // The arguments of the initialisation error are the file and its error. When the link is
        // lost, the file being read is named; when the time just runs out, both are None.
        const QVariantList lost{OvDeviceFile::DeviceInformation, OvDeviceError::IoBackend};
        QTest::newRow("silent analyser") << Failure::Silence << QVariantList{OvDeviceFile::None, OvDeviceError::None};
        QTest::newRow("chip unplugged") << Failure::Unplug << lost;
        QTest::newRow("link closed") << Failure::Close << lost;
        QTest::newRow("far end of a pty hangs up") << Failure::HangUp << lost;
    }

    void failsInitialisationOnce()
    {
        QFETCH(Failure, failure);
        QFETCH(QVariantList, reported);
        Rig rig(VorantixZU);
        rig.analyser.setSilentAboutFiles(true);
        // Declared before the device on the pty, so that it outlives that device.
        ScriptedAnalyser farEnd(VorantixZU);
        farEnd.setSilentAboutFiles(true);
        std::unique_ptr<OvGenericVorantixDevice> onPty;
        // The pty is opened for the hang-up row only; in the others the pointer stays null and the
        // rig's device is used.
        if (failure == Failure::HangUp && !(onPty = openOnPty(farEnd, true)))
            QSKIP("this machine gives no pty");
        OvGenericVorantixDevice &device = onPty ? *onPty : rig.open(true);
        ScriptedAnalyser &analyser = onPty ? farEnd : rig.analyser;
        QElapsedTimer initialising;
        initialising.start();
        QSignalSpy failures(&device, &OvVorantixDevice::initializationError);
        QSignalSpy errors(&device, &OvVorantixDevice::error);
        QVERIFY(device.isVerified());

        // The failure is brought about only when the first file command has arrived, so that it
        // strikes during the initialisation and not before.
        const QByteArray firstFileCommand = OvProtocol::command(OvProtocol::QueryChunkSize);
        QTRY_VERIFY_WITH_TIMEOUT(analyser.commands().contains(firstFileCommand), PatienceMs);
        switch (failure) {
        case Failure::Silence:
            break;
        case Failure::Unplug:
            rig.chip.unplug();
            break;
        case Failure::Close:
            device.io()->close();
            break;
        case Failure::HangUp:
            farEnd.hangUp();
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!failures.isEmpty(), OvFileTransfer::AnswerDeadlineMs + PatienceMs);
        // Nothing more comes when the time given to the initialisation runs out, nor when the reads that nobody answers
        // are given up. A coarse timer may be a twentieth of its time late.
        const int bothPassed = OvFileTransfer::AnswerDeadlineMs * 11 / 10;
        // Waits for what is left of the deadline and a tenth more. That difference may be zero or
        // less on a slow machine, so the wait is at least one millisecond.
        QVERIFY(!failures.wait(qMax(int(bothPassed - initialising.elapsed()), 1)));
        QCOMPARE(failures, Signals{reported});
        QCOMPARE(errors, failure == Failure::Silence ? Signals{} : Signals{{OvDeviceError::IoBackend}});
        // A failed initialisation counts as ended once its reads have been given up too. Straight
        // after the error of a silent analyser it is still open, as the next test shows.
        QVERIFY(device.isInitialized());
    }

    void finishesInitialisationAnsweredLate()
    {
        Rig rig(VorantixZU);
        rig.analyser.setSilentAboutFiles(true);
        OvGenericVorantixDevice &device = rig.open(true);
        QSignalSpy failures(&device, &OvVorantixDevice::initializationError);
        QSignalSpy finished(&device, &OvVorantixDevice::initializationFinished);
        // The error for the time that has run out comes well before the reads themselves are given
        // up, so a late answer can still be used.
        QVERIFY(failures.wait(PatienceMs));
        QVERIFY(!device.isInitialized());

        rig.analyser.setSilentAboutFiles(false);
        // The answer to the query with which the device began to read its files.
        rig.analyser.send(OvProtocol::pack(OvProtocol::UPK_FTMAXSIZE, quint8(128)));
        QVERIFY(finished.wait(PatienceMs));
        // The failure reported before is not repeated or taken back; the finish simply follows it.
        QCOMPARE(failures, (Signals{{OvDeviceFile::None, OvDeviceError::None}}));
        QVERIFY(device.isInitialized());
        QCOMPARE(device.manufacturerInformation().value(0), QStringLiteral("7481"));
    }
};

// The class with Q_OBJECT stands in a source file, so its generated meta-object code has to be
// included at the end, after the class is complete.
OV_TEST_MAIN(ProtocolDeviceTest)
#include "tst_protocoldevice.moc"

// What an analyser still sends for a file command that has ended. Apart from the other tests of the protocol device,
// because the deadline for an answer takes 20 s to pass.

#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ovhardwareids.h"
#include "core/device/protocol/ovfiletransfer_p.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"
#include "core/device/protocol/ovvorantixprotocol.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/scriptedanalyser.h"

#include <QSignalSpy>

namespace {

constexpr int PatienceMs = 20000;
constexpr int DeadlineMs = OvFileTransfer::AnswerDeadlineMs + PatienceMs;
constexpr quint16 StalledFile = 100;
constexpr quint16 NextFile = 102;
using Signals = QList<QVariantList>;

/// How the read of a file ends while the analyser still owes its answer.
enum class Cut {
    Deadline,
    /// The next read is given up too, before the analyser catches up.
    TwoDeadlines,
    /// The device sees the loss before the io is open again.
    Reopen,
    /// It does not, and the io was closed in the middle of a reply.
    ReopenAtOnceMidReply,
};

/// A file of 232 bytes that holds, from byte 100 on, what looks like the answer to a read of 40 bytes.
QByteArray stalledFile()
{
    using namespace OvProtocol;
    const QByteArray lookalike =
        pack(UPK_FILESTAT, qint8(StatusOk)) + pack(UPK_FTREADDAT, quint8(20)) + QByteArray(40, 'c');
    QByteArray file = QByteArray(100, 'a') + lookalike;
    return file + QByteArray(232 - file.size(), char(UPK_NOP));
}

} // namespace

Q_DECLARE_METATYPE(Cut)

class FileAnswersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void givesEachReadItsOwnFile_data()
    {
        QTest::addColumn<Cut>("cut");
        QTest::addColumn<int>("endedWith");
        QTest::addColumn<Signals>("errorsSeen");
        const Signals lost{{OvDeviceError::IoBackend}};
        QTest::newRow("answer after the deadline") << Cut::Deadline << int(OvDeviceError::IoRead) << Signals{};
        QTest::newRow("answer after two deadlines") << Cut::TwoDeadlines << int(OvDeviceError::IoRead) << Signals{};
        QTest::newRow("io closed and opened again") << Cut::Reopen << int(OvDeviceError::IoBackend) << lost;
        QTest::newRow("io closed in a reply and opened again at once")
            << Cut::ReopenAtOnceMidReply << int(OvDeviceError::IoBackend) << Signals{};
    }

    void givesEachReadItsOwnFile()
    {
        QFETCH(Cut, cut);
        QFETCH(int, endedWith);
        QFETCH(Signals, errorsSeen);
        FakeFtdiDriver driver;
        FakeFtdiChip &chip = driver.attach(OvUsb::AnalyserPid, "Vorantix");
        ScriptedAnalyser analyser(VorantixZU);
        analyser.attachTo(chip.channel());
        analyser.setFile(StalledFile, stalledFile());
        const QByteArray nextFile(40, 'b');
        analyser.setFile(NextFile, nextFile);
        OvGenericVorantixDevice device(new OvFtdiChip(0, 0, OvUsb::AnalyserPid), nullptr, VorantixZU, false);
        QSignalSpy reads(&device, &OvVorantixDevice::fileReadFinished);
        QSignalSpy errors(&device, &OvVorantixDevice::error);
        QSignalSpy points(&device, &OvVorantixDevice::measurementData);
        device.setSweeping(true);
        // Once the chunk size is known, the analyser owes data as well as a status for each read.
        device.readFile(NextFile);
        QVERIFY(reads.wait(PatienceMs));
        reads.clear();

        analyser.setHolding(true);
        device.readFile(StalledFile);
        QTRY_VERIFY(analyser.commands().contains(OvProtocol::readChunkCommand(StalledFile, 0)));
        QByteArray rest;
        switch (cut) {
        case Cut::Deadline:
            QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 1, DeadlineMs);
            break;
        case Cut::TwoDeadlines:
            QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 1, DeadlineMs);
            device.readFile(NextFile);
            QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 2, DeadlineMs);
            QCOMPARE(reads.takeLast(), (QVariantList{NextFile, QByteArray(), endedWith}));
            break;
        case Cut::Reopen:
            device.io()->close();
            QTRY_COMPARE(reads.size(), 1);
            QVERIFY(device.io()->open(QIODevice::ReadWrite));
            break;
        case Cut::ReopenAtOnceMidReply: {
            // The point tells that the device has read the half reply behind it.
            const QByteArray owed = analyser.takeHeld();
            const int half = 4 + 100;
            analyser.send(ScriptedAnalyser::levelPacket(1, 1, 0.0f, 0.0f) + owed.left(half));
            QVERIFY(points.wait(PatienceMs));
            rest = owed.mid(half);
            device.io()->close();
            QVERIFY(device.io()->open(QIODevice::ReadWrite));
            break;
        }
        }

        const int sent = analyser.commands().size();
        device.readFile(NextFile);
        analyser.send(rest);
        QTRY_VERIFY(analyser.commands().size() > sent);
        analyser.setHolding(false);
        QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 2, PatienceMs);
        QCOMPARE(reads, (Signals{{StalledFile, QByteArray(), endedWith}, {NextFile, nextFile, 0}}));
        QCOMPARE(errors, errorsSeen);

        // The next one follows at once.
        device.readFile(StalledFile);
        QTRY_COMPARE(reads.size(), 3);
        QCOMPARE(reads.last(), (QVariantList{StalledFile, stalledFile(), 0}));
    }
};

OV_TEST_MAIN(FileAnswersTest)
#include "tst_fileanswers.moc"

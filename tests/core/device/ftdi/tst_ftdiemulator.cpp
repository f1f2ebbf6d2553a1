/*
 * Talks to the software analyser behind the FTDI link interface, first in raw commands and finally
 * through a complete protocol device. Qt Test calls init() before and cleanup() after each test
 * and data row, so these start with a fresh emulator and no setting carries over. The helpers
 * ask() and variable() send a command and collect its answer, and they rely on earlier answers
 * having been read in full.
 */
#include "core/device/ftdi/ovftdiemulator.h"
#include "core/device/protocol/ovvorantixprotocol.h"
#include "core/device/protocol/ovzuvorantixdevice.h"
#include "core/device/tables/ovdevicefiles.h"
#include "core/values/ovmeasurementvalue.h"
#include "tests/support/ovtestmain.h"

#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using namespace OvProtocol;

class FtdiEmulatorTest : public QObject
{
    Q_OBJECT

private:
    // An answer may arrive in pieces, so it is collected until it is complete or nothing comes in
    // time; the result is then too short. No more than replySize is taken, which leaves the rest
    // for the next call.
    QByteArray ask(const QByteArray &command, int replySize)
    {
        m_link->write(command);
        QByteArray reply;
        while (reply.size() < replySize && m_link->waitForBytesAvailable(20000))
            reply += m_link->read(replySize - reply.size());
        return reply;
    }

    float variable(vid_t vid)
    {
        const QByteArray reply = ask(getVariableCommand(vid), 8);
        // The value follows four bytes of header. A short answer gives NaN, which equals none of
        // the expected frequencies.
        return reply.size() == 8 ? qFromLittleEndian<float>(reply.constData() + 4) : qQNaN();
    }

    std::unique_ptr<OvFtdiEmulator> m_link;

private Q_SLOTS:
    void init()
    {
        m_link = std::make_unique<OvFtdiEmulator>(OvVorantixChipInformation());
        QVERIFY(m_link->open(QIODevice::ReadWrite));
    }

    void cleanup() { m_link.reset(); }

    void keepsFrequenciesConsistent_data()
    {
        QTest::addColumn<int>("vid");
        QTest::addColumn<QVector<float>>("expected");
        // The columns are start, stop, centre and span, and the emulator begins with 100, 500, 300
        // and 400. Moving the start to 200 keeps the stop, so the centre becomes 350 and the span
        // 300.
        QTest::newRow("start") << int(OvVar::StartFrequency) << QVector<float>{200, 500, 350, 300};
        QTest::newRow("stop") << int(OvVar::StopFrequency) << QVector<float>{100, 200, 150, 100};
        // Centre and span keep each other: with the centre at 200 and the span still 400, the
        // range becomes 0 to 400.
        QTest::newRow("centre") << int(OvVar::CenterFrequency) << QVector<float>{0, 400, 200, 400};
        QTest::newRow("span") << int(OvVar::SpanFrequency) << QVector<float>{200, 400, 300, 200};
        QTest::newRow("bandwidth outside the list")
            << int(OvVar::ResolutionBandwidth) << QVector<float>{100, 500, 300, 400};
    }

    void keepsFrequenciesConsistent()
    {
        QFETCH(int, vid);
        QFETCH(QVector<float>, expected);
        const QByteArray set = setVariableCommand(vid_t(vid), 200);
        // The answer is two bytes followed by all of the command but its first byte, and so
        // repeats the variable and the value.
        QCOMPARE(ask(set, 8), QByteArray::fromHex("6100") + set.mid(1));
        const QVector<float> actual{variable(OvVar::StartFrequency), variable(OvVar::StopFrequency),
                                    variable(OvVar::CenterFrequency), variable(OvVar::SpanFrequency)};
        QCOMPARE(actual, expected);
    }

    void keepsFiles()
    {
        QCOMPARE(ask(readChunkCommand(OvDeviceFile::Calibration, 96), 12),
                 QByteArray::fromHex("1000 1204 ec78 ec78 ec78 ec78"));
        QCOMPARE(ask(writeChunkCommand(99, "ab") + writeChunkCommand(99, "cd"), 4), QByteArray::fromHex("1000 1000"));
        // The second write was appended to the first. The 02 counts words of two bytes, and the
        // bytes of each word are swapped, so "abcd" returns as "badc".
        QCOMPARE(ask(readChunkCommand(99, 0), 8), QByteArray::fromHex("1000 1202") + "badc");
        // Reading beyond the end is no error but gives a chunk of zero words.
        QCOMPARE(ask(readChunkCommand(99, 500), 4), QByteArray::fromHex("1000 1200"));
        // The first delete succeeds; the second, and the read after it, find no file and answer
        // 1001.
        QCOMPARE(ask(deleteFileCommand(99) + deleteFileCommand(99) + readChunkCommand(99, 0), 6),
                 QByteArray::fromHex("1000 1001 1001"));
    }

    void outlivesBadAndSplitCommands()
    {
        QSignalSpy errors(m_link.get(), &OvFtdiChip::error);
        const QByteArray request = identificationRequest();
        // Everything goes out in one write, ending in the middle of a command, so the emulator has
        // to get past the bad parts and keep the incomplete one.
        m_link->write("\xff" + getVariableCommand(OvVar::None) + setVariableCommand(OvVar::UsbResetSweep, 1)
                      + request.left(2));
        QTRY_VERIFY(errors.size() >= 3);
        QCOMPARE(errors.at(0).first().toInt(), OvFtdiChip::OtherError);
        QCOMPARE(errors.at(1).first().toInt(), OvFtdiChip::InvalidParameter);
        QCOMPARE(errors.at(2).first().toInt(), OvFtdiChip::InvalidArguments);
        // The remaining bytes complete the request begun above, and the usual answer shows that
        // nothing was lost.
        QCOMPARE(ask(request.mid(2), 5), identificationAnswer());
        QCOMPARE(variable(OvVar::UsbResetSweep), OvVar::NoValue);
    }

    void servesAProtocolDevice()
    {
        auto *link = new OvFtdiEmulator(OvVorantixChipInformation(), nullptr);
        OvZUVorantixDevice device(link, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(device.isInitialized(), 20000);
        QCOMPARE(device.manufacturerInformation().value(0), QStringLiteral("EMULATOR"));

        device.setSweeping(true);
        constexpr int Points = 133;
        QVector<OvMeasurementValue> values(Points + 1);
        int count = 0;
        // The condition is evaluated repeatedly. Each time it appends behind the points it has,
        // and the room shrinks with count, so the buffer cannot overflow.
        QTRY_VERIFY_WITH_TIMEOUT((count += device.readData(values.data() + count, values.size() - count)) > Points,
                                 20000);
        QCOMPARE(values.first().frequency.intValue(), 100'000'000);
        // 133 points make one sweep in steps of 3,030,300 Hz: 100,000,000 + 132 * 3,030,300 =
        // 499,999,600. The point after that begins the next sweep.
        QCOMPARE(values.at(Points - 1).frequency.intValue(), 499'999'600);
        QCOMPARE(values.last().frequency.intValue(), 100'000'000);
        QCOMPARE(device.lastError(), 0);
        QCOMPARE(link->lastError(), OvFtdiChip::NoError);
    }
};

OV_TEST_MAIN(FtdiEmulatorTest)
#include "tst_ftdiemulator.moc"

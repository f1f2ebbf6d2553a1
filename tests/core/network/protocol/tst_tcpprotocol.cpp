#include "core/network/protocol/ovservercommands.h"
#include "core/network/protocol/ovtcpcmd.h"
#include "core/network/protocol/ovtcpdevicesetup.h"
#include "core/network/protocol/ovtcpprotocols.h"
#include "core/network/protocol/ovtcpsweep.h"
#include "core/sweep/ovsweep.h"
#include "tests/support/ovtestdevice.h"
#include "tests/support/ovtestmain.h"

#include <QRegularExpression>
#include <QTest>

namespace {

OvSweep sweepOf(int count)
{
    OvSweep sweep(0, -50.0f, count, OvFrequency(500, OvFrequency::kHz), OvFrequency(100, OvFrequency::MHz));
    sweep.setStartTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)));
    sweep.setStopTime(sweep.startTime().addMSecs(1500));
    return sweep;
}

class DescribedDevice : public OvTest::Device
{
public:
    using Device::Device;
    QStringList manufacturerInformation() const override { return {"a#b", "c$d\r\n"}; }
};

} // namespace

class TcpProtocolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesAnswers();
    void readsAnswers();
    void writesSweep();
    void cutsAndMergesSweeps_data();
    void cutsAndMergesSweeps();
    void refusesPartsThatMakeNoSweep();
    void carriesGpsRecords();
    void writesDeviceSetup();
    void readsDeviceSetup();
    void classifiesLines_data();
    void classifiesLines();
    void findsCommands_data();
    void findsCommands();
    void listsCommands();
};

void TcpProtocolTest::writesAnswers()
{
    QCOMPARE(OvTcpProtocols::informationPackage("text\n", ""), "AINFO:text\n\n");
    QCOMPARE(OvTcpProtocols::informationPackage("%1", "*OPC"), "AINFO:*OPC:%1\n");
    QCOMPARE(OvTcpProtocols::commandPackage(12345, 4, "a", "b", "v"), "ACMD:v:12345:0004:a:b\n");
    QCOMPARE(OvTcpProtocols::filePackage(-1, 30, "\x01\xAB"), "ACMD:1.0:-001:0004:2030:01ab\n");

    OvTest::Device device;
    QCOMPARE(OvTcpProtocols::variablePackage(&device, OvVar::StartFrequency, 1234.567f),
             "ACMD:1.1:0000:0004:0001:1234.57\nACMD:1.1:0000:0010:StartFrequency:1234.57 MHz\n");
    QVERIFY(OvTcpProtocols::variablePackage(&device, OvVar::SweepTime, 1e6f).endsWith(":SweepTime:1e+06 ms\n"));
    QVERIFY(OvTcpProtocols::variablePackage(&device, OvVar::Beep, 1).endsWith(":Beep:1\n"));
}

void TcpProtocolTest::readsAnswers()
{
    OvTcpCmd answer("ACMD:1.1:-001:0004:0031:2.5:more");
    QVERIFY(answer.isComplete());
    QCOMPARE(answer.protocolVersion(), "1.1");
    QCOMPARE(answer.deviceId(), -1);
    QCOMPARE(answer.commandType, 4);
    QCOMPARE(answer.id, 31);
    QCOMPARE(answer.text, "2.5");

    answer.parseString("ACMD:1.1");
    QVERIFY(!answer.isComplete());
    QCOMPARE(answer.id, 0);
    QCOMPARE(answer.text, "");
}

void TcpProtocolTest::writesSweep()
{
    const QString head = "ASWEEP:1.0:0007:0001:0001:14-07-09.042 05.03.2024$14-07-10.542 05.03.2024$";
    QCOMPARE(OvTcpProtocols::sweepDataPackage(7, sweepOf(2), "1.0", OvFrequency::MHz),
             QStringList(head + "-50#-50$100.000000 MHz#100.500000 MHz\n"));
    QCOMPARE(OvTcpProtocols::sweepDataPackage(7, sweepOf(0), "1.0", OvFrequency::MHz), QStringList(head + "$\n"));
}

void TcpProtocolTest::cutsAndMergesSweeps_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("partCount");
    QTest::newRow("just fits") << 30000 << 1;
    QTest::newRow("one more") << 30001 << 2;
    QTest::newRow("cut inside a number") << 30007 << 2;
}

void TcpProtocolTest::cutsAndMergesSweeps()
{
    QFETCH(int, length);
    QFETCH(int, partCount);

    OvSweep sweep = sweepOf(1570);
    const int missing = length - OvTcpProtocols::sweepBody(sweep, OvFrequency::MHz, 6).size();
    for (int i = 0; i < missing; ++i)
        sweep[i].value = -100; // one character longer
    const QString body = OvTcpProtocols::sweepBody(sweep, OvFrequency::MHz, 6);
    QCOMPARE(body.size(), length);

    QList<OvTcpSweep> parts;
    for (const QString &line : OvTcpProtocols::sweepDataPackage(1, sweep, "1.0", OvFrequency::MHz)) {
        parts.append(OvTcpSweep(line.chopped(1)));
        QCOMPARE(parts.last().currentPartNumber(), parts.size());
        QCOMPARE(parts.last().maxParts(), partCount);
    }
    QCOMPARE(parts.first().values().size(), 30000);

    const OvTcpSweep merged = OvTcpSweep::merge(parts);
    QCOMPARE(merged.currentPartNumber(), partCount);
    QCOMPARE(
        QStringList({merged.timestampSweepStart(), merged.timestampSweepStop(), merged.values(), merged.frequencies()}),
        body.split('$'));
}

void TcpProtocolTest::refusesPartsThatMakeNoSweep()
{
    const OvTcpSweep first("ASWEEP:1.0:0001:0001:0002:a$b$1");
    QVERIFY(OvTcpSweep::merge({first, OvTcpSweep("ASWEEP:1.0:0001:0002:0002:$2")}).isComplete());
    QCOMPARE(OvTcpSweep::merge({first, OvTcpSweep("ASWEEP:1.0:0002:0002:0002:$2")}).values(), "");
    QCOMPARE(OvTcpSweep::merge({first, OvTcpSweep("ASWEEP:1.0:0001:0002:0003:$2")}).values(), "");
    QVERIFY(!OvTcpSweep::merge({first}).isComplete());
    QVERIFY(!OvTcpSweep::merge({}).isComplete());
}

void TcpProtocolTest::carriesGpsRecords()
{
    const QString line =
        "GPSDATA:1.0:-001:Time$2024-03-05T14_07_09+02_00:Satellites$7:Latitude$5012.5:Longitude$-830.25"
        ":Elevation$1:Course$2:Speed$3:Compass$4#5#6:Tilt$7#8#9:Gyro$10#11#12:Pressure$1013.25";
    const OvGeoData record = OvTcpSweep::parseGpsString(line);
    QCOMPARE(record.time.offsetFromUtc(), 7200);
    QCOMPARE(record.longitude, -830.25f);
    QCOMPARE(record.tiltY, 8.0f);
    QCOMPARE(OvTcpProtocols::gpsDataPackage(-1, record, "1.0"), line + '\n');

    const OvGeoData sparse = OvTcpSweep::parseGpsString("GPSDATA:LATI$x$2:Compass$1#2:Other$3:$");
    QCOMPARE(sparse.latitude, 2.0f);
    QCOMPARE(sparse.compassX, 0.0f);
}

void TcpProtocolTest::writesDeviceSetup()
{
    OvTest::Device plain(VorantixZL);
    plain.featureBits = FeatureSpecialCalibration;
    QCOMPARE(OvTcpDeviceSetup::package(plain, "", {{31, 0.5f}, {2, 200}}),
             "DEVICE_SETUP:class:OvZLVorantixDevice$features:32768$freqCalibrated:1000.000 kHz"
             "$info:na#na#na#na#na#na#na#na#na$profile:$2:200#31:0.5\n");

    const QString line = OvTcpDeviceSetup::package(DescribedDevice(VorantixK5), "x$class:OvZLVorantixDevice\n", {});
    QVERIFY(line.endsWith("$info:a_b#c_d__$profile:x_class:OvZLVorantixDevice_$\n"));
    QCOMPARE(OvTcpDeviceSetup::parseString(line.chopped(1)).className, "OvK5VorantixDevice");
}

void TcpProtocolTest::readsDeviceSetup()
{
    const auto setup = OvTcpDeviceSetup::parseString(
        "DEVICE_SETUP:FEATURES:65540$FREQCALIBRATED:2.500 GHz$info:a##c$profile:a:b$x$1:2.5#3#Beep:1#4:5:6");
    QCOMPARE(setup.className, "OvVorantixDevice");
    QCOMPARE(setup.features, 4);
    QCOMPARE(setup.calibratedFrequency, OvFrequency(2500, OvFrequency::MHz));
    QCOMPARE(setup.information, QStringList({"a", "", "c"}));
    QVERIFY(!setup.profile);
    QCOMPARE(setup.variables.size(), 2);
    QCOMPARE(setup.variables.first().value, 2.5f);
    QCOMPARE(setup.variables.last().key, "Beep");

    QVERIFY(OvTcpDeviceSetup::parseString("DEVICE_SETUP").variables.isEmpty());
}

void TcpProtocolTest::classifiesLines_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("authentication:a&b&c") << int(OvServerCommands::AUTHENTICATION);
    QTest::newRow("SERVICE") << int(OvServerCommands::SERVER);
    QTest::newRow("*idn") << int(OvServerCommands::VORANTIX_INFO);
    QTest::newRow("vora:ctrl:startfrq 100") << int(OvServerCommands::VORANTIX_CONTROL);
    QTest::newRow("VORANTIX:CALC:PSUP") << int(OvServerCommands::VORANTIX_CALCULATION);
    QTest::newRow("*RST") << int(OvServerCommands::REQUIRED_CMDS);
    QTest::newRow("[0]VORA:INFO:SERIAL") << int(OvServerCommands::UNKNOWN);
    QTest::newRow(" SERVER:CMD") << int(OvServerCommands::UNKNOWN);
}

void TcpProtocolTest::classifiesLines()
{
    QTEST(int(OvServerCommands::commandType(QTest::currentDataTag())), "type");
}

void TcpProtocolTest::findsCommands_data()
{
    QTest::addColumn<int>("onZUK4");
    QTest::addColumn<int>("onZL");
    QTest::newRow("VORA:CTRL:DETECTOR") << 10 << 0;
    QTest::newRow("VORA:CTRL:SENSOR") << 0 << 10;
    QTest::newRow("vora:ctrl:starxyz") << 1 << 1;
    QTest::newRow("VORA:CTRL:SWEEP") << 32 << 32;
    QTest::newRow("VORA:CTRL:SWEEPX") << 0 << 0;
    QTest::newRow("VORA:CTRL:RBW_FRQ_STEPS") << 96 << 0;
    QTest::newRow("VORA:CTRL:RFILE") << 2000 << 2000;
    QTest::newRow("VORA:INFO:STARTFRQ") << 0 << 0;
    QTest::newRow("VORA:INFO:X:SERIAL") << 2 << 2;
    QTest::newRow("VORA:CALC:TRACE_AVG_BUF_SIZE") << 8 << 8;
    QTest::newRow("SERV:RLD_USR") << 11 << 11;
    QTest::newRow("SERVER") << 0 << 0;
    QTest::newRow("*rst") << 2 << 2;
    QTest::newRow("*RSTX") << 0 << 0;
}

void TcpProtocolTest::findsCommands()
{
    QTEST(int(OvServerCommands(VorantixZUK4).variableIdByCommand(QTest::currentDataTag())), "onZUK4");
    QTEST(int(OvServerCommands(VorantixZL).variableIdByCommand(QTest::currentDataTag())), "onZL");
}

void TcpProtocolTest::listsCommands()
{
    const OvServerCommands table(VorantixZUK4);
    QCOMPARE(table.commandList().size(), 63);
    QCOMPARE(OvServerCommands(VorantixZL).commandList().size(), 58);
    QCOMPARE(OvServerCommands(VorantixK5).commandList().size(), 55);

    // No abbreviation may hide a later command.
    for (const QString &command : table.commandList().filter(QRegularExpression("^[^:]")))
        QCOMPARE(
            table.commandStringByIdAndType(table.variableIdByCommand(command), OvServerCommands::commandType(command)),
            command);

    const QString help = table.commandListFormatted();
    QVERIFY(help.contains("Command list:\n\t:*IDN\t\t(trigger)\n"));
    QVERIFY(help.contains("\n\tVORANTIX:INFO:SERIAL\t\t(read only)\n"));
    QVERIFY(help.endsWith("\n\tVORANTIX:CTRL:LEVELTONE\t\t [?|value]\n"));
}

OV_TEST_MAIN(TcpProtocolTest)

#include "tst_tcpprotocol.moc"

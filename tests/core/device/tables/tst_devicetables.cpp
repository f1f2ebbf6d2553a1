/*
 * Tests the lookup tables for variables, files and error texts, and the file index that is stored
 * as a chain of binary records. Lookups by id, name or row number have to agree on the same row
 * and give null for anything unknown.
 */
#include "core/device/tables/ovdeviceerrors.h"
#include "core/device/tables/ovdevicefiles.h"
#include "core/device/tables/ovdevicevariables.h"
#include "core/device/tables/ovvorantixfileindex.h"
#include "tests/support/ovtestmain.h"

#include <QTextCodec>

class DeviceTablesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looksUpRows()
    {
        QCOMPARE(find_vardesc(OvVar::Sensor)->name, "PulseMode");
        QCOMPARE(find_vardesc("sensor")->symbol, "SENSMODE");
        QCOMPARE(find_vardesc("resbandw"), get_vardesc(3));
        QVERIFY(!find_vardesc(OvVar::None) && !find_vardesc("") && !find_vardesc(nullptr));
        // Rows run from 0 to 52, so 53 is the first index past the end.
        QVERIFY(get_vardesc(52) && !get_vardesc(53) && !get_vardesc(-1));

        QCOMPARE(lookup_file_desc(OvDeviceFile::LoggerData), get_vorantix_filedesc(44));
        QVERIFY(!lookup_file_desc(7) && !get_vorantix_filedesc(45) && !get_vorantix_filedesc(-1));

        QCOMPARE(vorantix_error_desc(16), QStringLiteral("unknown VORANTIX error"));
        QCOMPARE(vorantix_error_desc(0), QStringLiteral("unknown error code"));
    }

    void storesFileIndex()
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        OvVorantixFileIndex index;
        // A record is a 16-bit id, a 32-bit length and the text with its zero, high byte first.
        // The end record has id 0 and length 10, for nine characters and the zero.
        const QByteArray end = QByteArray::fromHex("00000000000a") + "###EOF###" + '\0';
        QCOMPARE(index.serialize(), end);

        index.insert(0x102, QStringLiteral("ä"));
        QCOMPARE(index.serialize(), QByteArray::fromHex("010200000003c3a400") + end);

        OvVorantixFileIndex read;
        read.insert(7, QStringLiteral("kept"));
        // An end record in the middle does not stop the reading, and entries that were there
        // before remain.
        read.unserialize(end + index.serialize());
        index.insert(7, QStringLiteral("kept"));
        QCOMPARE(read, index);
    }

    void stopsAtIncompleteIndexRecord()
    {
        // Cut in turn within the id, within the length, by a length beyond the data, and within
        // the text. The complete record before it must survive.
        for (const char *rest : {"00", "00020000", "0002ffffffff41", "00020000000341"}) {
            OvVorantixFileIndex index;
            index.unserialize(QByteArray::fromHex("0001000000024100") + QByteArray::fromHex(rest));
            QCOMPARE(index.values(), {QStringLiteral("A")});
        }
    }
};

OV_TEST_MAIN(DeviceTablesTest)
#include "tst_devicetables.moc"

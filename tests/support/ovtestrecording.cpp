/*
 * Makes up sweeps and positions whose values follow from a number, and writes sweeps into a zdr
 * recording in memory. Tests can thus work out what a reader must return without a stored file.
 */
#include "tests/support/ovtestrecording.h"

#include "core/recording/replay/ovreplaydevice.h"
#include "core/recording/zdr/ovzdrdocument.h"

#include <QBuffer>

namespace OvTest {

QDateTime recordingEpoch()
{
    // This is local time, which is UTC inside an Environment.
    return QDateTime(QDate(2015, 3, 1), QTime(10, 15));
}

// With the default arguments, sweep 2 has points at 100, 101, 102 and 103 MHz, all at -52 dBm, and
// runs from 10:15:02 to 10:15:02.4.
OvSweep recordedSweep(int number, int points, int startMHz)
{
    OvSweep sweep;
    for (int i = 0; i < points; ++i)
        sweep.append(OvMeasurementValue(-50.0 - number, EMU_DBM, OvFrequency(startMHz + i, OvFrequency::MHz)));
    sweep.setStartTime(recordingEpoch().addSecs(number));
    sweep.setStopTime(sweep.startTime().addMSecs(400));
    return sweep;
}

OvGeoData recordedPosition(int number)
{
    OvGeoData position;
    position.time = recordingEpoch().addSecs(number);
    // Steps of 0.25 have an exact binary form, so a float adds no rounding here.
    position.latitude = 4830.0f + 0.25f * float(number);
    position.longitude = 1115.0f;
    position.satellites = 7;
    position.tiltZ = 1.0f;
    return position;
}

QByteArray zdrRecording(const QList<OvSweep> &sweeps)
{
    QMap<QString, double> variables;
    // An empty list or an empty first sweep has no ends to read, and the device then gets no
    // range.
    if (!sweeps.isEmpty() && !sweeps.constFirst().isEmpty()) {
        variables.insert(QStringLiteral("StartFrequency"),
                         sweeps.constFirst().constFirst().frequency.floatValue(OvFrequency::MHz));
        variables.insert(QStringLiteral("StopFrequency"),
                         sweeps.constFirst().constLast().frequency.floatValue(OvFrequency::MHz));
    }
    OvReplayDevice device(QStringLiteral("OvZUK4VorantixDevice"), variables, 0, {}, OvFrequency());
    device.lock();
    OvSweepProcessor processor;
    processor.setDevice(&device);

    QBuffer buffer;
    OvZdrDocument document;
    document.setOutputDevice(&buffer);
    document.addSettings(&processor);
    document.startWriter();
    for (const OvSweep &sweep : sweeps)
        document.writeSweep(sweep);
    // The writer is closed before the buffer is read, so that the end of the document is in the
    // result.
    document.closeWriter();
    return buffer.data();
}

} // namespace OvTest

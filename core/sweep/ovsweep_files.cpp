/*
 * Moves single sweeps between memory and a QIODevice, as a stored ZDR document or as CSV text.
 * Reading parses the whole document and copies one sweep out of it point by point. Both writers
 * first build their complete output in memory and then pass it to writeAndFlush(), so that one
 * check covers every byte.
 */
#include "core/sweep/ovsweep.h"

#include "core/recording/zdr/ovzdrsweepelement_p.h"
#include "core/values/ovfileio.h"

#include <QIODevice>
#include <QTextStream>
#include <QXmlStreamWriter>

namespace {

constexpr int StoredSweepGroup = 0;
constexpr float StoredSweepFloorLevel = -500.0f;
// With three decimals a linear level of 0.0000012 would be written as 0.000; levels in decibels
// lose nothing of use at that precision.
constexpr int LinearDecimals = 15;
constexpr int DecibelDecimals = 3;

/// \a unit is null for levels in an unknown unit, which are written as they are.
QByteArray csvText(const OvSweep &sweep, OvFrequency::Unit frequencyUnit, const emu_entry *unit)
{
    QString text;
    QTextStream stream(&text);
    stream.setRealNumberNotation(QTextStream::FixedNotation);
    stream.setRealNumberPrecision(!unit || emu_is_linear(unit) ? LinearDecimals : DecibelDecimals);

    stream << "# Timestamp: " << sweep.startTime().toString(Qt::TextDate) << '\n';
    stream << "# Frequency Unit: " << OvFrequency::suffixForUnit(frequencyUnit) << '\n';
    // first() needs a point, so an empty sweep must not get here; exportCsv() returns before that.
    stream << "# Measure Unit: " << emu_symbol(unit) << " (" << (unit ? unit->id : sweep.first().unitId) << ")\n\n";
    for (const OvMeasurementValue &point : sweep) {
        stream << point.frequency.intValue(frequencyUnit) << ';'
               << (unit ? point.convertTo(unit->id).value : point.value) << '\n';
    }
    stream << '\n';
    return text.toUtf8();
}

// A write that fails returns -1 and a partial one a smaller count. Both differ from the size, and
// the flush is then skipped.
bool writeAndFlush(QIODevice *device, const QByteArray &bytes)
{
    return device->write(bytes) == bytes.size() && Ov::flushDevice(device);
}

} // namespace

// The delegated constructor sets up a sweep without points, and that is what remains when the
// device cannot be read. After a parse error the user data holds the error text. An index outside
// the document gives a default-constructed sweep through value(), not an error.
OvSweep::OvSweep(QIODevice *device, int index)
    : OvSweep(StoredSweepGroup, StoredSweepFloorLevel, 0, OvFrequency(), OvFrequency())
{
    if (!Ov::ensureReadable(device))
        return;

    QString errorText;
    const QDomDocument document = OvZdr::parseDocument(device, &errorText);
    if (document.isNull()) {
        setUserData(errorText);
        return;
    }

    const OvSweep stored = OvZdr::SweepReader::readAll(document).value(index);
    reserve(stored.size());
    for (OvMeasurementValue point : stored) {
        ++point.timestamp; // 0 marks a point that was never measured
        append(point);
    }
    setUserData(stored.userData());
    setStartTime(stored.startTime());
    setStopTime(stored.stopTime());
}

bool OvSweep::serialize(QIODevice *device) const
{
    if (!Ov::ensureWritable(device))
        return false;

    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    OvZdr::writeSweep(writer, *this, true, true);
    writer.writeEndDocument();
    return !writer.hasError() && writeAndFlush(device, bytes);
}

bool OvSweep::exportCsv(QIODevice *device, OvFrequency::Unit frequencyUnit, const emu_entry *measureUnit) const
{
    // Remembered because a device that the caller had already opened must stay open afterwards.
    const bool wasOpen = device && device->isOpen();
    if (!device || !(wasOpen || device->open(QIODevice::WriteOnly)))
        return false;
    if (isEmpty())
        return true;

    // Both defaults come from the first point and then hold for every row. If emu_find() does not
    // know the unit either, the pointer stays null and csvText() writes the levels unconverted.
    if (!measureUnit)
        measureUnit = emu_find(first().unitId);
    if (frequencyUnit == OvFrequency::NoUnit)
        frequencyUnit = first().frequency.autoUnit();

    const bool written = writeAndFlush(device, csvText(*this, frequencyUnit, measureUnit));
    if (!wasOpen)
        device->close();
    return written;
}

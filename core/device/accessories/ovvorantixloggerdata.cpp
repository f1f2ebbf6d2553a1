/*
 * Decodes the binary rows of a logger file into value, frequency and unit, and prints them as
 * text. fromBinary() picks the format, readRows() cuts the bytes into rows of fixed size, and
 * zuRow() or zlRow() decodes each one. The rows stay in file order and in the unit they were
 * decoded with. Conversion happens only in toString(), on copies, so one object can be printed in
 * several units.
 */
#include "core/device/accessories/ovvorantixloggerdata.h"

#include "core/device/tables/ovdevicevariables.h"

#include <QtEndian>

namespace {

using DataRow = OvVorantixLoggerData::DataRow;

constexpr int ZuRowSize = 4;
constexpr int ZlRowSize = 10;
constexpr double SmallTesla = 1e-05;
constexpr int ValueWidth = 12;
constexpr int ValueDecimals = 6;

// Four little-endian bytes: a signed level in hundredths of a dBm, then an unsigned frequency in
// MHz. A raw level of -4550 becomes -45.5 dBm.
DataRow zuRow(const char *row)
{
    const auto hundredthsOfDbm = qFromLittleEndian<qint16>(row);
    const auto megahertz = qFromLittleEndian<quint16>(row + sizeof(qint16));
    return {hundredthsOfDbm / 100.0, OvFrequency(megahertz, OvFrequency::MHz), EMU_DBM};
}

int unitOfSensor(int sensor)
{
    switch (sensor) {
    case OvSensor::Electric:
        return EMU_VM;
    case OvSensor::Analog:
        return EMU_VOLT;
    default:
        return EMU_TESLA;
    }
}

DataRow zlRow(const char *row)
{
    const double value = qFromLittleEndian<float>(row);
    const double kilohertz = qFromLittleEndian<float>(row + sizeof(float));
    const int sensor = qFromLittleEndian<quint16>(row + 2 * sizeof(float));

    // Beyond this limit the frequency would not fit a 64-bit integer. Such a row, like one with an
    // infinite or NaN frequency, keeps its value and unit but gets a default frequency.
    constexpr double Limit = double(std::numeric_limits<qint64>::max() / OvFrequency::factorForUnit(OvFrequency::kHz));
    const bool representable = std::abs(kilohertz) < Limit; // Not so for NaN.
    return {value, representable ? OvFrequency(kilohertz, OvFrequency::kHz) : OvFrequency(), unitOfSensor(sensor)};
}

QList<DataRow> readRows(const QByteArray &data, int rowSize, DataRow (*readRow)(const char *))
{
    QList<DataRow> rows;
    // The check cannot tell the formats apart when both sizes divide the length: 20 bytes pass as
    // five ZU rows or as two ZL rows. Empty data passes too and gives no rows.
    if (data.size() % rowSize != 0)
        return rows;
    for (int offset = 0; offset < data.size(); offset += rowSize)
        rows.append(readRow(data.constData() + offset));
    return rows;
}

/// \a row in \a unit, or unchanged when there is no such conversion.
DataRow converted(const DataRow &row, int unit)
{
    double value = 0.0;
    const auto hertz = static_cast<unsigned long>(row.frequency.absIntValue());
    if (unit == row.unit || emconv(row.value, row.unit, &value, unit, EMCONV_IMPEDANCE, 0.0, hertz) != EMCONV_OK)
        return row;
    // The unit in the result tells toString() whether the conversion worked.
    return {value, row.frequency, unit};
}

QString lineOf(const DataRow &row)
{
    return QStringLiteral("%1\t%2\t%3\r\n")
        .arg(row.frequency.toDisplayString(), QStringLiteral("%L1").arg(row.value, ValueWidth, 'f', ValueDecimals),
             emu_symbol(emu_find(row.unit)));
}

} // namespace

OvVorantixLoggerData OvVorantixLoggerData::fromBinary(const QByteArray &data, DataFormat format)
{
    switch (format) {
    case DataFormatZU:
        return fromBinaryZU(data);
    case DataFormatZL:
        return fromBinaryZL(data);
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return {};
}

OvVorantixLoggerData OvVorantixLoggerData::fromBinaryZU(const QByteArray &data)
{
    OvVorantixLoggerData result;
    result.m_rows = readRows(data, ZuRowSize, zuRow);
    return result;
}

OvVorantixLoggerData OvVorantixLoggerData::fromBinaryZL(const QByteArray &data)
{
    OvVorantixLoggerData result;
    result.m_rows = readRows(data, ZlRowSize, zlRow);
    return result;
}

QString OvVorantixLoggerData::toString(int unit) const
{
    QString text;
    // The row is a copy because converted() replaces it below; m_rows must stay as decoded.
    for (DataRow row : m_rows) {
        if (unit < 0 && row.unit == EMU_TESLA && row.value < SmallTesla)
            unit = EMU_GAUSS;
        if (unit >= 0) {
            row = converted(row, unit);
            unit = row.unit;
        }
        text += lineOf(row);
    }
    return text;
}

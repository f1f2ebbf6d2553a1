#include "core/device/protocol/ovdevicedescription_p.h"

#include "core/device/protocol/ovvorantixprotocol.h"
#include "core/device/tables/ovdevicefiles.h"

#include <QtEndian>

using OvProtocol::WordSize;

namespace {

/// The feature word, then a text of fields that are separated by semicolons.
void readInformation(const QByteArray &file, OvDeviceDescription &description)
{
    const QByteArray bytes = OvProtocol::swappedWords(file);
    description.features = bytes.size() >= WordSize ? qFromBigEndian<quint16>(bytes.constData()) : 0;
    description.information = QString::fromLatin1(bytes.mid(WordSize).constData()).split(QLatin1Char(';'));
    description.hasInformation = true;
}

/// One number, in tenths; the fraction is dropped.
void readSignalFactor(const QByteArray &file, OvDeviceDescription &description)
{
    bool ok = false;
    const int tenths = OvProtocol::swappedWords(file).toHex().toInt(&ok, 16);
    const int whole = tenths / 10;
    if (ok && tenths > 1)
        description.signalFactor = float(whole);
}

/// One entry for every 100 MHz from 0 Hz, up to the first end mark that follows a real entry.
void readCalibration(const QByteArray &file, OvDeviceDescription &description)
{
    constexpr qint16 EndMark = -10000;
    constexpr qint64 MegahertzPerByte = 100 / WordSize;

    int end = file.size();
    bool begun = false;
    for (int position = 0; position + WordSize <= file.size(); position += WordSize) {
        if (qFromLittleEndian<qint16>(file.constData() + position) != EndMark) {
            begun = true;
        } else if (begun) {
            end = position;
            break;
        }
    }
    description.calibratedMaximum.setValue(qMax(end - WordSize, 0) * MegahertzPerByte, OvFrequency::MHz);
    description.hasCalibration = true;
}

void readCalibrationDate(const QByteArray &file, OvDeviceDescription &description)
{
    const QDate date = OvDeviceFile::calibrationDateFrom(file);
    if (date.isValid())
        description.calibrationDate = date;
}

} // namespace

void OvDeviceDescription::evaluate(quint16 fileId, const QByteArray &data)
{
    switch (fileId) {
    case OvDeviceFile::DeviceInformation:
        return readInformation(data, *this);
    case OvDeviceFile::SignalFactor:
        return readSignalFactor(data, *this);
    case OvDeviceFile::Calibration:
        return readCalibration(data, *this);
    case OvDeviceFile::CalibrationDate:
        return readCalibrationDate(data, *this);
    }
}

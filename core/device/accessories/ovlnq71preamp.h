#pragma once

#include "core/device/ftdi/ovvorantixchipinformation.h"
#include "core/ovcore_export.h"
#include "core/values/calibration/ovcalibrationdata.h"

#include <QObject>
#include <QPointer>

class OvFtdiChip;
class QIODevice;

/// The external preamplifier, which carries its own calibration in an EEPROM.
/// \code
/// OvLNQ71Preamp preamp(chip);
/// if (preamp.init())
///     curve = preamp.calTable();
/// \endcode
class OVCORE_EXPORT OvLNQ71Preamp : public QObject
{
    Q_OBJECT

public:
    /// Works on \a io, and adopts it if it has no parent. Only an OvFtdiChip can be read.
    explicit OvLNQ71Preamp(QObject *parent = nullptr, QIODevice *io = nullptr);
    /// Works on the chip that a device list has found.
    explicit OvLNQ71Preamp(const OvVorantixChipInformation &chip, QObject *parent = nullptr);
    /// Closes the io.
    ~OvLNQ71Preamp() override;

    /// The correction curve in what init() has read.
    OvCalibrationData calTable() const;
    OvVorantixChipInformation chipinfo() const;

    /// The big-endian number at \a pos. Bytes beyond the end of \a data count as 0.
    quint32 readUInt32(const QByteArray &data, int pos) const;
    quint16 readUInt16(const QByteArray &data, int pos) const;

public Q_SLOTS:
    /// Opens the chip and reads the EEPROM, which blocks for several seconds. False when the chip
    /// does not open (also because it is open already) or stops answering.
    bool init();

private:
    bool readEeprom(OvFtdiChip &chip);

    QPointer<QIODevice> m_io;
    QByteArray m_rawTable;
    OvVorantixChipInformation m_chipInfo;
};

#pragma once

#include <QMetaType>
#include <QString>

/// One USB chip, or one channel of a chip that has several. Travels in queued signals.
struct OvVorantixChipInformation
{
    /// What a chip belongs to: the values of chipClass.
    enum ChipClass : int {
        Unclassified = 0,
        Analyser = 1,
        Preamplifier = 2,
        GpsLogger = 3,
        K5Analyser = 4,
    };

    /// The index of a chip that is to be opened by its serial number.
    static constexpr int OpenBySerial = -1;

    int index = 0; ///< Position among the driver's chips of this product id, or OpenBySerial.
    QString serial;
    QString description;
    quint16 vendorId = 0;  ///< 0 stands for FTDI's.
    quint16 productId = 0; ///< 0 stands for any of ovrenta_usb_pid_list.
    int chipClass = Unclassified;
};

Q_DECLARE_METATYPE(OvVorantixChipInformation)

#pragma once

#include "core/device/ftdi/ovftdichip.h"

/// A link without a chip, behind which an emulated analyser of the ZU line answers.
///
/// It keeps variables and files, and streams noise while measurement data is switched on. It never
/// calls the driver: the driver settings succeed and do nothing. It does not tell its line, so the
/// host names it:
/// \code
/// auto *device = new OvZUVorantixDevice(new OvFtdiEmulator(info, nullptr), parent);
/// \endcode
class OVCORE_EXPORT OvFtdiEmulator : public OvFtdiChip
{
    Q_OBJECT

public:
    explicit OvFtdiEmulator(const OvVorantixChipInformation &info, QObject *parent = nullptr);
    ~OvFtdiEmulator() override;

    /// Starts a fresh analyser: variables and files of an earlier run are gone.
    bool open(OpenMode mode) override;
    void close() override;
    /// Reports the constructor's information as an analyser with the description "EMULATOR".
    bool getDeviceInfo(OvVorantixChipInformation *info) override;
    bool purge(bool transmit, bool receive) override;
};

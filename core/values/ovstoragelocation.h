#pragma once

#include "core/ovcore_export.h"
#include "core/values/calibration/ovcalibrationdata.h"

#include <QString>

/// Finds the data delivered with the application and the user's own. All results are absolute paths.
class OVCORE_EXPORT OvStorageLocation
{
public:
    enum StorageType : int {
        SharedStorage = 0, ///< findPath("data")
        UserStorage = 1,   ///< Zyn/data in the home folder
    };

    /// Looks for a file or folder around the executable, in the installation folders and in the working
    /// folder. What is found nowhere is placed beside the executable.
    static QString findPath(const QString &name);
    /// The user's data file \a name or, when that does not exist and \a searchShared is set, the shared one.
    static QString dataFilename(const QString &name, bool searchShared);
    static QString configPath(StorageType type, QString subPath);
    /// The folder of the curves of one type.
    static QString calibrationPath(StorageType type, OvCalibrationData::CalibrationType calibrationType);
};

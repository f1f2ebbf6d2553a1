/*
 * Builds the paths of shared and user data. The data paths start from dataFolder(), which searches
 * for the shared folder with findPath() on each call and composes the user's folder without
 * checking that it exists. No folder is created here, so a caller that writes has to see to that.
 */
#include "core/values/ovstoragelocation.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QDir dataFolder(OvStorageLocation::StorageType type)
{
    return type == OvStorageLocation::UserStorage ? QStringLiteral("%1/Zyn/data").arg(QDir::homePath())
                                                  : OvStorageLocation::findPath(QStringLiteral("data"));
}

QLatin1String folderName(OvCalibrationData::CalibrationType type)
{
    // These names are folders on disk: changing one cuts off the curves already stored under it.
    switch (type) {
    case OvCalibrationData::Preamplifier:
        return QLatin1String("preamplifier");
    case OvCalibrationData::Antenna:
        return QLatin1String("antenna");
    case OvCalibrationData::Cable:
        return QLatin1String("cable");
    case OvCalibrationData::Attenuator:
        return QLatin1String("attenuator");
    case OvCalibrationData::Probe:
        return QLatin1String("probe");
    default:
        return QLatin1String();
    }
}

} // namespace

QString OvStorageLocation::findPath(const QString &name)
{
    const QDir applicationFolder(QCoreApplication::applicationDirPath());
    const QStringList candidates = {
        QStringLiteral("."),
        QStringLiteral(".."),
        QStringLiteral("../zyn"),
        QStringLiteral("../share"),
        QStringLiteral("/opt/ovrenta/share/"),
        QStringLiteral("/usr/local/share/ovrenta/"),
        QDir::currentPath(),
    };
    // The first hit wins, so data near the executable hides an installed copy. Relative entries
    // count from the executable's folder, absolute ones ignore it.
    for (const QString &candidate : candidates) {
        const QFileInfo path(applicationFolder, candidate + QLatin1Char('/') + name);
        if (path.exists())
            return path.absoluteFilePath();
    }
    return applicationFolder.absoluteFilePath(name);
}

QString OvStorageLocation::dataFilename(const QString &name, bool searchShared)
{
    const QString own = dataFolder(UserStorage).absoluteFilePath(name);
    // When neither file exists, a search ends with the shared path.
    return !searchShared || QFileInfo::exists(own) ? own : dataFolder(SharedStorage).absoluteFilePath(name);
}

QString OvStorageLocation::configPath(StorageType type, QString subPath)
{
    return QDir::cleanPath(dataFolder(type).absoluteFilePath(subPath));
}

QString OvStorageLocation::calibrationPath(StorageType type, OvCalibrationData::CalibrationType calibrationType)
{
    // An unlisted type adds no name, and cleanPath() drops the trailing slash, which leaves the
    // calibration folder itself.
    return configPath(type, QStringLiteral("calibration/") + folderName(calibrationType));
}

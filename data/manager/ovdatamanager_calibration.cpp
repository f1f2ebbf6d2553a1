// The calibration curves of the data manager.

#include "data/manager/ovdatamanager.h"

#include "core/values/ovstoragelocation.h"
#include "data/manager/ovdatamanager_p.h"
#include "data/ovdatalogging_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

using CalibrationType = OvCalibrationData::CalibrationType;

namespace {

/// The file name of curves that are kept in memory only.
const QLatin1String MemoryOnly("-");

bool hasType(const OvCalibrationData &curve, CalibrationType type)
{
    return type == OvCalibrationData::AllTypes || curve.type() == type;
}

/// The path of \a file below a calibration directory, with its leading slash; empty if it lies elsewhere.
QString pathBelow(OvStorageLocation::StorageType storage, CalibrationType type, const QString &file)
{
    const QString directory = OvStorageLocation::calibrationPath(storage, type);
    const QString path = QDir::cleanPath(file);
    return path.startsWith(directory + QLatin1Char('/')) ? path.mid(directory.size()) : QString();
}

/// Where the edited curves of \a file go: shared files are never written.
QString editDestination(const QString &file, CalibrationType type)
{
    const QString sharedPath = pathBelow(OvStorageLocation::SharedStorage, type, file);
    return sharedPath.isEmpty() ? file
                                : OvStorageLocation::calibrationPath(OvStorageLocation::UserStorage, type) + sharedPath;
}

/// Whether storing \a curve among \a curves would replace one that is not its own earlier state.
bool displacesAnother(const QList<OvCalibrationData> &curves, const OvCalibrationData &curve, bool renamed)
{
    const int position = curves.lastIndexOf(curve); // curves are equal by label
    return position >= 0 && (renamed || curves.at(position).type() != curve.type());
}

QString readError(const QString &file)
{
    return OvDataManager::tr("Could not read calibration data from file '%1'").arg(file);
}

} // namespace

bool OvDataManagerPrivate::readCalibrationFile(const QString &file, CalibrationType type)
{
    QList<OvCalibrationData> curves;
    if (!OvCalibrationData::readAll(file, curves, type))
        return false;
    dropCalibrations(file);
    calibrationByFile.insert(file, curves);
    for (const OvCalibrationData &curve : qAsConst(curves))
        calibrationByLabel.insert(curve.label(), file);
    registerCalibrationFile(file, type);
    brokenCalibrationFiles.remove(file);
    return true;
}

bool OvDataManagerPrivate::reloadCalibrationFile(const QString &file, CalibrationType type)
{
    const QList<OvCalibrationData> formerCurves = calibrationByFile.value(file);
    const QMap<QString, QString> formerIndex = calibrationByLabel;
    if (!readCalibrationFile(file, type))
        return false;

    // The store's own writes come back as changes too, and must not swap the curves that were not edited.
    for (const OvCalibrationData &curve : qAsConst(calibrationByFile[file])) {
        const int former = formerCurves.lastIndexOf(curve);
        if (former >= 0 && formerCurves.at(former).level() == curve.level() && formerIndex.contains(curve.label()))
            calibrationByLabel.insert(curve.label(), formerIndex.value(curve.label()));
    }
    return true;
}

void OvDataManagerPrivate::registerCalibrationFile(const QString &file, CalibrationType type)
{
    for (const CalibrationType list : {type, OvCalibrationData::AllTypes}) {
        if (!calibrationFiles[list].contains(file))
            calibrationFiles[list].append(file);
    }
}

void OvDataManagerPrivate::dropCalibrations(const QString &file)
{
    const QList<OvCalibrationData> curves = std::exchange(calibrationByFile[file], {});
    for (const OvCalibrationData &curve : curves) {
        if (calibrationByLabel.value(curve.label()) == file)
            calibrationByLabel.remove(curve.label());
    }
}

void OvDataManagerPrivate::forgetCalibrationFile(const QString &file)
{
    dropCalibrations(file);
    calibrationByFile.remove(file);
    brokenCalibrationFiles.remove(file);
    for (QStringList &files : calibrationFiles)
        files.removeAll(file);
    unwatch(file);
}

std::optional<OvDataManagerPrivate::StoredCalibration> OvDataManagerPrivate::findCalibration(const QString &label,
                                                                                             CalibrationType type) const
{
    const auto findIn = [&](const QString &file) -> std::optional<StoredCalibration> {
        const QList<OvCalibrationData> curves = calibrationByFile.value(file);
        for (int i = curves.count() - 1; i >= 0; --i) {
            if (curves.at(i).label() == label && hasType(curves.at(i), type))
                return StoredCalibration{file, curves.at(i)};
        }
        return std::nullopt;
    };

    // The index knows one file per label, whose curve may be of another type.
    std::optional<StoredCalibration> stored = findIn(calibrationByLabel.value(label));
    const QStringList files = calibrationFiles.value(type);
    for (auto file = files.crbegin(); !stored && file != files.crend(); ++file)
        stored = findIn(*file);
    return stored;
}

void OvDataManagerPrivate::replaceCalibration(const QString &file, const QString &label, const OvCalibrationData &curve)
{
    QList<OvCalibrationData> &curves = calibrationByFile[file];
    for (int i = curves.count() - 1; i >= 0; --i) {
        if (curves.at(i).label() == label) {
            curves.replace(i, curve);
            break;
        }
    }
    calibrationByLabel.remove(label);
    calibrationByLabel.insert(curve.label(), file);
}

void OvDataManagerPrivate::restoreCalibrationState(const CalibrationState &state)
{
    calibrationFiles = state.files;
    calibrationByFile = state.byFile;
    calibrationByLabel = state.byLabel;
}

void OvDataManagerPrivate::takeCalibration(const QString &file, const QString &label)
{
    QList<OvCalibrationData> &curves = calibrationByFile[file];
    for (int i = curves.count() - 1; i >= 0; --i) {
        if (curves.at(i).label() == label) {
            curves.removeAt(i);
            break;
        }
    }
    calibrationByLabel.remove(label);
}

QStringList OvDataManager::addCalibrationPath(const QString &path, CalibrationType type)
{
    const QStringList files = OvDataManagerPrivate::filesBelow(
        path, {QStringLiteral("*.offsets"), QStringLiteral("*.caldata"), QStringLiteral("*.xml")});
    QStringList labels;
    for (const QString &file : files)
        labels += addCalibrationFile(file, type);
    return labels;
}

QStringList OvDataManager::addCalibrationFile(const QString &file, CalibrationType type)
{
    if (!d->readCalibrationFile(file, type)) {
        Q_EMIT error(readError(file));
        return {};
    }
    QStringList labels;
    for (const OvCalibrationData &curve : qAsConst(d->calibrationByFile[file]))
        labels.append(curve.label());
    Q_EMIT calibrationDataChanged(type);
    watchFile(file);
    return labels;
}

void OvDataManager::addCalibrationData(const OvCalibrationData &object, const QString &file)
{
    storeCalibration(object, file);
}

/// addCalibrationData(); false when the file does not take the curve, which the store then does not hold either.
bool OvDataManager::storeCalibration(const OvCalibrationData &object, const QString &file)
{
    if (!readBeforeWriting(file, object.type()))
        return false;

    const auto before = d->calibrationState();
    QList<OvCalibrationData> &curves = d->calibrationByFile[file];
    if (const int position = curves.lastIndexOf(object); position >= 0) // curves are equal by label
        curves.replace(position, object);
    else
        curves.append(object);
    d->calibrationByLabel.insert(object.label(), file);
    d->registerCalibrationFile(file, object.type());

    // Written before anyone is told, since a receiver may change the store.
    const bool stored = file == MemoryOnly || writeCalibrationFile(file, object.type());
    if (!stored)
        d->restoreCalibrationState(before);
    Q_EMIT calibrationDataChanged(object.type());
    return stored;
}

void OvDataManager::updateCalibrationData(const OvCalibrationData &object, const QString &previousLabel)
{
    const QString label = previousLabel.isEmpty() ? object.label() : previousLabel;
    const auto stored = d->findCalibration(label, object.type());
    if (!stored)
        return;
    const QString destination = editDestination(stored->file, object.type());
    const bool destinationWasStored = d->calibrationByFile.contains(destination);
    if (!readBeforeWriting(destination, object.type()))
        return;

    const bool renamed = label != object.label();
    if (displacesAnother(d->calibrationByFile.value(destination), object, renamed)) {
        // The curves of a file read just now are in the store all the same.
        if (!destinationWasStored && d->calibrationByFile.contains(destination))
            Q_EMIT calibrationDataChanged(object.type());
        Q_EMIT error(tr("File '%1' already holds calibration data named '%2'").arg(destination, object.label()));
        return;
    }
    const auto before = d->calibrationState();
    if (renamed && destination == stored->file) {
        // In place, so that its object in the file keeps all but the label.
        d->replaceCalibration(destination, label, object);
        if (destination != MemoryOnly && !writeCalibrationFile(destination, object.type(), {{object.label(), label}}))
            d->restoreCalibrationState(before);
        Q_EMIT calibrationDataChanged(object.type());
        return;
    }
    if (renamed) {
        // In memory only: the file changes in one write, so a failure cannot lose the curve.
        d->takeCalibration(stored->file, label);
        Q_EMIT calibrationDataChanged(object.type());
    }
    if (!storeCalibration(object, destination) && renamed) {
        d->restoreCalibrationState(before);
        Q_EMIT calibrationDataChanged(object.type());
    }
}

void OvDataManager::removeCalibrationData(const QString &label, CalibrationType type, bool deleteFile)
{
    const auto stored = d->findCalibration(label, type);
    if (!stored || stored->curve.type() != type) // no removal for all types
        return;
    const QString &file = stored->file;
    const bool fromDisk = deleteFile && !pathBelow(OvStorageLocation::UserStorage, type, file).isEmpty();
    if (fromDisk && !readBeforeWriting(file, type))
        return;

    const auto before = d->calibrationState();
    d->takeCalibration(file, label);
    if (fromDisk) {
        if (d->calibrationByFile.value(file).isEmpty())
            deleteCalibrationFile(file);
        else if (!writeCalibrationFile(file, type))
            d->restoreCalibrationState(before);
    }
    Q_EMIT calibrationDataChanged(type);
}

void OvDataManager::clearCalibrationData(CalibrationType type)
{
    bool changed = false;
    const auto curvesByFile = d->calibrationByFile;
    for (auto it = curvesByFile.cbegin(); it != curvesByFile.cend(); ++it) {
        QList<OvCalibrationData> &remaining = d->calibrationByFile[it.key()];
        for (const OvCalibrationData &curve : it.value()) {
            if (!hasType(curve, type))
                continue;
            d->calibrationByLabel.remove(curve.label());
            remaining.removeAll(curve);
            changed = true;
        }
        if (remaining.isEmpty())
            d->forgetCalibrationFile(it.key());
    }
    if (changed)
        Q_EMIT calibrationDataChanged(type);
}

QList<OvCalibrationData> OvDataManager::getCalibrationsForType(CalibrationType type) const
{
    QList<OvCalibrationData> curves;
    const QStringList files = d->calibrationFiles.value(type);
    for (const QString &file : files)
        curves += d->calibrationByFile.value(file);
    return curves;
}

QStringList OvDataManager::getCalibrationNames(CalibrationType type) const
{
    QSet<QString> labels;
    const QList<OvCalibrationData> curves = getCalibrationsForType(type);
    for (const OvCalibrationData &curve : curves) {
        if (hasType(curve, type))
            labels.insert(curve.label());
    }
    QStringList names = labels.values();
    names.sort();
    return names;
}

OvCalibrationData OvDataManager::getCalibrationForName(const QString &label, CalibrationType type) const
{
    if (const auto stored = d->findCalibration(label, type))
        return stored->curve;

    // A curve without a type serves for any.
    const auto stored = d->findCalibration(label, OvCalibrationData::AllTypes);
    return stored && stored->curve.type() == OvCalibrationData::NoType ? stored->curve : OvCalibrationData();
}

void OvDataManager::updateCalibrationFile(const QString &file, bool gone)
{
    if (!d->calibrationByFile.contains(file))
        return;
    std::optional<CalibrationType> type;
    for (auto it = d->calibrationFiles.cbegin(); it != d->calibrationFiles.cend() && !type; ++it) {
        if (it.key() != OvCalibrationData::AllTypes && it->contains(file))
            type = it.key();
    }

    if (gone) {
        d->forgetCalibrationFile(file);
    } else if (type) {
        d->rewatch(file);
        if (!d->reloadCalibrationFile(file, *type)) {
            d->brokenCalibrationFiles.insert(file);
            Q_EMIT error(readError(file));
        }
    }
    if (type)
        Q_EMIT calibrationDataChanged(*type);
}

/// Makes sure that writing \a file loses no curve which the store has not read. Emits error() if it cannot.
/// A file read here is watched from then on, like every file that the store holds.
bool OvDataManager::readBeforeWriting(const QString &file, CalibrationType type)
{
    const bool known = d->calibrationByFile.contains(file) && !d->brokenCalibrationFiles.contains(file);
    if (known || file == MemoryOnly || QFileInfo(file).size() == 0)
        return true;
    if (d->readCalibrationFile(file, type)) {
        watchFile(file);
        return true;
    }
    Q_EMIT error(readError(file));
    return false;
}

/// Keeps what the file holds beyond the curves that were read with \a type. \a previousLabels gives, by the new
/// label, the label in the file of a curve that was renamed. False, with error() emitted, when the file stays as it
/// was: the caller then takes the edit back, so that the store holds what the file does.
bool OvDataManager::writeCalibrationFile(const QString &file, CalibrationType type,
                                         const QHash<QString, QString> &previousLabels)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString reason;
    const bool written =
        OvCalibrationData::rewriteAll(file, d->calibrationByFile.value(file), type, previousLabels, &reason);
    watchFile(file);
    d->brokenCalibrationFiles.remove(file);
    if (!written) {
        qCDebug(lcOvData, "save failed: %s", file.toLatin1().constData());
        Q_EMIT error(tr("Could not write calibration data to file '%1': %2").arg(file, reason));
    }
    return written;
}

void OvDataManager::deleteCalibrationFile(const QString &file)
{
    d->forgetCalibrationFile(file);
    if (!QFile::remove(file) && QFileInfo::exists(file))
        Q_EMIT error(tr("Could not delete calibration file '%1'").arg(file));
}

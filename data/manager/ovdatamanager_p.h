#pragma once

#include "data/channels/ovchannelinfo.h"
#include "data/manager/ovdatamanager.h"

#include <QFileSystemWatcher>
#include <QMap>
#include <QSet>

#include <optional>

/// The store behind OvDataManager. It emits no signals and writes no files.
class OvDataManagerPrivate
{
public:
    using CalibrationType = OvCalibrationData::CalibrationType;

    struct StoredCalibration
    {
        QString file;
        OvCalibrationData curve;
    };

    /// The readable files in and below \a directory that match \a nameFilters, depth first and by name.
    static QStringList filesBelow(const QString &directory, const QStringList &nameFilters = {});

    void unwatch(const QString &file);
    /// Moves the watch to the file that now has this name: saving by rename replaces the watched one.
    /// Call it before reading, so that no later change is missed.
    void rewatch(const QString &file);

    /// Stores \a profile marked with \a flag, and returns the profile of the same id that it replaces.
    std::unique_ptr<OvProfile> storeProfile(OvProfile *profile, OvProfile::Flag flag);

    /// Reads \a file in place of what the store holds of it; on failure nothing changes.
    bool readCalibrationFile(const QString &file, CalibrationType type);
    void registerCalibrationFile(const QString &file, CalibrationType type);
    /// Like readCalibrationFile(), but a curve that has not changed stays hidden if another file's hides it.
    bool reloadCalibrationFile(const QString &file, CalibrationType type);
    /// Empties the list of \a file and takes its labels out of the index.
    void dropCalibrations(const QString &file);
    void forgetCalibrationFile(const QString &file);
    /// Of the curves with \a label and \a type the one that hides the others. Lookups and edits both go to it.
    std::optional<StoredCalibration> findCalibration(const QString &label, CalibrationType type) const;
    void takeCalibration(const QString &file, const QString &label);
    /// Puts \a curve in the place of the last curve of \a file labelled \a label.
    void replaceCalibration(const QString &file, const QString &label, const OvCalibrationData &curve);

    /// What the store knows of calibration files, to go back to when a file cannot take an edit.
    struct CalibrationState
    {
        QMap<CalibrationType, QStringList> files;
        QMap<QString, QList<OvCalibrationData>> byFile;
        QMap<QString, QString> byLabel;
    };
    CalibrationState calibrationState() const { return {calibrationFiles, calibrationByFile, calibrationByLabel}; }
    void restoreCalibrationState(const CalibrationState &state);

    QFileSystemWatcher watcher;

    QMap<QString, OvProfile *> profiles;          ///< by id
    QMap<QString, QList<const OvLimit *>> limits; ///< by file

    OvChannelInfo channelInfoRoot;
    QMap<QString, const OvChannelInfo *> namedChannelInfos; ///< the children of the root that the store built
    bool profileChannelsFollowing = false;

    QMap<CalibrationType, QStringList> calibrationFiles; ///< in the order of loading
    QMap<QString, QList<OvCalibrationData>> calibrationByFile;
    QMap<QString, QString> calibrationByLabel; ///< the file in which a curve of each label was stored last
    QSet<QString> brokenCalibrationFiles;      ///< loaded once, but unreadable since their last change
};

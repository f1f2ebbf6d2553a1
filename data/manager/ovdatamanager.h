#pragma once

#include "core/sweep/profiles/ovprofile.h"
#include "core/values/calibration/ovcalibrationdata.h"
#include "data/ovdata_export.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class OvChannelInfo;
class OvDataManagerPrivate;
class OvLimit;

/// The process-wide store of profiles, limits, calibration curves and channel definitions.
///
/// It owns what it loads, watches the files, and reloads or drops what changes on disk. A pointer it
/// hands out is valid until the next change signal of its kind: look the object up again then.
/// Lookups return null when nothing matches. For the GUI thread only.
class OVDATA_EXPORT OvDataManager : public QObject
{
    Q_OBJECT

public:
    /// Creates the manager on first use, and again after it has been deleted.
    static OvDataManager *instance();
    ~OvDataManager() override;

    // Profiles

    /// Loads the valid profiles of a directory tree, marks them with \a flag and returns their number.
    /// Each replaces a stored profile of the same id.
    int addProfilePath(const QString &dir, OvProfile::Flag flag = OvProfile::NoFlags);
    bool addProfileFile(const QString &file, OvProfile::Flag flag = OvProfile::NoFlags);
    /// Takes \a profile out of the store; the caller owns it from then on.
    void removeProfile(OvProfile *profile);
    /// The profiles are deleted when control returns to the event loop.
    void clearProfiles();
    /// All profiles, ordered by id.
    QList<OvProfile *> getProfiles() const;
    OvProfile *getProfileForId(const QString &id) const;
    /// The first profile whose default label equals \a text or, without \a exact, contains it in any case.
    OvProfile *getProfileForLabel(const QString &text, bool exact) const;
    /// Writes a modified profile back to its file. It goes to a file in \a dir named after its id instead
    /// if it is a shipped profile, if its path begins with \a prefix, or if its file is gone.
    /// False if the profile is unmodified or cannot be written.
    bool saveProfile(OvProfile *profile, const QString &dir, const QString &prefix);
    bool saveProfile(const QString &id, const QString &dir, const QString &prefix);

    // Limits

    /// Reads the limits of \a file in place of its earlier ones. On failure those stay and error() is emitted.
    bool addLimitFile(const QString &file);
    /// Reads a file or every file of a directory tree; returns the number of files read.
    int addLimitPath(const QString &path);
    /// Takes ownership of a built-in limit, which hides limits of the same name in files.
    bool addInternalLimit(const OvLimit *limit);
    void clearLimitData();
    const OvLimit *getLimitForName(const QString &name) const;
    /// The built-in limits first, then the files by path. Names may repeat.
    QStringList getLimitNames() const;

    // Channel definitions

    /// The root of all channel definitions. Nodes appended to it are destroyed with the manager.
    OvChannelInfo *getChannelInfoRoot() const;
    /// Removes the nodes that the manager built from profiles.
    void clearChannelInfoData();
    /// The first node whose label or qualified name is \a name.
    const OvChannelInfo *getChannelInfoForName(const QString &name) const;
    /// The node that createChannelInfoFromProfiles() made of a profile.
    const OvChannelInfo *getChannelInfoForProfile(const QString &id) const;
    const OvChannelInfo *getChannelInfoForProfile(const OvProfile *profile) const;

    // Calibration curves. Lookups and clearing also take the type that stands for all types. Where curves
    // share a label and a type, an update or a removal goes to the one that getCalibrationForName() returns.
    // An edit that its file does not take, which error() then tells, is not made in the store either.

    /// Reads the calibration files of a directory tree and returns the labels of their curves.
    QStringList addCalibrationPath(const QString &path, OvCalibrationData::CalibrationType type);
    /// Reads the curves of \a file and returns their labels; they hide curves of the same label read
    /// earlier. Emits error() if the file cannot be read.
    QStringList addCalibrationFile(const QString &file, OvCalibrationData::CalibrationType type);
    /// Adds \a object to \a file, or replaces the curve of its label there, and writes the file.
    /// The file "-" stands for memory only. Emits error() if writing fails.
    void addCalibrationData(const OvCalibrationData &object, const QString &file);
    /// Replaces the stored curve labelled \a previousLabel (if empty: labelled like \a object) and writes its
    /// file. A shared file stays as it is: the curve goes to a file of that name in the user's directory.
    /// Emits error() and changes nothing if it would take the place of another curve in that file.
    void updateCalibrationData(const OvCalibrationData &object, const QString &previousLabel = QString());
    /// Removes a curve from the store and, with \a deleteFile, from its file if that lies in the user's
    /// directory. A file left without curves is deleted.
    void removeCalibrationData(const QString &label, OvCalibrationData::CalibrationType type, bool deleteFile);
    /// Forgets the curves of \a type; no file changes.
    void clearCalibrationData(OvCalibrationData::CalibrationType type);
    /// Every curve of the files registered for \a type, in the order of loading.
    QList<OvCalibrationData> getCalibrationsForType(OvCalibrationData::CalibrationType type) const;
    /// The labels of the curves of \a type, sorted, each once.
    QStringList getCalibrationNames(OvCalibrationData::CalibrationType type) const;
    /// An empty curve if there is none.
    OvCalibrationData getCalibrationForName(const QString &label, OvCalibrationData::CalibrationType type) const;

Q_SIGNALS:
    void channelInfoDataChanged();
    void calibrationDataChanged(OvCalibrationData::CalibrationType type);
    void limitDataChanged();
    void profilesChanged();
    /// A file could not be read or written; \a errorMsg is translated.
    void error(const QString &errorMsg);

public Q_SLOTS:
    /// Reads a loaded file again, or drops its contents if it is gone. If it cannot be read, its
    /// former contents stay and error() is emitted.
    void updateFile(const QString &filename);
    /// Has updateFile() called whenever the file changes.
    void watchFile(const QString &filename);
    /// Builds a channel node for every profile, and from then on again after each profilesChanged().
    void createChannelInfoFromProfiles();

private:
    OvDataManager();

    void updateCalibrationFile(const QString &file, bool gone);
    void updateLimitFile(const QString &file, bool gone);
    void updateProfileFile(const QString &file, bool gone);
    bool readBeforeWriting(const QString &file, OvCalibrationData::CalibrationType type);
    bool storeCalibration(const OvCalibrationData &object, const QString &file);
    bool writeCalibrationFile(const QString &file, OvCalibrationData::CalibrationType type,
                              const QHash<QString, QString> &previousLabels = {});
    void deleteCalibrationFile(const QString &file);

    static OvDataManager *m_instance;
    const std::unique_ptr<OvDataManagerPrivate> d;
};

/*
 * Loads profiles, limits and channel definitions into maps held by the private object, looks them
 * up there and keeps them in step with the disk. Loading a file also puts it under watch; the
 * watcher's signal leads to updateFile(), which offers the path to each kind of data in turn.
 * Changes to the store are announced by signals, and receivers may call back into the manager, so
 * entries are mostly detached from the maps before a signal goes out. Channel nodes for profiles
 * are derived data: once requested, they are rebuilt after each change of the profiles.
 */
#include "data/manager/ovdatamanager.h"

#include "core/sweep/limits/ovlimit.h"
#include "data/manager/ovdatamanager_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

/// Sorts before every absolute path, which makes the built-in limits the first to be found.
const QLatin1String InternalLimitsKey("(internal)");
const QLatin1String ProfileChannelsKey("(profiles)");

void collectFiles(const QString &directory, const QStringList &nameFilters, QStringList &files, QSet<QString> &visited)
{
    // A link may lead back up the tree.
    const QFileInfo info(directory);
    // The canonical path has its links resolved, so a directory reached by two routes is read once
    // and a circle of links ends the recursion.
    if (!info.isDir() || visited.contains(info.canonicalFilePath()))
        return;
    visited.insert(info.canonicalFilePath());

    // AllDirs exempts directories from the name filters; otherwise a pattern such as *.xml would
    // keep the recursion out of nearly all subdirectories.
    const QDir::Filters filters = QDir::Files | QDir::AllDirs | QDir::Readable | QDir::NoDotAndDotDot;
    const QFileInfoList entries = QDir(directory).entryInfoList(nameFilters, filters, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            collectFiles(entry.absoluteFilePath(), nameFilters, files, visited);
        else
            files.append(entry.absoluteFilePath());
    }
}

/// Keeps a profile that nobody asked for alive until the application ends: a processor may still use it.
void retire(OvProfile *profile)
{
    if (profile)
        profile->setParent(QCoreApplication::instance());
}

/// The host may have added the same built-in limit twice.
void deleteLimits(const QList<const OvLimit *> &limits)
{
    qDeleteAll(QSet<const OvLimit *>(limits.cbegin(), limits.cend()));
}

QString profileError(const QString &file)
{
    return OvDataManager::tr("Could not create profile from file '%1'").arg(file);
}

QString profileDestination(const OvProfile &profile, const QString &dir, const QString &prefix)
{
    // Only a profile that is purely a shipped one is diverted. One that carries both flags, as
    // storeProfile() sets them for a user's replacement of a shipped profile, may be written back
    // to its own file.
    const unsigned int origin = profile.flags() & (OvProfile::SystemProfile | OvProfile::UserProfile);
    const QString source = profile.source();
    if (origin != OvProfile::SystemProfile && !source.startsWith(prefix) && QFileInfo::exists(source))
        return source;
    // The id comes from a file and must not lead out of the directory.
    const QString name = profile.id().replace(QLatin1Char('/'), QLatin1Char('_')) + QLatin1String(".profile");
    return QDir(dir).absolutePath() + QLatin1Char('/') + name;
}

// Searches depth first: a node is tested before its children, and a child's whole subtree before
// the next sibling. The start node itself can match and must not be null.
template<typename Predicate>
const OvChannelInfo *findChannel(const OvChannelInfo *node, Predicate matches)
{
    if (matches(*node))
        return node;
    for (int row = 0; row < node->childCount(); ++row) {
        if (const OvChannelInfo *found = findChannel(node->child(row), matches))
            return found;
    }
    return nullptr;
}

} // namespace

QStringList OvDataManagerPrivate::filesBelow(const QString &directory, const QStringList &nameFilters)
{
    QStringList files;
    QSet<QString> visited;
    collectFiles(directory, nameFilters, files, visited);
    return files;
}

void OvDataManagerPrivate::unwatch(const QString &file)
{
    if (watcher.files().contains(file))
        watcher.removePath(file);
}

void OvDataManagerPrivate::rewatch(const QString &file)
{
    // The watcher lets go of a file that is removed or renamed, which is how many programs save.
    // Adding the path anew attaches it to the file that is there now.
    unwatch(file);
    watcher.addPath(file);
}

std::unique_ptr<OvProfile> OvDataManagerPrivate::storeProfile(OvProfile *profile, OvProfile::Flag flag)
{
    // The former profile passes to the caller, who decides how long it outlives its place in the
    // map. Dropping the result deletes it.
    std::unique_ptr<OvProfile> replaced(profiles.value(profile->id()));
    unsigned int flags = profile->flags() | flag;
    // The flag of the shipped profile would otherwise be lost with the object that is replaced.
    if (replaced && flag == OvProfile::UserProfile)
        flags |= replaced->flags() & OvProfile::SystemProfile;
    profile->setFlags(flags);
    profiles.insert(profile->id(), profile);
    return replaced;
}

OvDataManager *OvDataManager::m_instance = nullptr;

OvDataManager *OvDataManager::instance()
{
    if (!m_instance)
        m_instance = new OvDataManager;
    return m_instance;
}

OvDataManager::OvDataManager()
    : d(std::make_unique<OvDataManagerPrivate>())
{
    connect(&d->watcher, &QFileSystemWatcher::fileChanged, this, &OvDataManager::updateFile);
}

OvDataManager::~OvDataManager()
{
    // The clearing functions emit signals, so they run while the private object is still complete.
    // The instance pointer is reset last: a receiver that calls instance() meanwhile gets this
    // object and does not create a second one.
    clearCalibrationData(OvCalibrationData::AllTypes);
    clearLimitData();
    clearChannelInfoData();
    std::for_each(d->profiles.cbegin(), d->profiles.cend(), retire);
    m_instance = nullptr;
}

void OvDataManager::watchFile(const QString &filename)
{
    if (!d->watcher.files().contains(filename))
        d->watcher.addPath(filename);
}

void OvDataManager::updateFile(const QString &filename)
{
    const QString file = filename; // the argument may live in an entry that is about to go
    // Checked once, so that all three updates act on the same answer. Each of them ignores a path
    // it does not hold.
    const bool gone = !QFileInfo::exists(file);
    updateCalibrationFile(file, gone);
    updateLimitFile(file, gone);
    updateProfileFile(file, gone);
}

// Profiles

int OvDataManager::addProfilePath(const QString &dir, OvProfile::Flag flag)
{
    const QList<OvProfile *> profiles = OvProfile::fromPath(dir);
    for (OvProfile *profile : profiles) {
        // Unwatching has to come before watchFile(): if both profiles come from the same file, the
        // reverse order would leave it unwatched.
        if (const auto replaced = d->storeProfile(profile, flag))
            d->unwatch(replaced->source());
        watchFile(profile->source());
    }
    if (!profiles.isEmpty())
        Q_EMIT profilesChanged();
    return profiles.count();
}

bool OvDataManager::addProfileFile(const QString &file, OvProfile::Flag flag)
{
    bool missingId = false;
    OvProfile *profile = OvProfile::fromFile(file, &missingId);
    if (!profile) {
        // A profile without an id is read, but there is nothing to file it under: no error.
        if (!missingId)
            Q_EMIT error(profileError(file));
        return false;
    }
    const auto replaced = d->storeProfile(profile, flag); // outlives the signal
    Q_EMIT profilesChanged();
    watchFile(file);
    return true;
}

void OvDataManager::removeProfile(OvProfile *profile)
{
    if (!profile)
        return;
    d->unwatch(profile->source());
    // A stored profile keeps its key when its id changes.
    OvProfile *stored = d->profiles.take(d->profiles.key(profile, profile->id()));
    // For a profile that is not in the store, key() falls back to its id, and take() may then
    // return a different profile or null. retire() copes with both.
    if (stored != profile)
        retire(stored);
    Q_EMIT profilesChanged();
}

void OvDataManager::clearProfiles()
{
    for (OvProfile *profile : qAsConst(d->profiles)) {
        d->unwatch(profile->source());
        // Deletion is deferred, so receivers of the signal below can still let go of their
        // pointers.
        profile->deleteLater();
    }
    d->profiles.clear();
    Q_EMIT profilesChanged();
}

QList<OvProfile *> OvDataManager::getProfiles() const
{
    return d->profiles.values();
}

OvProfile *OvDataManager::getProfileForId(const QString &id) const
{
    return d->profiles.value(id);
}

OvProfile *OvDataManager::getProfileForLabel(const QString &text, bool exact) const
{
    for (OvProfile *profile : qAsConst(d->profiles)) {
        const QString label = profile->label(QString());
        // Without exact, an empty text is contained in every label and yields the first profile.
        if (exact ? label == text : label.toUpper().contains(text.toUpper()))
            return profile;
    }
    return nullptr;
}

bool OvDataManager::saveProfile(OvProfile *profile, const QString &dir, const QString &prefix)
{
    if (!profile || !profile->isModified())
        return false;
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    if (!profile->saveToFile(profileDestination(*profile, dir, prefix)))
        return false;
    // Cleared only after a successful write, so that a failed save can be tried again.
    profile->setFlags(profile->flags() & ~OvProfile::Modified);
    return true;
}

bool OvDataManager::saveProfile(const QString &id, const QString &dir, const QString &prefix)
{
    // An unknown id gives a null profile, for which the other overload returns false.
    return saveProfile(getProfileForId(id), dir, prefix);
}

void OvDataManager::updateProfileFile(const QString &file, bool gone)
{
    const auto entry = std::find_if(d->profiles.begin(), d->profiles.end(),
                                    [&file](const OvProfile *profile) { return profile->source() == file; });
    if (entry == d->profiles.end())
        return;

    if (gone) {
        // removeProfile() leaves ownership with its caller, so the application has to take the
        // profile over here.
        retire(*entry);
        removeProfile(*entry);
    } else {
        // Watching resumes before the file is read, so a change during the read is reported again.
        d->rewatch(file);
        OvProfile *reloaded = OvProfile::fromFile(file);
        if (!reloaded) {
            Q_EMIT error(profileError(file));
            return;
        }
        // The reloaded profile takes over the old key even if the id in the file has changed. That
        // is why removeProfile() searches by pointer first.
        retire(std::exchange(*entry, reloaded));
    }
    Q_EMIT profilesChanged();
}

// Limits

bool OvDataManager::addLimitFile(const QString &file)
{
    QList<const OvLimit *> limits;
    QString errorText;
    if (!OvLimit::readAll(file, limits, &errorText)) {
        Q_EMIT error(errorText);
        return false;
    }
    // Reached only after a complete read, so a failure leaves the earlier limits in place. On a
    // first load, operator[] creates an empty list and there is nothing to delete.
    deleteLimits(std::exchange(d->limits[file], limits));
    watchFile(file);
    Q_EMIT limitDataChanged();
    return true;
}

int OvDataManager::addLimitPath(const QString &path)
{
    const QStringList files = QFileInfo(path).isDir() ? OvDataManagerPrivate::filesBelow(path) : QStringList(path);
    // A successful read counts as 1: of three files with one unreadable, the result is 2. Every
    // file read emits its own signal.
    int count = 0;
    for (const QString &file : files)
        count += addLimitFile(file);
    return count;
}

bool OvDataManager::addInternalLimit(const OvLimit *limit)
{
    if (limit)
        d->limits[InternalLimitsKey].append(limit);
    Q_EMIT limitDataChanged();
    return true;
}

void OvDataManager::clearLimitData()
{
    // The store is emptied before any limit is deleted, so it never holds dangling pointers. The
    // key of the built-in limits is no watched path, and unwatch() skips it.
    const auto limits = std::exchange(d->limits, {});
    for (auto it = limits.cbegin(); it != limits.cend(); ++it) {
        d->unwatch(it.key());
        deleteLimits(it.value());
    }
    Q_EMIT limitDataChanged();
}

const OvLimit *OvDataManager::getLimitForName(const QString &name) const
{
    for (const QList<const OvLimit *> &limits : qAsConst(d->limits)) {
        for (const OvLimit *limit : limits) {
            if (limit->name() == name)
                return limit;
        }
    }
    return nullptr;
}

QStringList OvDataManager::getLimitNames() const
{
    QStringList names;
    for (const QList<const OvLimit *> &limits : qAsConst(d->limits)) {
        for (const OvLimit *limit : limits)
            names.append(limit->name());
    }
    return names;
}

void OvDataManager::updateLimitFile(const QString &file, bool gone)
{
    if (!d->limits.contains(file))
        return;
    if (gone) {
        // No unwatching is needed, as the watcher drops a removed file by itself.
        deleteLimits(d->limits.take(file));
    } else {
        d->rewatch(file);
        addLimitFile(file);
    }
    Q_EMIT limitDataChanged();
}

// Channel definitions

OvChannelInfo *OvDataManager::getChannelInfoRoot() const
{
    return &d->channelInfoRoot;
}

void OvDataManager::createChannelInfoFromProfiles()
{
    // The flag keeps the connection unique. A second one would build the nodes twice for each
    // change of the profiles.
    if (d->profileChannelsFollowing) {
        clearChannelInfoData();
    } else {
        d->profileChannelsFollowing = true;
        connect(this, &OvDataManager::profilesChanged, this, &OvDataManager::createChannelInfoFromProfiles);
    }

    // A receiver of the clearing may have had the node built already.
    delete d->namedChannelInfos.take(ProfileChannelsKey);
    auto *node = new OvChannelInfo;
    d->channelInfoRoot.appendChild(node);
    // The node hangs below the root for lookups by name; this entry is what clearChannelInfoData()
    // later deletes it by.
    d->namedChannelInfos.insert(ProfileChannelsKey, node);
    for (OvProfile *profile : qAsConst(d->profiles))
        OvChannelInfo::fromProfile(profile, node, true, false);
    Q_EMIT channelInfoDataChanged();
}

void OvDataManager::clearChannelInfoData()
{
    qDeleteAll(std::exchange(d->namedChannelInfos, {}));
    Q_EMIT channelInfoDataChanged();
}

const OvChannelInfo *OvDataManager::getChannelInfoForName(const QString &name) const
{
    return findChannel(&d->channelInfoRoot,
                       [&name](const OvChannelInfo &node) { return node.label() == name || node.name(false) == name; });
}

const OvChannelInfo *OvDataManager::getChannelInfoForProfile(const QString &id) const
{
    const OvChannelInfo *profileChannels = d->namedChannelInfos.value(ProfileChannelsKey);
    // A node without a profile id yields an empty string and would match an empty id.
    if (id.isEmpty() || !profileChannels)
        return nullptr;
    return findChannel(profileChannels, [&id](const OvChannelInfo &node) {
        return node.data(OvChannelInfo::ProfileIdColumn).toString() == id;
    });
}

const OvChannelInfo *OvDataManager::getChannelInfoForProfile(const OvProfile *profile) const
{
    if (!profile)
        return nullptr;
    // With the flag set, only the part before the first colon is looked up: "abc:2" becomes "abc".
    // Without it, a colon counts as part of the id.
    const bool suffixed = profile->flags() & OvProfile::SuffixedId;
    return getChannelInfoForProfile(suffixed ? profile->id().section(QLatin1Char(':'), 0, 0) : profile->id());
}

#include "moc_ovdatamanager.cpp"

/*
 * Keeps two QSettings objects, opened on first use, and routes the static calls to the one with
 * the user's settings. These statics hide the QSettings members of the same names, so value()
 * called on an OvSettings object also reads the shared settings. Opening either one registers a
 * routine that deletes both when the application object goes.
 */
#include "core/values/ovsettings.h"

#include <QCoreApplication>

#include <memory>

namespace {

struct Stores
{
    std::unique_ptr<QSettings> application;
    std::unique_ptr<QSettings> defaults;
    bool useFixedNames = false;
};

Stores &stores()
{
    // Emptied with the application object: static destruction is too late for a QSettings to write.
    static Stores &instance = *new Stores;
    return instance;
}

void closeStores()
{
    // Nothing is lost without a sync: the QSettings destructor writes pending changes.
    OvSettings::destroy(false);
}

void closeStoresWithApplication()
{
    // Removing first keeps a single entry however often a store is opened. Adding anew is needed
    // because Qt drops its routines once they have run.
    qRemovePostRoutine(closeStores);
    qAddPostRoutine(closeStores);
}

} // namespace

OvSettings::OvSettings(const QString &organization, const QString &application, QObject *parent)
    : QSettings(organization, application, parent)
{
}

QSettings *OvSettings::applicationSettings()
{
    std::unique_ptr<QSettings> &settings = stores().application;
    if (!settings) {
        // The host's names are read only when the object is created, so they must be set before
        // the first access.
        settings = stores().useFixedNames
                       ? std::make_unique<QSettings>(QStringLiteral("Ovrenta AG"), QStringLiteral("Zyn"))
                       : std::make_unique<QSettings>(QCoreApplication::organizationName(),
                                                     QCoreApplication::applicationName());
        closeStoresWithApplication();
    }
    return settings.get();
}

QSettings *OvSettings::defaultApplicationSettings()
{
    std::unique_ptr<QSettings> &settings = stores().defaults;
    if (!settings) {
        settings = std::make_unique<QSettings>(QStringLiteral(":/default.conf"), QSettings::IniFormat);
        closeStoresWithApplication();
    }
    return settings.get();
}

void OvSettings::useDefaultApplicationForSettings(bool useFixedNames)
{
    if (useFixedNames == stores().useFixedNames)
        return;
    stores().application.reset();
    stores().useFixedNames = useFixedNames;
}

void OvSettings::destroy(bool sync)
{
    if (sync && stores().application)
        stores().application->sync();
    stores().application.reset();
    stores().defaults.reset();
}

QVariant OvSettings::value(const QString &key, const QVariant &defaultValue)
{
    return applicationSettings()->value(key, defaultValue);
}

void OvSettings::setValue(const QString &key, const QVariant &value)
{
    applicationSettings()->setValue(key, value);
}

bool OvSettings::contains(const QString &key)
{
    return applicationSettings()->contains(key);
}

void OvSettings::beginGroup(const QString &prefix)
{
    // The group stays open in the shared object: until endGroup() it prefixes the keys of all
    // callers, language() included.
    applicationSettings()->beginGroup(prefix);
}

void OvSettings::endGroup()
{
    applicationSettings()->endGroup();
}

void OvSettings::clearSettings()
{
    applicationSettings()->clear();
}

void OvSettings::sync()
{
    applicationSettings()->sync();
}

void OvSettings::mergeSettings(QSettings *source, QSettings *target)
{
    // allKeys() and value() are relative to the group of source, so target has to enter it too:
    // key b in group A lands in A/b if target had no group open. Keys that only target has stay.
    target->beginGroup(source->group());
    const QStringList keys = source->allKeys();
    for (const QString &key : keys)
        target->setValue(key, source->value(key));
    target->endGroup();
    target->sync();
}

void OvSettings::copySettings(QSettings *source, QSettings *target)
{
    target->clear();
    mergeSettings(source, target);
}

void OvSettings::resetSettings()
{
    copySettings(defaultApplicationSettings(), applicationSettings());
}

QString OvSettings::language()
{
    const QString locale = value(QStringLiteral("Application/locale")).toString();
    if (locale.isEmpty())
        return QStringLiteral("en");
    // Cuts at the first underscore, then keeps what follows the last dot: de_DE.UTF-8 gives de,
    // and x.de_DE gives x.de, then de.
    return locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('.'), -1);
}

#include "moc_ovsettings.cpp"

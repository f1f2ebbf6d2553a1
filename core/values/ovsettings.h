#pragma once

#include "core/ovcore_export.h"

#include <QSettings>

/// Process-wide access to the user's settings and to their defaults. For the GUI thread only.
class OVCORE_EXPORT OvSettings : public QSettings
{
    Q_OBJECT

public:
    OvSettings(const QString &organization, const QString &application, QObject *parent = nullptr);

    /// The user's settings, under the host's organisation and application names or the fixed ones.
    static QSettings *applicationSettings();
    /// The defaults, which the host embeds as the resource ":/default.conf".
    static QSettings *defaultApplicationSettings();
    /// Selects the fixed names "Ovrenta AG" and "Zyn". A change deletes the applicationSettings() object.
    static void useDefaultApplicationForSettings(bool useFixedNames);
    /// Deletes both settings objects; the next access creates them anew.
    static void destroy(bool sync);

    // The QSettings operations, on applicationSettings().
    static QVariant value(const QString &key, const QVariant &defaultValue = QVariant());
    static void setValue(const QString &key, const QVariant &value);
    static bool contains(const QString &key);
    static void beginGroup(const QString &prefix);
    static void endGroup();
    static void clearSettings();
    static void sync();

    /// Copies all keys in and below the current group of \a source to the same place in \a target.
    static void mergeSettings(QSettings *source, QSettings *target);
    /// Clears \a target, then merges.
    static void copySettings(QSettings *source, QSettings *target);
    /// Makes the user's settings exactly the defaults.
    static void resetSettings();

    /// The language code of the setting "Application/locale"; "en" without one.
    static QString language();
};

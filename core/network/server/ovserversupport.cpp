#include "core/network/server/ovserversupport_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/profiles/ovprofile.h"

#include <QDir>
#include <QSettings>
#include <QTextCodec>

#include <cmath>
#include <limits>

namespace OvServer {

QString settingText(const QSettings *settings, const char *key, const QString &fallback)
{
    if (!settings)
        return fallback;
    return settings->value(QLatin1String(key), fallback).toStringList().join(QLatin1String(", "));
}

QString pathIn(const QSettings *settings, const char *folderKey, const QString &name)
{
    return settingText(settings, folderKey) + QDir::separator() + name;
}

QString decodeText(const QByteArray &bytes)
{
    const QByteArray text(bytes.constData());
    QTextCodec::ConverterState state;
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(text.constData(), text.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 ? decoded : QString::fromLatin1(text);
}

double finiteNumber(const QString &text)
{
    const double number = text.toDouble();
    return std::abs(number) <= double(std::numeric_limits<float>::max()) ? number : 0.0;
}

VorantixDeviceType commandTableLine(const OvVorantixDevice &device)
{
    if (device.isDeviceType(VorantixK5) || device.isDeviceType(VorantixZUK4))
        return VorantixZUK4;
    return device.isDeviceType(VorantixZL) ? VorantixZL : VorantixZU;
}

void adoptProfile(OvSweepProcessor &processor, OvProfile *profile)
{
    OvProfile *const previous = processor.profile();
    if (profile)
        profile->setParent(&processor);
    processor.setProfile(profile, true);
    if (previous && previous->parent() == &processor)
        delete previous;
}

} // namespace OvServer

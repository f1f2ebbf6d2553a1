// Applying a profile to a device, and capturing one from it.

#include "core/sweep/profiles/ovprofile.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"

#include <QDateTime>

#include <optional>

namespace {

/// The value of a variable; nothing if the device has not answered yet.
std::optional<float> knownValue(const OvVorantixVariablesCache &cache, vid_t vid)
{
    const float value = cache.value(vid); // asks the device, which may answer at once
    return cache.hasValue(vid) ? std::optional(value) : std::nullopt;
}

/// One end of the device's range; \a fallback while that is not known.
OvFrequency knownFrequency(const OvVorantixVariablesCache &cache, vid_t vid, const OvFrequency &fallback)
{
    return knownValue(cache, vid) ? cache.frequency(vid) : fallback;
}

} // namespace

bool OvProfile::applySettings(OvVorantixDevice *device) const
{
    if (!device || (m_validDevice != VorantixNone && !device->isDeviceType(m_validDevice)))
        return false;

    QMap<QString, float> values = m_settings;
    if (!m_begin.isNull())
        values.insert(QStringLiteral("StartFrequency"), device->hzToDevice(m_begin));
    if (!m_end.isNull())
        values.insert(QStringLiteral("StopFrequency"), device->hzToDevice(m_end));

    // In the order of the names, which puts start and stop after centre and span.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!device->hasVariable(it.key()))
            continue;
        const vid_t vid = device->variableId(it.key());
        if (vid != OvVar::SweepTime || !device->isDeviceType(VorantixK5))
            device->setVariable(vid, it.value());
    }
    return true;
}

bool OvProfile::applySettings(OvSweepProcessor *processor) const
{
    return processor && applySettings(processor->device());
}

OvProfile *OvProfile::fromProcessor(OvSweepProcessor *processor)
{
    const OvVorantixDevice *device = processor ? processor->device() : nullptr;
    if (!device)
        return nullptr;
    const OvProfile *old = processor->profile();
    const OvVorantixVariablesCache &cache = *device->cache();

    const QString id = QStringLiteral("%1:%2:%3")
                           .arg(old ? old->id() : QStringLiteral("_empty"), device->label(),
                                QString::number(QDateTime::currentSecsSinceEpoch()));
    auto *profile = new OvProfile(id, knownFrequency(cache, OvVar::StartFrequency, old ? old->begin() : OvFrequency()),
                                  knownFrequency(cache, OvVar::StopFrequency, old ? old->end() : OvFrequency()));
    profile->m_flags |= Hidden | Modified;
    profile->m_source = QLatin1Char(':') + device->label();
    if (old) {
        profile->m_validDevice = old->m_validDevice;
        profile->m_settings = old->m_settings;
        profile->m_channelData = old->m_channelData;
        profile->m_labels = old->m_labels;
        profile->m_descriptions = old->m_descriptions;
    } else {
        profile->m_validDevice = device->isDeviceType(VorantixZL) ? VorantixZL : VorantixZU;
    }

    const QMap<QString, quint16> variables = device->variables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        const std::optional<float> value = knownValue(cache, it.value());
        if (value && (!old || profile->m_settings.contains(it.key())))
            profile->updateSetting(it.key(), *value);
    }
    return profile;
}

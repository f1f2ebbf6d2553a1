#include "core/sweep/profiles/ovprofile.h"

#include "core/ovcorelogging_p.h"
#include "core/sweep/profiles/ovdomcomparison_p.h"
#include "core/sweep/profiles/ovprofile_p.h"

using namespace OvProfileNames;

namespace {

/// The value that a variable without a setting is taken to have.
constexpr float NoSetting = -999.0f;

QString languageKey(const QString &language)
{
    return language.isEmpty() ? QString(DefaultLanguage) : language;
}

void logReplacement(const QString &before, const QString &after)
{
    qCDebug(lcOvCore, "%s -> %s", before.toLatin1().constData(), after.toLatin1().constData());
}

} // namespace

OvProfile::OvProfile()
    : OvProfile(InvalidId, OvFrequency(), OvFrequency())
{
}

OvProfile::OvProfile(const QString &id, const OvFrequency &begin, const OvFrequency &end)
    : m_id(id)
    , m_flags(Modified)
    , m_begin(begin)
    , m_end(end)
{
}

OvProfile::~OvProfile() = default;

QString OvProfile::id() const
{
    return m_id;
}

void OvProfile::setProfileID(const QString &id)
{
    m_changedSinceRead |= id != m_id;
    m_id = id;
}

QString OvProfile::groupId() const
{
    return m_groupId;
}

void OvProfile::setGroupId(const QString &groupId)
{
    if (groupId == m_groupId)
        return;
    logChange("void OvProfile::setGroupId(const QString&)");
    logReplacement(m_groupId, groupId);
    m_groupId = groupId;
    markModified();
}

QString OvProfile::source() const
{
    return m_source;
}

unsigned int OvProfile::flags() const
{
    return m_flags;
}

void OvProfile::setFlags(unsigned int flags)
{
    m_changedSinceRead |= (flags & Hidden) != (m_flags & Hidden);
    m_flags = flags;
}

bool OvProfile::isModified() const
{
    return m_flags & Modified;
}

bool OvProfile::isValid() const
{
    return !m_id.isEmpty() && !m_id.startsWith(UnknownId) && !m_id.startsWith(InvalidId);
}

bool OvProfile::isHidden() const
{
    return (m_flags & Hidden) || !isValid();
}

bool OvProfile::showInChannelList() const
{
    return m_channelData.isElement() || (!isHidden() && m_groupId.isEmpty());
}

QString OvProfile::label(const QString &language) const
{
    return m_labels.value(languageKey(language), m_labels.value(DefaultLanguage));
}

void OvProfile::setLabel(const QString &text, const QString &language)
{
    if (!text.isEmpty() && text == label(language))
        return;

    logChange("void OvProfile::setLabel(const QString&, const QString&)");
    if (text.isEmpty()) {
        m_labels.remove(languageKey(language));
    } else {
        logReplacement(label(language), text);
        m_labels.insert(languageKey(language), text);
    }
    markModified();
}

QString OvProfile::description(const QString &language) const
{
    return m_descriptions.value(languageKey(language));
}

void OvProfile::setDescription(const QString &text, const QString &language)
{
    if (text == description(language))
        return;
    m_descriptions.insert(languageKey(language), text);
    markModified();
}

OvFrequency OvProfile::begin() const
{
    return m_begin;
}

void OvProfile::setBegin(const OvFrequency &frequency)
{
    if (frequency == m_begin)
        return;
    logChange("void OvProfile::setBegin(const OvFrequency&)");
    m_begin = frequency;
    markModified();
}

OvFrequency OvProfile::end() const
{
    return m_end;
}

void OvProfile::setEnd(const OvFrequency &frequency)
{
    if (frequency == m_end)
        return;
    logChange("void OvProfile::setEnd(const OvFrequency&)");
    m_end = frequency;
    markModified();
}

VorantixDeviceType OvProfile::validDevice() const
{
    return m_validDevice;
}

void OvProfile::setValidDevice(VorantixDeviceType type)
{
    if (type == m_validDevice)
        return;
    logChange("void OvProfile::setValidDevice(VorantixDeviceType)");
    m_validDevice = type;
    markModified();
}

QMap<QString, float> OvProfile::settings() const
{
    return m_settings;
}

void OvProfile::updateSetting(const QString &name, float value)
{
    if (value == m_settings.value(name, NoSetting))
        return;
    logChange("void OvProfile::updateSetting(const QString&, float)");
    m_settings.insert(name, value);
    markModified();
}

void OvProfile::clearSetting(const QString &name)
{
    if (!m_settings.contains(name))
        return;
    logChange("void OvProfile::clearSetting(const QString&)");
    m_settings.remove(name);
    markModified();
}

QDomElement OvProfile::channelData() const
{
    return m_channelData;
}

void OvProfile::setChannelData(const QDomElement &element)
{
    if (compareDomNodes(element, m_channelData))
        return;
    logChange("void OvProfile::setChannelData(const QDomElement&)");
    m_channelDocument = element.ownerDocument();
    m_channelData = element;
    markModified();
}

void OvProfile::logChange(const char *operation) const
{
    qCDebug(lcOvCore, "%s modified by %s", m_id.toLatin1().constData(), operation);
}

void OvProfile::markModified()
{
    m_flags |= Modified;
    m_changedSinceRead = true;
}

#include "moc_ovprofile.cpp"

#include "core/device/virtual/ovswitchdevice.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/device/ovhardwareids.h"

namespace {

/// Centre and span follow from start and stop.
bool takesPartInHandOver(vid_t vid)
{
    return vid != OvVar::CenterFrequency && vid != OvVar::SpanFrequency;
}

/// Whether OvVar::NoValue is a setting of the variable, "None", and not just the sign of a failure.
bool offersNone(const OvVorantixDevice &device, vid_t vid)
{
    return (vid == OvVar::AntennaType || vid == OvVar::CableType) && !device.isDeviceType(VorantixZL);
}

} // namespace

OvSwitchDevice::OvSwitchDevice(OvVorantixDevice *master)
    : OvVorantixDevice(nullptr, master)
{
    setMaster(master);
}

OvSwitchDevice::~OvSwitchDevice() = default;

OvVorantixDevice *OvSwitchDevice::master() const
{
    return m_master;
}

bool OvSwitchDevice::isActive() const
{
    return m_switchedOn && m_pendingWrites.isEmpty();
}

bool OvSwitchDevice::drivesMaster() const
{
    return m_master && isActive();
}

QList<OvSwitchDevice *> OvSwitchDevice::siblings() const
{
    if (!m_master)
        return {};
    QList<OvSwitchDevice *> devices = m_master->findChildren<OvSwitchDevice *>();
    return devices.removeOne(const_cast<OvSwitchDevice *>(this)) ? devices : QList<OvSwitchDevice *>();
}

void OvSwitchDevice::setMaster(OvVorantixDevice *device)
{
    if (const auto *const other = qobject_cast<OvSwitchDevice *>(device))
        device = other->master();
    if (device == m_master)
        return;

    if (m_master)
        m_master->disconnect(this);
    m_master = device;
    m_pendingWrites.clear(); // The previous master's confirmations no longer arrive.
    setParent(device);
    shareErrorsOf(device);
    if (!m_master)
        return;

    cache()->clear();
    const QMap<QString, quint16> masterVariables = m_master->variables();
    for (const vid_t vid : masterVariables) {
        const float value = m_master->cache()->value(vid);
        store(vid, value);
        if (value == OvVar::NoValue)
            m_unknown.insert(vid);
    }
    connectToMaster();
}

void OvSwitchDevice::connectToMaster()
{
    connect(m_master, &OvVorantixDevice::error, this, &OvVorantixDevice::error);
    connect(m_master, &OvVorantixDevice::fileDeleteFinished, this, &OvVorantixDevice::fileDeleteFinished);
    connect(m_master, &OvVorantixDevice::fileReadFinished, this, &OvVorantixDevice::fileReadFinished);
    connect(m_master, &OvVorantixDevice::fileWriteFinished, this, &OvVorantixDevice::fileWriteFinished);
    connect(m_master, &OvVorantixDevice::gpsDeviceChanged, this, &OvVorantixDevice::gpsDeviceChanged);
    connect(m_master, &OvVorantixDevice::measurementData, this, &OvSwitchDevice::onMeasurementData);
    connect(m_master, &OvVorantixDevice::variableRead, this, &OvSwitchDevice::onVariableRead);
    connect(m_master, &OvVorantixDevice::variableWritten, this, &OvSwitchDevice::onVariableWritten);
}

void OvSwitchDevice::setActive(bool state)
{
    if (!m_master)
        m_switchedOn = state;
    else if (state && !isActive())
        activate();
    else if (!state && m_switchedOn)
        deactivate();
}

void OvSwitchDevice::activate()
{
    QMap<vid_t, float> differing;
    const QMap<vid_t, float> own = m_values;
    for (auto entry = own.cbegin(); entry != own.cend(); ++entry) {
        const vid_t vid = entry.key();
        if (takesPartInHandOver(vid) && !m_unknown.contains(vid) && m_master->cache()->value(vid) != entry.value())
            differing.insert(vid, entry.value());
    }

    // A master may confirm a write before it returns from it, so be ready for that first.
    m_pendingWrites = QSet<vid_t>(differing.keyBegin(), differing.keyEnd());
    m_switchedOn = true;
    for (auto entry = differing.cbegin(); entry != differing.cend(); ++entry)
        m_master->setVariable(entry.key(), entry.value());
}

void OvSwitchDevice::deactivate()
{
    // Until the hand-over is complete, the master's settings are partly those of another set-up.
    const QList<vid_t> toRemember = isActive() ? m_values.keys() : QList<vid_t>();
    for (const vid_t vid : toRemember) {
        const float value = takesPartInHandOver(vid) ? m_master->cache()->value(vid) : OvVar::NoValue;
        if (value != OvVar::NoValue)
            store(vid, value);
    }
    m_switchedOn = false;
    m_pendingWrites.clear();
}

void OvSwitchDevice::store(vid_t vid, float value)
{
    m_values.insert(vid, value);
    m_unknown.remove(vid);
}

void OvSwitchDevice::storeAnswer(vid_t vid, float value)
{
    // A failed read is no setting to give back to the master later.
    store(vid, value);
    if (value == OvVar::NoValue && !offersNone(*this, vid))
        m_unknown.insert(vid);
}

void OvSwitchDevice::onMeasurementData()
{
    if (m_switchedOn)
        Q_EMIT measurementData();
}

void OvSwitchDevice::onVariableRead(vid_t vid, float data)
{
    // An answer that comes before our write is confirmed still shows the previous set-up's value.
    if (vid == OvVar::UsbMeasurementData || !m_switchedOn || m_pendingWrites.contains(vid))
        return;
    storeAnswer(vid, data);
    if (isActive())
        emitVariableRead(vid, data);
}

void OvSwitchDevice::onVariableWritten(vid_t vid, float data)
{
    m_pendingWrites.remove(vid);
    if (isActive() && vid != OvVar::UsbMeasurementData)
        emitVariableWritten(vid, data);
}

void OvSwitchDevice::getVariable(quint16 vid)
{
    if (vid == OvVar::UsbMeasurementData)
        Q_EMIT variableRead(vid, m_sweeping ? 1.0f : 0.0f);
    else if (drivesMaster())
        m_master->getVariable(vid);
    else
        emitVariableRead(vid, m_values.value(vid, OvVar::NoValue));
}

float OvSwitchDevice::getVariable(quint16 vid, int msecs)
{
    if (vid != OvVar::UsbMeasurementData && drivesMaster()) {
        const QPointer<QObject> alive(this);
        const float value = m_master->getVariable(vid, msecs);
        if (alive)
            storeAnswer(vid, value);
        return value;
    }

    const float value = vid == OvVar::UsbMeasurementData ? float(m_sweeping) : m_values.value(vid, OvVar::NoValue);
    emitVariableRead(vid, value);
    return value;
}

void OvSwitchDevice::setVariable(quint16 vid, float value)
{
    store(vid, value);
    if (drivesMaster())
        m_master->setVariable(vid, value);
    else
        emitVariableWritten(vid, value);
}

void OvSwitchDevice::setSweeping(bool enabled)
{
    m_sweeping = enabled;
    if (drivesMaster())
        m_master->setSweeping(enabled);
    OvVorantixDevice::setSweeping(enabled);
}

bool OvSwitchDevice::isSweeping() const
{
    return m_sweeping;
}

void OvSwitchDevice::resetSweep()
{
    if (m_master && m_switchedOn)
        m_master->resetSweep();
}

int OvSwitchDevice::readData(OvMeasurementValue *values, int max)
{
    return drivesMaster() ? m_master->readData(values, max) : 0;
}

void OvSwitchDevice::purge(bool rx, bool tx)
{
    if (m_master && m_switchedOn)
        m_master->purge(rx, tx);
}

void OvSwitchDevice::readFile(quint16 fileId)
{
    if (m_master)
        m_master->readFile(fileId);
}

void OvSwitchDevice::writeFile(quint16 fileId, const QByteArray &data)
{
    if (m_master)
        m_master->writeFile(fileId, data);
}

void OvSwitchDevice::deleteFile(quint16 fileId)
{
    if (m_master)
        m_master->deleteFile(fileId);
}

QString OvSwitchDevice::label() const
{
    if (!m_master)
        return QStringLiteral("<invalid>");
    const int position = m_master->findChildren<OvSwitchDevice *>().indexOf(const_cast<OvSwitchDevice *>(this));
    if (position < 0)
        return QStringLiteral("<invalid> %1").arg(m_master->label());
    return QStringLiteral("[%1] %2").arg(QString::number(position + 1), m_master->label());
}

bool OvSwitchDevice::isDeviceType(VorantixDeviceType type) const
{
    return type == VorantixSwitch || (m_master && m_master->isDeviceType(type));
}

OvVorantixChipInformation OvSwitchDevice::chipinfo() const
{
    if (m_master)
        return m_master->chipinfo();
    OvVorantixChipInformation info;
    info.vendorId = OvUsb::VendorId;
    info.productId = OvUsb::AnalyserPid;
    info.chipClass = OvVorantixChipInformation::Analyser;
    return info;
}

bool OvSwitchDevice::isInitialized() const
{
    return m_master && m_master->isInitialized();
}

QStringList OvSwitchDevice::manufacturerInformation() const
{
    return m_master ? m_master->manufacturerInformation() : QStringList();
}

int OvSwitchDevice::subRevision() const
{
    return m_master ? m_master->subRevision() : 0;
}

int OvSwitchDevice::features() const
{
    return m_master ? m_master->features() : 0;
}

QString OvSwitchDevice::broadbandOptionName() const
{
    return m_master ? m_master->broadbandOptionName() : featureNumber(FeatureBroadband);
}

OvFrequency::Unit OvSwitchDevice::frequencyUnit() const
{
    return m_master ? m_master->frequencyUnit() : OvFrequency::Hz;
}

OvFrequency OvSwitchDevice::deviceToHz(float value) const
{
    return m_master ? m_master->deviceToHz(value) : OvFrequency();
}

float OvSwitchDevice::hzToDevice(const OvFrequency &frequency) const
{
    return m_master ? m_master->hzToDevice(frequency) : 0.0f;
}

OvFrequency OvSwitchDevice::minimumDeviceFrequency() const
{
    return m_master ? m_master->minimumDeviceFrequency() : OvFrequency();
}

OvFrequency OvSwitchDevice::maximumDeviceFrequency() const
{
    return m_master ? m_master->maximumDeviceFrequency() : OvFrequency(30, OvFrequency::GHz);
}

OvFrequency OvSwitchDevice::calibratedFrequencyMaximum() const
{
    return m_master ? m_master->calibratedFrequencyMaximum() : OvFrequency();
}

QList<rbwsetup> OvSwitchDevice::resolutionBandwidths() const
{
    return m_master ? m_master->resolutionBandwidths() : QList<rbwsetup>();
}

QList<rbwsetup> OvSwitchDevice::videoBandwidths() const
{
    return m_master ? m_master->videoBandwidths() : QList<rbwsetup>();
}

QList<attsetup> OvSwitchDevice::attenuators() const
{
    return m_master ? m_master->attenuators() : QList<attsetup>();
}

QMap<QString, quint16> OvSwitchDevice::variables() const
{
    return m_master ? m_master->variables() : QMap<QString, quint16>();
}

const emu_entry *OvSwitchDevice::measureUnit() const
{
    return m_master ? m_master->measureUnit() : nullptr;
}

double OvSwitchDevice::zeroLevel() const
{
    return m_master ? m_master->zeroLevel() : 0.0;
}

#include "moc_ovswitchdevice.cpp"

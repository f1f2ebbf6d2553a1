/*
 * Finds the line of an analyser from the variables it has, or from its chip information.
 * identifyByVariable() asks for the antenna gain and waits in a local event loop, while
 * variableRead() asks the follow-up question, stores the result and ends the loop.
 */
#include "core/device/discovery/ovvorantixidentification.h"

#include "core/device/protocol/ovchipline_p.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"

#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int AnswerTimeoutMs = 2000;
}

OvVorantixIdentification::OvVorantixIdentification(QIODevice *io, QObject *parent)
    : OvVorantixIdentification(new OvGenericVorantixDevice(io, nullptr, VorantixNone, false), parent)
{
    // Gives this object ownership of the device it created.
    m_device->setParent(this);
}

OvVorantixIdentification::OvVorantixIdentification(OvGenericVorantixDevice *device, QObject *parent)
    : QObject(parent)
    , m_device(device)
    , m_loop(new QEventLoop(this))
{
}

OvVorantixIdentification::~OvVorantixIdentification() = default;

VorantixDeviceType OvVorantixIdentification::identifyByVariable()
{
    m_result = VorantixNone;
    m_finished = false;
    const QMetaObject::Connection answers =
        connect(m_device, &OvVorantixDevice::variableRead, this, &OvVorantixIdentification::variableRead);

    // Cached answers come at once.
    m_device->getVariable(OvVar::AntennaGain);
    // An answer that came during getVariable() has already called quit(), which does nothing
    // before exec(); without this test the loop would run until the timeout.
    if (!m_finished) {
        QTimer timeout;
        connect(&timeout, &QTimer::timeout, m_loop, &QEventLoop::quit);
        timeout.start(AnswerTimeoutMs);
        m_loop->exec();
    }

    disconnect(answers);
    return m_result;
}

VorantixDeviceType OvVorantixIdentification::identifyByInfo()
{
    return lineNamedByChip(m_device->chipinfo());
}

// Only the ZU lines have an antenna gain, and of those only ZUK4 has a preamplifier.
void OvVorantixIdentification::variableRead(vid_t vid, float value)
{
    // A negative value means that the variable is absent. Gain -1 gives ZL; gain 0 and then
    // preamplifier -1 gives ZU; gain 0 and then preamplifier 1 gives ZUK4.
    const bool present = value >= 0.0f;
    if (vid == OvVar::AntennaGain && present) {
        m_device->getVariable(OvVar::Preamplifier);
        return;
    }

    if (vid == OvVar::AntennaGain)
        m_result = VorantixZL;
    else if (vid == OvVar::Preamplifier)
        m_result = present ? VorantixZUK4 : VorantixZU;
    m_finished = true;
    m_loop->quit();
}

#include "moc_ovvorantixidentification.cpp"

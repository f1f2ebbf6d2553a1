/*
 * Holds the state that the parts of a protocol device share and pairs the analyser's answers with
 * the requests behind them. A request that was sent is queued in pendingGets or pendingSets; the
 * handler of its reply takes the fields apart with OvReplyFields, removes the entry and reports
 * the value through the public class. Callers that block for an answer wait in the event loop of
 * an Awaited until it is finished or their time runs out. Measured packets take another path, into
 * a queue that readData() empties.
 */
#pragma once

#include "core/device/base/ovpointqueue_p.h"
#include "core/device/protocol/ovdevicedescription_p.h"
#include "core/device/protocol/ovfiletransfer_p.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"
#include "core/device/protocol/ovprotocollink_p.h"
#include "core/device/protocol/ovvorantixreplyevent.h"

#include <QEventLoop>
#include <QtEndian>

/// Reads the fields of a whole reply one after the other, starting behind its code.
class OvReplyFields
{
public:
    // Only a pointer into the reply is kept, so the reply must outlive this object.
    explicit OvReplyFields(const QByteArray &reply)
        : m_next(reply.constData() + 1)
    {
    }

    template<typename Number>
    Number take()
    {
        // The length is not checked: the reply must be whole, and its fields must be taken in
        // their order and width. The bytes need not be aligned.
        const auto number = qFromLittleEndian<Number>(m_next);
        m_next += sizeof(Number);
        return number;
    }

private:
    const char *m_next;
};

class OvGenericVorantixDevicePrivate
{
public:
    /// An answer that a caller waits for while events go on being handled.
    template<typename Value>
    struct Awaited
    {
        void finish(Value answer)
        {
            value = answer;
            // Quitting a loop that does not run yet has no lasting effect, so this flag tells
            // waitFor() that an answer came before the wait began.
            done = true;
            loop.quit();
        }

        // What the caller gets when the time runs out; getVariable() puts NoValue here first.
        Value value{};
        bool done = false;
        QEventLoop loop;
    };

    /// One synchronous read.
    struct GetVarWaitToken : Awaited<float>
    {
        vid_t vid = OvVar::None;
    };

    // A write that the analyser has not answered. A plain reply does not repeat the value, so it
    // is kept for the report.
    struct PendingSet
    {
        vid_t vid;
        float value; ///< As it was sent.
    };

    OvGenericVorantixDevicePrivate(OvGenericVorantixDevice *owner, QIODevice *io, bool readFiles);

    bool isZL() const { return line == VorantixZL; }
    bool hasSpecialFilters() const { return line == VorantixZUK4 || line == VorantixK5; }
    // Empty while the description has no such field.
    QString model() const { return description.information.value(OvInfoField::Model); }

    // Start-up
    void readChipInformation();
    void handleIdentification();
    bool takeInFile(quint16 fileId, const QByteArray &data, int status);
    void triggerInitializationError();
    void handleLostLink();

    // Variables
    float valueToSend(vid_t vid, float value) const;
    float centerWithinRange(float center) const;
    float spanWithinRange(float span) const;
    float valueToReport(vid_t vid, float value) const;
    void followSensor(vid_t vid, float value);
    bool advanceTypeCheck(vid_t vid, float value);
    void handleGetReply(OvReplyFields fields);
    void handleSetReply(OvReplyFields fields);
    void handleGetEcho(OvReplyFields fields);
    void handleSetEcho(OvReplyFields fields);
    void answerGet(vid_t vid, float value);
    void dropPendingRequests();

    // Measured points
    void handleLevelPacket(OvReplyFields fields);
    void handleSensorPacket(OvReplyFields fields);
    void queuePoint(OvMeasurementValue point, float noiseFloor);

    OvGenericVorantixDevice *const q;
    OvProtocolLink link;
    OvFileTransfer files;
    OvVorantixChipInformation chipInformation;
    OvDeviceDescription description;
    bool readsFiles;
    bool initialized = false;
    /// initializationError() has come, which it does once.
    bool initializationFailed = false;

    VorantixDeviceType line = VorantixNone;
    QMap<QString, quint16> variables;
    QList<rbwsetup> bandwidths;
    const emu_entry *measureUnit = emu_find(EMU_DBM);

    // Replies do not name their variable, so they are paired with the requests in order.
    QList<vid_t> pendingGets;
    QList<PendingSet> pendingSets;
    // The tokens live on the stacks of the waiting getVariable() calls, and each call removes its
    // own.
    QList<GetVarWaitToken *> waitTokens;
    // The innermost running check, or null; it lives on the stack of checkTypeByVariables().
    Awaited<VorantixDeviceType> *typeCheck = nullptr;

    OvPointQueue points;
};

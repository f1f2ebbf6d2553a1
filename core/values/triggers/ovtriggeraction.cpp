/*
 * Keeps an action's type and data in a block that all copies of the handle share. Nothing here
 * detaches it, so a setter changes every copy.
 */
#include "core/values/triggers/ovtriggeraction.h"

class OvTriggerActionPrivate : public QSharedData
{
public:
    TriggerActionType type = OvTriggerAction::Audio;
    QString data;
};

OvTriggerAction::OvTriggerAction()
    : d(new OvTriggerActionPrivate)
{
}

OvTriggerAction::OvTriggerAction(const OvTriggerAction &other) = default;
OvTriggerAction &OvTriggerAction::operator=(const OvTriggerAction &other) = default;
OvTriggerAction::~OvTriggerAction() = default;

bool OvTriggerAction::operator==(const OvTriggerAction &other) const
{
    return d == other.d;
}

TriggerActionType OvTriggerAction::type() const
{
    return d->type;
}

void OvTriggerAction::setType(TriggerActionType type)
{
    d->type = type;
}

QString OvTriggerAction::data() const
{
    return d->data;
}

void OvTriggerAction::setData(const QString &data)
{
    d->data = data;
}

QStringList OvTriggerAction::actionNames()
{
    // The order has to follow the values of TriggerActionType, since callers index by type: 3 has
    // to give "Screenshot".
    return {QStringLiteral("Command"), QStringLiteral("Audio"), QStringLiteral("Message"), QStringLiteral("Screenshot"),
            QStringLiteral("Recording")};
}

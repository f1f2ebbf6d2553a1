#pragma once

#include "core/ovcore_export.h"

#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QStringList>

class OvTriggerActionPrivate;

/// Something that the host does when a trigger fires.
///
/// This is a handle: a change made through one copy shows in all of them.
class OVCORE_EXPORT OvTriggerAction
{
public:
    enum TriggerActionType : int {
        Command = 0,
        Audio = 1,
        Message = 2,
        Screenshot = 3,
        Recording = 4,
    };

    /// A new Audio action without data.
    OvTriggerAction();
    OvTriggerAction(const OvTriggerAction &other);
    OvTriggerAction &operator=(const OvTriggerAction &other);
    ~OvTriggerAction();

    /// True only for handles to the same action.
    bool operator==(const OvTriggerAction &other) const;
    bool operator!=(const OvTriggerAction &other) const { return !(*this == other); }

    TriggerActionType type() const;
    void setType(TriggerActionType type);

    /// The file name, message text or command line.
    QString data() const;
    void setData(const QString &data);

    /// The names of the types, indexed by type.
    static QStringList actionNames();

private:
    QExplicitlySharedDataPointer<OvTriggerActionPrivate> d;
};

using TriggerActionType = OvTriggerAction::TriggerActionType;

Q_DECLARE_METATYPE(OvTriggerAction)

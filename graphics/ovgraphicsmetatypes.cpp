// The argument types of the library's signals, registered when it is loaded.

#include "core/sweep/limits/ovlimit.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/channels/ovchannelinfo.h"
#include "data/markers/ovspectrummarker.h"
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget.h"
#include "graphics/widgets/traces/ovspectrumtrace.h"

namespace {

/// A queued connection made by signature string looks its argument types up by the names that the signals use.
void registerSignalTypes()
{
    qRegisterMetaType<OvSweepProcessor *>();
    qRegisterMetaType<const OvLimit *>();
    qRegisterMetaType<OvChannelInfo::RangeType>();
    qRegisterMetaType<OvSpectrumMarker::Type>();
    qRegisterMetaType<OvSpectrumTrace *>();
    qRegisterMetaType<OvGraphicsChannelPowerWidget::ValueMode>("ValueMode");
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerSignalTypes)

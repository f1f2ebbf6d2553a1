#pragma once

#include "core/values/triggers/ovtrigger.h"

#include <QList>

class OvVorantixDevice;

namespace OvServer {

/// The triggers of the enabled groups of an INI file, whose numbers are in the units of \a device.
/// A file that cannot be read has none.
QList<OvTrigger> readTriggerFile(const QString &path, const OvVorantixDevice &device);

} // namespace OvServer

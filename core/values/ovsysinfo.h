#pragma once

#include "core/ovcore_export.h"

#include <QString>

/// Describes the operating system, for reports and support texts.
class OVCORE_EXPORT OvSysInfo
{
public:
    /// What "uname -a" prints, line end included. Blocks for up to three seconds.
    static QString platform();
};

#pragma once

#include <QLatin1String>

namespace OvProfileNames {

inline const QLatin1String DefaultLanguage("en");
/// The id of something that is no profile.
inline const QLatin1String InvalidId("_invalid");
/// The id of a profile that does not name one.
inline const QLatin1String UnknownId("_unknown");

} // namespace OvProfileNames

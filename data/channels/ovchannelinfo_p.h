#pragma once

#include "core/values/ovfrequency.h"

#include <QString>

#include <limits>

/// The keys of a channel definition, which are also the attributes of its XML element.
namespace DefinitionKey {
inline const QString Start = QStringLiteral("start");
inline const QString Width = QStringLiteral("width");
inline const QString Space = QStringLiteral("space");
inline const QString Count = QStringLiteral("count");
inline const QString First = QStringLiteral("first");
inline const QString Step = QStringLiteral("step");
inline const QString Color = QStringLiteral("color");
} // namespace DefinitionKey

/// A frequency as channel files and definitions hold it, independent of the locale: "935.2 MHz".
inline QString frequencyToText(const OvFrequency &frequency)
{
    return frequency.formatString(QStringLiteral("%1 %2"));
}

/// Whether OvFrequency holds \a frequency, rather than the bound at which a larger or infinite value saturates.
inline bool isHeldFrequency(const OvFrequency &frequency)
{
    const qint64 hertz = frequency.intValue();
    return hertz > std::numeric_limits<qint64>::min() && hertz < std::numeric_limits<qint64>::max();
}

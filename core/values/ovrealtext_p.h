#pragma once

#include <QString>

namespace Ov {

/// \a value in the C locale's 'g' form, as QString::number() writes it with six significant digits, or with as few
/// more as it takes for the text to read back as the very same number. A value that six digits give back exactly, and
/// one that is not finite, keeps the six-digit text.
QString exactRealText(float value);
/// The same for a double, with up to 17 digits.
QString exactRealText(double value);

} // namespace Ov

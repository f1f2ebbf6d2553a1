/*
 * Draws a sweep handed over at construction as a static trace, and deals out pens for such traces
 * from the settings.
 */
#include "graphics/widgets/traces/ovspectrumreferencetrace.h"

#include "core/values/ovsettings.h"

OvSpectrumReferenceTrace::OvSpectrumReferenceTrace(const OvSweep &sweep, QObject *parent)
    : OvSpectrumTrace(parent)
{
    setOwnSweep(sweep);
}

bool OvSpectrumReferenceTrace::isStatic() const
{
    return true;
}

OvSweep OvSpectrumReferenceTrace::sweepData() const
{
    return ownSweep();
}

void OvSpectrumReferenceTrace::setFilename(const QString &filename)
{
    m_filename = filename;
}

QPen OvSpectrumReferenceTrace::getNextPen()
{
    constexpr int StoredPens = 5;
    constexpr int HueStep = 60;
    constexpr int Saturation = 150;
    constexpr int Brightness = 200;
    constexpr int Alpha = 200;
    constexpr int LeastVisibleBrightness = 50;

    // Both counters are shared by all callers and advance on each call, also when a stored pen is
    // used. The first call gives hue 60 and pen 1, the sixth hue 0 and pen 1 again.
    static int hue = 0;
    static int number = 0;
    hue = (hue + HueStep) % 360;
    number = number % StoredPens + 1;

    const QPen generated(QColor::fromHsv(hue, Saturation, Brightness, Alpha));
    const QString key = QStringLiteral("OvGraphicsSpectrumWidget/refPen%1").arg(number);
    const QPen stored = OvSettings::value(key, generated).value<QPen>();
    if (stored.color().value() >= LeastVisibleBrightness)
        return stored;
    // Stored, so that the next round finds the same pen.
    OvSettings::setValue(key, generated);
    return generated;
}

#include "moc_ovspectrumreferencetrace.cpp"

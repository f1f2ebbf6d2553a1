#pragma once

#include <QtMath>

namespace OvTest {

/// The field strength in V/m that makes an antenna of \a gainDb deliver \a dbm, from first principles.
inline double fieldStrength(double dbm, double megahertz, double gainDb = 0.0)
{
    const double wavelength = 299.792458 / megahertz;
    const double aperture = wavelength * wavelength / (4.0 * M_PI) * std::pow(10.0, gainDb / 10.0);
    return std::sqrt(std::pow(10.0, dbm / 10.0) / 1000.0 / aperture * 120.0 * M_PI);
}

/// Equal within the 0.2 % by which rounded physical constants may differ.
inline bool isClose(double actual, double expected)
{
    return std::abs(actual - expected) <= 0.002 * std::abs(expected);
}

} // namespace OvTest

#define OV_COMPARE_CLOSE(actual, expected) \
    QVERIFY2(OvTest::isClose(actual, expected), \
             qPrintable(QString::asprintf("%g, not %g", double(actual), double(expected))))

#pragma once

#include "core/values/ovfrequency.h"

#include <QDate>
#include <QStringList>

/// What an analyser tells about itself in its files.
struct OvDeviceDescription
{
    /// Takes in what the file \a fileId says, if it is one of those files.
    void evaluate(quint16 fileId, const QByteArray &data);
    /// Whether the two files that initialisation needs have been seen.
    bool isComplete() const { return hasInformation && hasCalibration; }

    QStringList information;
    quint16 features = 0;
    float signalFactor = 1.0f;
    OvFrequency calibratedMaximum;
    QDate calibrationDate;
    bool hasInformation = false;
    bool hasCalibration = false;
};

#pragma once

#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/replay/ovreplayrange_p.h"
#include "core/recording/zdr/ovzdrdocument.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <array>

class OvReplayProcessorPrivate
{
public:
    static constexpr int RatePeriodMsecs = 100;
    static constexpr int RateWindowSeconds = 10;
    static constexpr int NotLooping = -1;

    bool isInRange(int sweepCount) const
    {
        return position >= startIndex && (stopIndex <= 0 || position <= stopIndex) && position < sweepCount;
    }

    // The source: a document, or else a list
    std::unique_ptr<OvZdrDocument> document;
    QList<OvSweep> recordedSweeps;

    int startIndex = 0;
    int stopIndex = -1;
    int position = 0;
    bool loop = false;
    int loopCount = NotLooping;
    /// Counts starts and stops, so that one made by a receiver of our signals can be noticed.
    int transitions = 0;
    QList<OvSweep> playedSweeps;

    /// When the recorded sweep whose points are being fed began. Only its times and place are kept, so that the
    /// recording can hand the nodes of its points on to the next sweep it reads.
    QDateTime feedingStart;
    /// When the recorded sweep that the points of the running sweep came from ended, and where it was taken.
    QDateTime runningStop;
    OvGeoData runningGeoData;

    OvReplayRange initialRange; ///< With which the recording began.
    OvReplayRange range;
    OvFrequencyGrid grid; ///< Of the current group; empty before its first sweep.

    QTimer playbackTimer;
    QElapsedTimer tickClock;
    qint64 elapsedMsecs = 0;

    QTimer rateTimer;
    /// Sweeps played in each of the completed periods, oldest first, and in the running one.
    std::array<int, RateWindowSeconds * 1000 / RatePeriodMsecs> ratePeriods{};
    int runningPeriod = 0;
};

#pragma once

#include "core/sweep/limits/ovlimiticnirppopulation.h"

#include <QWidget>

#include <chrono>

class OvGraphicsScene;
class OvSweepProcessor;

/// Shows the sweeps of a processor in all types of plot side by side, and advances the scenes.
class PlotGrid : public QWidget
{
public:
    /// The day log looks back over \a logTime.
    PlotGrid(OvSweepProcessor *processor, std::chrono::seconds logTime);

    QList<OvGraphicsScene *> scenes() const;

    template<typename Scene>
    Scene *scene() const
    {
        return m_scenes.findChild<Scene *>();
    }

private:
    void createScenes(OvSweepProcessor *processor);
    void setUpSpectrum();
    void setUpLimitBars();
    void setUpChannels();

    const OvLimitIcnirpPopulation m_limit;
    QObject m_scenes; ///< Their parent.
};

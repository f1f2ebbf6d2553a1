#pragma once

#include "core/device/tables/ovdevicevariables.h"

#include <QByteArray>
#include <QHash>

/// The analyser behind an OvFtdiEmulator: variables, files and answers, without threads or timing.
class OvEmulatedAnalyser
{
public:
    /// What became of the command at the front of the input.
    struct Outcome
    {
        int consumed = 0; ///< 0 while the command is incomplete.
        QByteArray reply;
        int error = 0; ///< An OvFtdiChip::Error.
    };

    OvEmulatedAnalyser();

    /// Carries out the first command of \a data, which must not be empty. Bytes that can never
    /// form a command are consumed with an error, so that they do not block those behind them.
    Outcome processInput(const char *data, int size);

    bool isStreaming() const;
    int sweepIntervalMs() const;
    /// The measurement packets of one sweep.
    QByteArray sweep() const;

private:
    Outcome identify(const QByteArray &command) const;
    Outcome getVariable(const QByteArray &command) const;
    Outcome setVariable(const QByteArray &command);
    QByteArray readChunk(quint16 fileId, int wordOffset) const;
    void moveDependentFrequencies(vid_t vid, float delta);
    int sweepPointsForSettings() const;

    QHash<vid_t, float> m_variables;
    QHash<quint16, QByteArray> m_files;
    int m_sweepPoints;
};

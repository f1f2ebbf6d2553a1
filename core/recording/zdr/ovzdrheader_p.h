#pragma once

#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/values/calibration/ovcalibrationdata.h"

#include <QMap>
#include <QStringList>

class QDomNode;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace OvZdr {

inline constexpr QLatin1String RootTag("ZynDataRecording", 16);

/// The keys of OvZdrDocument::settings().
namespace Setting {
inline const QLatin1String Class("Class");
inline const QLatin1String Model("Model");
inline const QLatin1String Serial("Serial");
inline const QLatin1String Options("Options");
inline const QLatin1String CalibratedMaximum("CalibratedFrequencyMax");
inline const QLatin1String StartFrequency("StartFrequency");
inline const QLatin1String StopFrequency("StopFrequency");
} // namespace Setting

/// The kinds of OvZdrDocument::calibration().
namespace Curve {
inline const QLatin1String Antenna("antenna");
inline const QLatin1String Cable("cable");
inline const QLatin1String Preamplifier("preamp");
inline const QLatin1String Attenuator("attenuator");
} // namespace Curve

using CurveDatabases = QMap<QString, QList<OvCalibrationData>>;

/// How deep the settings blocks lie: they are children of the root.
constexpr int BlockDepth = 2;

/// Whether \a name is that of a settings block.
bool isBlock(QStringView name);

/// All that a recording holds besides its sweeps: the three kinds of settings block.
class Header
{
public:
    /// Takes the settings of \a processor and its device, which must exist.
    void capture(const OvSweepProcessor &processor);

    void writeOpeningBlocks(QXmlStreamWriter &writer) const;
    void writeClosingBlock(QXmlStreamWriter &writer) const;

    /// Reads the blocks among the children of \a root in their order, each as readBlock() reads it: the entries
    /// are the children of the block, and an entry replaces what one before it set.
    void read(const QDomNode &root, const CurveDatabases &databases);
    /// Reads the settings block at whose start \a reader stands.
    void readBlock(QXmlStreamReader &reader, const CurveDatabases &databases);

    QString started;
    QString stopped;
    QMap<QString, QString> metadata;

    QMap<QString, QString> deviceSettings;
    QStringList deviceInformation;
    QMap<QString, double> variables;

    QMap<QString, OvCalibrationData> curves;
    /// The labels that the databases lacked.
    QStringList unknownCurves;
    double manualOffset = 0.0;
    QString profile;
    OvSweepProcessor::PeakSuppressionMode suppressionMode = OvSweepProcessor::Suppress10MHzPeaks;

private:
    /// A child of a settings block, as either reader finds it.
    struct Entry;

    /// Takes \a entry, a child of the block named \a block.
    void takeEntry(QStringView block, const Entry &entry, const CurveDatabases &databases);
    void takeDocumentEntry(const Entry &entry);
    void takeDeviceEntry(const Entry &entry);
    void takeProcessorEntry(const Entry &entry, const CurveDatabases &databases);
    void lookUpCurve(const QString &kind, const QString &label, const CurveDatabases &databases);
    void setInformationLine(int index, const QString &text);
};

} // namespace OvZdr

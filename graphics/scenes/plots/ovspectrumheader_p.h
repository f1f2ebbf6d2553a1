#pragma once

#include <QCoreApplication>
#include <QStringList>

#include <array>

class OvSweepProcessor;

/// The table of measurement settings that a spectrum scene shows above its plot, as HTML.
class OvSpectrumHeader
{
    Q_DECLARE_TR_FUNCTIONS(OvGraphicsSpectrumScene)

public:
    static constexpr int ColumnCount = 4;

    /// Fills the cells; what \a processor, which may be null, cannot tell shows as "-".
    void read(OvSweepProcessor *processor);

    /// The columns 0 to \a lastColumn, above the warnings that apply to \a processor now.
    QString html(int lastColumn, const OvSweepProcessor *processor) const;
    /// Advice on the settings last read, if they need any.
    QString toolTip() const;

private:
    /// Row by row.
    enum Cell {
        Center,
        Rbw,
        Attenuator,
        Antenna,
        Span,
        Vbw,
        Preamplifier,
        Cable,
        SampleTime,
        Samples,
        Detector,
        ExternalAttenuator,
        Gps,
        Latitude,
        Longitude,
        ExternalPreamplifier,
        CellCount
    };

    void readFrequencies(const OvSweepProcessor &processor);
    void readAcquisition(const OvSweepProcessor &processor);
    void readGps(const OvSweepProcessor *processor);
    void readCalibration(const OvSweepProcessor *processor);
    static QString sensorName(const OvSweepProcessor &processor);

    /// \a style continues the style attribute of the value.
    void setCell(Cell cell, const QString &value, const QString &style = QString());

    std::array<QString, CellCount> m_cells;
    bool m_uncalibrated = false;
};

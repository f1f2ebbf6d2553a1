/*
 * Collects the settings of a measurement from a sweep processor and lays them out as an HTML table
 * with four settings in a row. read() first resets the cells to "-" and then overwrites what the
 * device, cache, GPS logger and calibration data can tell; html() later joins the stored cells. A
 * later write to a cell replaces an earlier one, so the order of the steps in read() matters.
 * Warnings are not stored but worked out from the processor each time html() runs.
 */
#include "graphics/scenes/plots/ovspectrumheader_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/sweep/processor/ovsweepprocessor.h"

#include <algorithm>

namespace {

/// In the order of OvSpectrumHeader::Cell.
constexpr const char *Captions[] = {
    "Center",     "RBW",      "Attenuator",   "Antenna",         //
    "Span",       "VBW",      "Preamplifier", "Cable",           //
    "Sampletime", "Samples",  "Detector",     "ext. Attenuator", //
    "GPS",        "Latitude", "Longitude",    "ext. Preamp",
};

/// In the order of OvSensor.
constexpr const char *SensorNames[] = {
    QT_TRANSLATE_NOOP("OvGraphicsSpectrumScene", "Magnetic XY"),
    QT_TRANSLATE_NOOP("OvGraphicsSpectrumScene", "Magnetic YZ"),
    QT_TRANSLATE_NOOP("OvGraphicsSpectrumScene", "Magnetic ZX"),
    QT_TRANSLATE_NOOP("OvGraphicsSpectrumScene", "Static XY"),
    QT_TRANSLATE_NOOP("OvGraphicsSpectrumScene", "Static YZ"),
    QT_TRANSLATE_NOOP("OvGraphicsSpectrumScene", "Static ZX"),
    QT_TRANSLATE_NOOP("OvGraphicsSpectrumScene", "Electric"),
    QT_TRANSLATE_NOOP("OvGraphicsSpectrumScene", "Analog Input"),
};

/// The linear units of the fields that an antenna measures.
constexpr int AntennaUnits[] = {EMU_AM, EMU_VM, EMU_WM2, EMU_WCM2, EMU_OERSTED};

constexpr float ShortestCalibratedSampleTime = 200.0f;
constexpr int MinimumSweepPoints = 51;
constexpr int MaximumSweepPoints = 1280;
constexpr int SatellitesForFix = 4;
constexpr int CalibrationValidityDays = 750;

QString unknown()
{
    return QStringLiteral("-");
}

QString bandwidthLabel(const QList<rbwsetup> &bandwidths, int index)
{
    return index >= 0 && index < bandwidths.size() ? QString::fromUtf8(bandwidths.at(index).label) : unknown();
}

// Uses device and cache without a null test, so call it only once read() has found a device and
// ensureCached() has succeeded.
bool isPowerMeter(const OvSweepProcessor &processor)
{
    return !processor.device()->isDeviceType(VorantixZL)
           && processor.cache()->value(OvVar::ReceiverConfiguration) > OvReceiver::Spectrum;
}

bool unitSuitsAntenna(const OvSweepProcessor *processor)
{
    const emu_entry *unit = processor ? processor->displayUnit() : nullptr;
    if (!unit)
        return false;
    // A unit with a base is judged by that base; one whose base is EMU_INVALID is judged by its
    // own id.
    const int linearUnit = unit->base == EMU_INVALID ? unit->id : unit->base;
    return std::find(std::cbegin(AntennaUnits), std::cend(AntennaUnits), linearUnit) != std::cend(AntennaUnits);
}

QStringList warningsFor(const OvSweepProcessor *processor)
{
    QStringList warnings;
    if (!processor)
        return warnings;

    const QDate calibrated = processor->device() ? processor->device()->lastCalibrationDate() : QDate();
    // Without a device or a valid date there is no warning. The limit itself still passes: 750
    // days give none, 751 do.
    if (calibrated.isValid() && calibrated.daysTo(QDate::currentDate()) > CalibrationValidityDays)
        warnings.append(QStringLiteral("DEVICE CALIBRATION OUTDATED"));
    if (!processor->antenna().label().isEmpty() && !unitSuitsAntenna(processor))
        warnings.append(QStringLiteral("WRONG UNIT FOR ANTENNA"));
    return warnings;
}

QString degrees(float nmea)
{
    return QStringLiteral("%L1 &deg;").arg(OvGeoData::convertNmeaLatLonToDecimal(nmea));
}

} // namespace

void OvSpectrumHeader::read(OvSweepProcessor *processor)
{
    // Start from "-" everywhere, since the steps below skip what they cannot read and would leave
    // values of an earlier read standing.
    for (int cell = 0; cell < CellCount; ++cell)
        setCell(Cell(cell), unknown());

    const OvVorantixDevice *device = processor ? processor->device() : nullptr;
    if (device && processor->ensureCached()) {
        // Has to run before the power meter test, because for some devices it writes the Detector
        // cell too and would replace "Powermeter".
        readAcquisition(*processor);
        if (isPowerMeter(*processor))
            setCell(Detector, tr("Powermeter"));
        else
            readFrequencies(*processor);
    }
    // This device shows no VBW. Two empty cells stand in for the caption and the value, so the
    // columns after it stay aligned.
    if (device && device->isDeviceType(VorantixZL))
        m_cells[Vbw] = QStringLiteral("<td></td><td></td>");

    readGps(processor);
    readCalibration(processor);
}

void OvSpectrumHeader::readFrequencies(const OvSweepProcessor &processor)
{
    const OvVorantixDevice *device = processor.device();
    const OvVorantixVariablesCache *variables = processor.cache();

    // In time domain mode the cached span is ignored. Otherwise a start of 100 MHz with a span of
    // 20 MHz gives a centre of 110 MHz.
    const OvFrequency span = processor.isTimeDomainMode() ? OvFrequency() : variables->frequency(OvVar::SpanFrequency);
    setCell(Center, (variables->frequency(OvVar::StartFrequency) + span / 2.0).toDisplayString());
    setCell(Span, span.toDisplayString());

    if (device->isDeviceType(VorantixK5)) {
        // This device keeps its bandwidth in steps, converted to a frequency here, and the one
        // value fills both the RBW and the VBW cell.
        const QString bandwidth = device->deviceToHz(variables->value(OvVar::RBWFrequencySteps)).toDisplayString();
        setCell(Rbw, bandwidth);
        setCell(Vbw, bandwidth);
    } else {
        setCell(Rbw, bandwidthLabel(device->resolutionBandwidths(),
                                    processor.cache()->intValue(OvVar::ResolutionBandwidth)));
        if (!device->isDeviceType(VorantixZL))
            setCell(Vbw, bandwidthLabel(device->videoBandwidths(), processor.cache()->intValue(OvVar::VideoBandwidth)));
    }
}

void OvSpectrumHeader::readAcquisition(const OvSweepProcessor &processor)
{
    const int samples = processor.trace(OvSweepProcessor::HeadTrace).size();
    setCell(Samples, QStringLiteral("%L1").arg(samples));
    if (processor.device()->isDeviceType(VorantixZUK4)) {
        // The point count is shown within its limits: 20 cached points read as 51, and 2000 as
        // 1280.
        const int points =
            qBound(MinimumSweepPoints, processor.cache()->intValue(OvVar::SweepFrequencyPoints), MaximumSweepPoints);
        setCell(Samples, QStringLiteral("%L1 (%L2)").arg(samples).arg(points));
        setCell(Detector,
                processor.cache()->intValue(OvVar::DetectorMode) == OvDetector::Rms ? tr("RMS") : tr("MinMax"));
        setCell(Preamplifier, processor.cache()->intValue(OvVar::Preamplifier) > 0 ? tr("Enabled") : tr("Disabled"));
    } else if (processor.device()->isDeviceType(VorantixZL)) {
        setCell(Detector, sensorName(processor));
    }

    const float sampleTime = processor.cache()->value(OvVar::SweepTime);
    // Exactly 200 ms still counts as calibrated. The flag outlives this call because toolTip()
    // bases its advice on it.
    m_uncalibrated = sampleTime < ShortestCalibratedSampleTime;
    const QString pattern =
        m_uncalibrated ? QStringLiteral("%L1 ms <span style=\"color: red;\">(Uncal)</span>") : QStringLiteral("%L1 ms");
    setCell(SampleTime, pattern.arg(double(sampleTime)));

    const int attenuation = processor.cache()->intValue(OvVar::AttenuationFactor);
    setCell(Attenuator, attenuation == OvAttenuator::Automatic ? QStringLiteral("auto")
                                                               : QStringLiteral("%L1 dB").arg(attenuation));
}

QString OvSpectrumHeader::sensorName(const OvSweepProcessor &processor)
{
    const int sensor = processor.cache()->intValue(OvVar::Sensor);
    if (sensor < 0 || sensor >= int(std::size(SensorNames)))
        return unknown();

    // The names of the magnetic sensors end in the letters of their two axes.
    QString name = tr(SensorNames[sensor]);
    // The cut is made in the translated name, so a translation must also end in the two axis
    // letters. "Magnetic XY" becomes "Magnetic 3D" for three axes and "Magnetic X" for one; with
    // other dimensions the name stays whole.
    if (sensor < OvSensor::Electric) {
        const float dimension = processor.cache()->value(OvVar::Dimension);
        if (dimension == OvDimension::ThreeAxes) {
            name.chop(2);
            name += QLatin1String("3D");
        } else if (dimension == OvDimension::OneAxis) {
            name.chop(1);
        }
    }
    return name;
}

void OvSpectrumHeader::readGps(const OvSweepProcessor *processor)
{
    const auto showStatus = [this](const QString &status, const char *color) {
        setCell(Gps, status, QStringLiteral("; color: %1;").arg(QLatin1String(color)));
    };

    const OvGpsLoggerDevice *logger = processor && processor->device() ? processor->device()->gpsDevice() : nullptr;
    if (!logger) {
        showStatus(tr("NOT CONNECTED"), "red");
        return;
    }

    const OvGeoData record = logger->lastRecord();
    // A latitude of exactly zero counts as no data. After this return and the one above, Latitude
    // and Longitude keep the "-" from read().
    if (!record.testFlag(OvGeoData::FlagReceived, OvGeoData::SourceGps) || record.latitude == 0.0f) {
        showStatus(tr("NO DATA"), "yellow");
        return;
    }

    // Three satellites or fewer turn the status yellow, but the last position is shown all the
    // same.
    if (record.satellites < SatellitesForFix)
        showStatus(tr("OUTDATED DATA"), "yellow");
    else
        showStatus(tr("ACTIVE"), "green");
    setCell(Latitude, degrees(record.latitude));
    setCell(Longitude, degrees(record.longitude));
}

void OvSpectrumHeader::readCalibration(const OvSweepProcessor *processor)
{
    // The antenna also turns red without a processor or a display unit, since unitSuitsAntenna()
    // is false then.
    const QString antennaStyle = unitSuitsAntenna(processor) ? QString() : QStringLiteral("; color: red;");
    setCell(Antenna, processor ? processor->antenna().label().toHtmlEscaped() : unknown(), antennaStyle);
    if (processor) {
        // Labels become part of HTML, so they are escaped here; setCell() inserts its value as it
        // is.
        setCell(Cable, processor->cable().label().toHtmlEscaped());
        setCell(ExternalAttenuator, processor->attenuator().label().toHtmlEscaped());
        setCell(ExternalPreamplifier, processor->preamlifier().label().toHtmlEscaped());
    }
}

void OvSpectrumHeader::setCell(Cell cell, const QString &value, const QString &style)
{
    // One arg() call with three values replaces the markers in a single pass, so a "%1" inside a
    // label is not taken for a marker. The style follows the padding without a separator, so it
    // must begin with a semicolon.
    m_cells[cell] = QStringLiteral("<td>%1</td><td style='padding-right: 15px%2'>: %3</td>")
                        .arg(QLatin1String(Captions[cell]), style, value);
}

QString OvSpectrumHeader::html(int lastColumn, const OvSweepProcessor *processor) const
{
    QString html = QStringLiteral("<table style='background: rgba(0, 0, 0, 120)'>");
    // Cells are stored row by row, so Detector, number 10, is row start 8 plus column 2. A
    // lastColumn of 1 keeps the first two settings of each row.
    for (int rowStart = 0; rowStart < CellCount; rowStart += ColumnCount) {
        html += QLatin1String("<tr>");
        for (int column = 0; column < ColumnCount && column <= lastColumn; ++column)
            html += m_cells[rowStart + column];
        html += QLatin1String("</tr>");
    }

    const QStringList warnings = warningsFor(processor);
    // The test for empty also guards the division below: one warning spans 8 table columns, two
    // span 4 each.
    if (!warnings.isEmpty()) {
        // Each column of settings is a caption and a value.
        const QString span = QString::number(2 * ColumnCount / warnings.size());
        html += QLatin1String("<tr>");
        for (const QString &warning : warnings)
            html += QStringLiteral("<td colspan='%1' align='center' style='color: red;'>%2</td>").arg(span, warning);
        html += QLatin1String("</tr>");
    }
    return html + QLatin1String("</table>");
}

QString OvSpectrumHeader::toolTip() const
{
    return m_uncalibrated ? tr("Increase sampletime to 200ms or higher to remove Uncal warning") : QString();
}

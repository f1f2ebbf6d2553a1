#pragma once

#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSharedDataPointer>

class OvCalibrationDataPrivate;
class OvSweep;
class QIODevice;

/// A named curve of gain in dB over frequency, for one object in the signal path. Implicitly shared.
class OVCORE_EXPORT OvCalibrationData
{
public:
    enum CalibrationType : int {
        Preamplifier = 0,
        Antenna = 1,
        Cable = 2,
        Attenuator = 3,
        Probe = 4,
        NoType = 5,
        AllTypes = 6, ///< in lookups only; no curve has it
    };

    /// The failures of exportAsCsv().
    enum CsvError : int { CsvWriteFailed = -1, CsvEmptyCurve = -2 };

    OvCalibrationData();
    OvCalibrationData(const OvCalibrationData &other);
    OvCalibrationData &operator=(const OvCalibrationData &other);
    virtual ~OvCalibrationData();

    /// Curves are known by their label; nothing else is compared.
    bool operator==(const OvCalibrationData &other) const;

    QString label() const;
    void setLabel(const QString &label);
    CalibrationType type() const;
    void setType(CalibrationType type);

    QMap<OvFrequency, double> level() const;
    void setLevel(const QMap<OvFrequency, double> &level);
    /// Inserts a point, or replaces the gain at that frequency.
    void addLevel(const OvFrequency &frequency, double gain);
    /// Removes a point and returns its gain; 0.0 when there is none.
    double removeLevel(const OvFrequency &frequency);
    bool isEmpty() const;

    /// The lowest frequency; the largest possible one for an empty curve.
    OvFrequency begin() const;
    /// The highest frequency; 0 Hz for an empty curve.
    OvFrequency end() const;

    /// The gain at \a frequency, interpolated linearly or taken from the nearer point; 0.0 outside the curve.
    double valueAt(const OvFrequency &frequency, bool interpolate = true) const;

    /// The curve as a sweep for plotting: its points and, when \a count is more, about that many between them.
    OvSweep createTrace(int count) const;

    /// This curve with the gains of \a other added at its own frequencies.
    OvCalibrationData add(const OvCalibrationData &other) const;

    /// Writes the curve as one XML "object" element; false when the write fails.
    bool serialize(QIODevice *device) const;
    /// Writes an XML calibration file. On failure the old file stays as it was.
    static bool saveAll(const QString &fileName, const QList<OvCalibrationData> &curves);
    /// Writes \a curves over the XML calibration file \a fileName and changes no character of it that they do not.
    ///
    /// Curves take the objects of their labels, each label as readAll() reads it, where \a previousLabels gives the
    /// label that a renamed curve, known by its new label, has in the file: such an object keeps its place and all but
    /// its label. Among the objects of one label, a curve that reads as one of them already keeps that one, wherever
    /// it stands among them, and the other curves take the other objects in order. In an object, a level that
    /// readAll() with \a type reads keeps its text while the curve has its point and gain, a new gain replaces only
    /// the number, and new points are put in by frequency; all the rest stays as it stood. Objects of curves that are
    /// not in the list leave with their lines, all but the objects inside them that keep their curves, and new curves
    /// follow the last object. Without such a file this is saveAll(), and for a file that is one object as soon as
    /// that would have to go or another curve join it, unless that object holds others that keep their curves.
    ///
    /// The new text is read as readAll() reads it before it replaces the file, and must give back every curve with
    /// its label and points: a gain as given or as three decimals write it, a new point's frequency in whole hertz,
    /// and the curves of one label in their order. False, with the file as it was and the reason in \a errorMessage
    /// if given, where it would not, and where the file cannot be read, decoded, parsed or written.
    static bool rewriteAll(const QString &fileName, const QList<OvCalibrationData> &curves, CalibrationType type,
                           const QHash<QString, QString> &previousLabels = {}, QString *errorMessage = nullptr);
    /// Appends the curves of an XML calibration file to \a curves and gives them \a type. False, with
    /// \a curves unchanged, when the file cannot be read or is not well-formed.
    static bool readAll(const QString &fileName, QList<OvCalibrationData> &curves, CalibrationType type);

    /// Writes the curve as commented CSV text with the locale's decimal mark; NoUnit picks the unit from the
    /// lowest frequency. Returns the number of points or a CsvError. A closed device is opened and closed again.
    int exportAsCsv(QIODevice *device, OvFrequency::Unit unit = OvFrequency::NoUnit) const;
    /// Reads CSV text, skipping what it cannot use. The text's header overrides \a label and \a type, and
    /// gives the unit when \a unit is NoUnit.
    static OvCalibrationData fromCsv(QIODevice *device, OvFrequency::Unit unit = OvFrequency::NoUnit,
                                     const QString &label = QString(), CalibrationType type = NoType,
                                     char separator = ';');

private:
    QSharedDataPointer<OvCalibrationDataPrivate> d;
};

Q_DECLARE_METATYPE(OvCalibrationData)
Q_DECLARE_METATYPE(OvCalibrationData::CalibrationType)

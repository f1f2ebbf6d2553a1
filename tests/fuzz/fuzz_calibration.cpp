// Reads a calibration file for each kind of curve, writes the curves back over it, and reads them again.

#include "core/values/calibration/ovcalibrationdata.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

using OvFuzz::require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    const QByteArray bytes = OvFuzz::bytesOf(data, size);
    for (const auto type : {OvCalibrationData::Preamplifier, OvCalibrationData::Antenna, OvCalibrationData::Cable,
                            OvCalibrationData::Attenuator, OvCalibrationData::Probe}) {
        const QString path = OvFuzz::writeFile(QStringLiteral("calibration.xml"), bytes);
        QList<OvCalibrationData> curves;
        if (!OvCalibrationData::readAll(path, curves, type))
            continue;
        // A file whose text the rewrite cannot reproduce, such as one in an unknown encoding, is refused whole.
        if (!OvCalibrationData::rewriteAll(path, curves, type)) {
            require(OvFuzz::readFile(path) == bytes, "a refused rewrite leaves the file as it was");
            continue;
        }
        const QByteArray rewritten = OvFuzz::readFile(path);
        QList<OvCalibrationData> again;
        require(OvCalibrationData::readAll(path, again, type), "a rewritten file reads again");
        require(again == curves, "a rewrite keeps every curve");
        require(OvCalibrationData::rewriteAll(path, again, type), "a rewritten file rewrites");
        require(OvFuzz::readFile(path) == rewritten, "rewriting the same curves changes nothing");
    }
    return 0;
}

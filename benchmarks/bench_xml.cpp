// What the bounds in front of every DOM reader cost on the largest files that the libraries write, a million
// channels and a thousand calibration curves, against the plain DOM parse that follows them.

#include "benchmarks/support/ratios.h"
#include "core/values/calibration/ovcalibrationdata.h"
#include "core/values/ovxml.h"
#include "data/channels/ovchannelinfo.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int Channels = int(OvChannelInfo::MaximumGeneratedChannels);
constexpr int Curves = 1000;
constexpr int PointsPerCurve = 1000;

/// A range of a million channels, each a range of its own, as a host writes it.
const QByteArray &channelFile()
{
    static const QByteArray file = [] {
        OvChannelInfo range;
        range.setChannelDefinitions({{{"start", "100 MHz"}, {"width", "200 kHz"}, {"count", Channels}, {"step", 1}}});
        range.processChannelDefinitions(false, true);
        QDomDocument document;
        document.appendChild(range.toDomNode(&document));
        return document.toByteArray();
    }();
    return file;
}

/// A thousand curves of a thousand points each, as saveAll() writes them.
const QByteArray &calibrationFile()
{
    static const QByteArray file = [] {
        QList<OvCalibrationData> curves;
        for (int i = 0; i < Curves; ++i) {
            OvCalibrationData curve;
            curve.setLabel(QStringLiteral("antenna %1").arg(i));
            for (int point = 0; point < PointsPerCurve; ++point)
                curve.addLevel(OvFrequency(qint64(9000) + qint64(point) * 6'000'000, OvFrequency::Hz),
                               -20.0 + point % 40 * 0.125);
            curves.append(curve);
        }
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("curves.xml"));
        QFile file(path);
        if (!OvCalibrationData::saveAll(path, curves) || !file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }();
    return file;
}

void check(benchmark::State &state, const QByteArray &file)
{
    for (auto _ : state) {
        if (Ov::findXmlExcess(file))
            state.SkipWithError("the file was refused");
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}

void parse(benchmark::State &state, const QByteArray &file)
{
    for (auto _ : state) {
        QDomDocument document;
        if (!document.setContent(file, false))
            state.SkipWithError("the file does not parse");
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}

void checkChannels(benchmark::State &state)
{
    check(state, channelFile());
}

void parseChannels(benchmark::State &state)
{
    parse(state, channelFile());
}

void checkCalibration(benchmark::State &state)
{
    check(state, calibrationFile());
}

void parseCalibration(benchmark::State &state)
{
    parse(state, calibrationFile());
}

} // namespace

BENCHMARK(checkChannels)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(parseChannels)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(checkCalibration)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(parseCalibration)->Iterations(3)->Unit(benchmark::kMillisecond);

OV_BENCHMARK_MAIN(OvBench::costAtMost("checking a million channels / parsing them", "checkChannels", "parseChannels",
                                      1.0),
                  OvBench::costAtMost("checking a thousand curves / parsing them", "checkCalibration",
                                      "parseCalibration", 1.0))

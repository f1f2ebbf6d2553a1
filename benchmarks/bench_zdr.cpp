#include "benchmarks/support/ratios.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "tests/support/ovtestrecording.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr int SweepCount = 200;
constexpr int PointCount = 1001;

const QList<OvSweep> &noisySweeps()
{
    static const QList<OvSweep> sweeps = [] {
        QRandomGenerator random(1);
        QList<OvSweep> list;
        for (int i = 0; i < SweepCount; ++i) {
            list.append(OvTest::recordedSweep(i, PointCount));
            for (OvMeasurementValue &point : list.last())
                point.value = -90.0 + random.bounded(30.0);
        }
        return list;
    }();
    return sweeps;
}

void zdrWrite(benchmark::State &state)
{
    const QList<OvSweep> &sweeps = noisySweeps();
    for (auto _ : state) {
        QBuffer output;
        OvZdrDocument document;
        document.setOutputDevice(&output);
        document.startWriter();
        for (const OvSweep &sweep : sweeps)
            document.writeSweep(sweep);
    }
}

void bareWrite(benchmark::State &state)
{
    const QList<OvSweep> &sweeps = noisySweeps();
    for (auto _ : state) {
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        QXmlStreamWriter writer(&output);
        for (const OvSweep &sweep : sweeps) {
            QString text;
            for (const OvMeasurementValue &point : sweep)
                text.append(QString::number(point.value, 'g', 6)).append(QLatin1String("; "));
            writer.writeTextElement(QStringLiteral("Values"), text);
        }
    }
}

// Includes the first pass, which counts the sweeps.
void streamRead(benchmark::State &state)
{
    QByteArray text = OvTest::zdrRecording(noisySweeps());
    for (auto _ : state) {
        QBuffer input(&text);
        OvZdrDocument document(&input);
        for (int i = 0; i < document.sweepCount(); ++i)
            benchmark::DoNotOptimize(document.sweepAt(i));
    }
}

void bareRead(benchmark::State &state)
{
    QByteArray text = OvTest::zdrRecording(noisySweeps());
    for (auto _ : state) {
        QBuffer input(&text);
        input.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&input);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::Characters)
                continue;
            const QStringRef list = reader.text();
            for (int from = 0, to = 0; (to = list.indexOf(QLatin1Char(';'), from)) >= 0; from = to + 2)
                benchmark::DoNotOptimize(list.mid(from, to - from).toDouble());
        }
    }
}

} // namespace

BENCHMARK(zdrWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(bareWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(streamRead)->Unit(benchmark::kMillisecond);
BENCHMARK(bareRead)->Unit(benchmark::kMillisecond);

OV_BENCHMARK_MAIN(OvBench::costAtMost("writing zdr / bare XML writer", "zdrWrite", "bareWrite", 1.5),
                  OvBench::costAtMost("stream-reading zdr / bare XML reader", "streamRead", "bareRead", 1.5))

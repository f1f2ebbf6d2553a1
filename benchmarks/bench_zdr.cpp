/*
 * Times OvZdrDocument writing and reading recordings, and the XML reader working through
 * OvZdr::InputFence, each against a plain Qt loop given the same data. The data starts in
 * makeNoisySweeps(), is turned into recording text where a reader needs it, and stays in memory,
 * so no disk is involved. It is prepared before the timed loops, and the two large sets are kept
 * in function statics that several benchmarks share. The list at the end pairs each benchmark with
 * its baseline by name and gives the ratio allowed.
 */
#include "benchmarks/support/ratios.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/recording/zdr/ovzdrinputfence_p.h"
#include "tests/support/ovtestrecording.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <string>

namespace {

// Together 200,200 points, a total that noisyRecording() keeps while it changes the length of the
// sweeps.
constexpr int SweepCount = 200;
constexpr int PointCount = 1001;
/// A day's recording: ten hours of sweeps, one a second, of a few hundred points, made of a few noisy ones.
constexpr int DaySweeps = 10 * 3600;
constexpr int DayPoints = 200;
constexpr int DayPatterns = 8;
// The fenced pass may take a tenth longer than the bare one.
constexpr double FenceBound = 1.1;

// The fixed seed yields the same levels on every run, so that runs compare. They lie from -90 up
// to, but not including, -60, and the loop writes them into the sweep already in the list, not
// into a copy.
QList<OvSweep> makeNoisySweeps(int sweepCount, int pointCount)
{
    QRandomGenerator random(1);
    QList<OvSweep> list;
    for (int i = 0; i < sweepCount; ++i) {
        list.append(OvTest::recordedSweep(i, pointCount));
        for (OvMeasurementValue &point : list.last())
            point.value = -90.0 + random.bounded(30.0);
    }
    return list;
}

const QList<OvSweep> &noisySweeps()
{
    static const QList<OvSweep> sweeps = makeNoisySweeps(SweepCount, PointCount);
    return sweeps;
}

/// The same number of points in sweeps of range(0) points.
QByteArray noisyRecording(const benchmark::State &state)
{
    // 1,001 points give 200 sweeps and 200 points give 1,001, both without remainder. Another
    // argument should divide 200,200 as well, or the division drops points and the sizes no longer
    // match.
    const int points = int(state.range(0));
    return OvTest::zdrRecording(makeNoisySweeps(SweepCount * PointCount / points, points));
}

// The document is declared after its buffer and so is destroyed before it, within the timed
// iteration.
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

// Formats the levels to six significant digits and writes one text element per sweep. Frequencies
// and other details of a sweep are left out, so this is the cost of the number text and the XML
// writer alone.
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
    // A local copy, because QBuffer takes a pointer to a byte array that it may modify.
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
            // Each number ends in a semicolon and a space, hence the step of two. In "-73.5;
            // -80.25; " the first semicolon is at 5, so the next number starts at 7; its semicolon
            // is at 13, and the search from 15 finds none and ends the loop. Text without a
            // semicolon is passed over.
            for (int from = 0, to = 0; (to = list.indexOf(QLatin1Char(';'), from)) >= 0; from = to + 2)
                benchmark::DoNotOptimize(list.mid(from, to - from).toDouble());
        }
    }
}

// Without the first pass, which only counts the sweeps.
void streamReadSweeps(benchmark::State &state)
{
    QByteArray text = noisyRecording(state);
    for (auto _ : state) {
        // The document is built while the clock stands, which keeps the counting pass out of the
        // result; the clock must run again before the first sweepAt().
        state.PauseTiming();
        QBuffer input(&text);
        OvZdrDocument document(&input);
        state.ResumeTiming();
        for (int i = 0; i < document.sweepCount(); ++i)
            benchmark::DoNotOptimize(document.sweepAt(i));
    }
}

/// One pass of the XML reader that parses every number of the levels and frequencies, and nothing else.
void fromCharsRead(benchmark::State &state)
{
    QByteArray text = noisyRecording(state);
    // Kept outside the loops so that its memory is reused from list to list instead of being
    // allocated for each.
    std::string bytes;
    for (auto _ : state) {
        QBuffer input(&text);
        input.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&input);
        bool inList = false;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                // Set by the start of an element and cleared by any token other than a start or
                // text, so text after an end tag, such as the space between elements, is not
                // parsed.
                inList = reader.name() == QLatin1String("Values") || reader.name() == QLatin1String("Frequencies");
                break;
            case QXmlStreamReader::Characters:
                if (inList) {
                    const QStringRef list = reader.text();
                    bytes.resize(std::size_t(list.size()));
                    // from_chars() reads char, while the reader delivers UTF-16. Cutting each unit
                    // down to a char keeps digits, signs and separators, which are ASCII.
                    for (int i = 0; i < list.size(); ++i)
                        bytes[std::size_t(i)] = char(list.at(i).unicode());
                    const char *from = bytes.data();
                    const char *const end = bytes.data() + bytes.size();
                    while (from < end) {
                        double value = 0.0;
                        // from_chars() stops at the semicolon and does not skip leading spaces, so
                        // the step of two must land exactly on the next number. Where nothing can
                        // be parsed it returns its start, and the step still moves on, so the loop
                        // ends.
                        from = std::from_chars(from, end, value).ptr + 2;
                        benchmark::DoNotOptimize(value);
                    }
                }
                break;
            default:
                inList = false;
                break;
            }
        }
    }
}

// Builds the long text by repeating pieces of a short one, which spares making 36,000 sweeps. Nine
// sweeps are recorded: the text up to the second is kept as the head, the other eight become
// patterns, and what follows the last closing tag is the tail.
const QByteArray &dayRecording()
{
    static const QByteArray recording = [] {
        const QByteArray text = OvTest::zdrRecording(makeNoisySweeps(DayPatterns + 1, DayPoints));
        // The first sweep carries the lists; the others repeat.
        const QByteArray sweepTag = "<Sweep>";
        const int second = text.indexOf(sweepTag, text.indexOf(sweepTag) + 1);
        const int end = text.lastIndexOf("</Sweep>") + int(qstrlen("</Sweep>"));
        QList<QByteArray> patterns;
        // A pattern runs from one opening tag to the next, with whatever stands between the
        // sweeps; the last stops at the end of its closing tag. Searching from at + 1 keeps the
        // loop from finding the same tag again.
        for (int at = second; at < end;) {
            const int next = text.indexOf(sweepTag, at + 1);
            const int stop = next < 0 || next > end ? end : next;
            patterns.append(text.mid(at, stop - at));
            at = stop;
        }
        QByteArray day = text.left(second);
        // Starts at 1 because the head already holds the first sweep, which makes 36,000 in all.
        for (int i = 1; i < DaySweeps; ++i)
            day += patterns.at(i % patterns.size());
        return day + text.mid(end);
    }();
    return recording;
}

/// Reads every token of \a input with the XML reader.
void readTokens(QIODevice *input)
{
    QXmlStreamReader reader(input);
    while (!reader.atEnd())
        benchmark::DoNotOptimize(reader.readNext());
}

/// One pass of the XML reader over a day's recording, through the fence that bounds what the readers of recordings
/// take, as they read.
void fencedDayPass(benchmark::State &state)
{
    QByteArray text = dayRecording();
    for (auto _ : state) {
        QBuffer source(&text);
        source.open(QIODevice::ReadOnly);
        OvZdr::InputFence fence(&source);
        readTokens(&fence);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// The same text and token loop as fencedDayPass() without the fence, so the two differ by the
// fence alone.
void bareDayPass(benchmark::State &state)
{
    QByteArray text = dayRecording();
    for (auto _ : state) {
        QBuffer source(&text);
        source.open(QIODevice::ReadOnly);
        readTokens(&source);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(zdrWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(bareWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(streamRead)->Unit(benchmark::kMillisecond);
BENCHMARK(bareRead)->Unit(benchmark::kMillisecond);
// The argument becomes part of the benchmark's name, as in "streamReadSweeps/1001". The names in
// the list below must change along with it.
BENCHMARK(streamReadSweeps)->Arg(PointCount)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(fromCharsRead)->Arg(PointCount)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(fencedDayPass)->Unit(benchmark::kMillisecond);
BENCHMARK(bareDayPass)->Unit(benchmark::kMillisecond);

OV_BENCHMARK_MAIN(OvBench::costAtMost("writing zdr / bare XML writer", "zdrWrite", "bareWrite", 1.5),
                  OvBench::costAtMost("stream-reading zdr / bare XML reader", "streamRead", "bareRead", 1.5),
                  OvBench::costAtMost("stream-reading zdr / XML pass with from_chars, 1,001 points",
                                      "streamReadSweeps/1001", "fromCharsRead/1001", 1.3),
                  OvBench::costAtMost("stream-reading zdr / XML pass with from_chars, 200 points",
                                      "streamReadSweeps/200", "fromCharsRead/200", 1.3),
                  OvBench::costAtMost("XML pass over ten hours of recording through the fence / bare", "fencedDayPass",
                                      "bareDayPass", FenceBound))

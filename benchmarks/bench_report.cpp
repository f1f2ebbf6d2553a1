// A whole report with the sample template over ten hours of recording, one sweep a second, the
// histogram page alone, and reading the recording as a host does, each against the least that its work needs.

#include "benchmarks/support/ratios.h"
#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/scenes/plots/ovgraphicshistogramscene.h"
#include "graphics/widgets/images/ovgraphicshistogramwidget.h"
#include "report/document/ovzrtdocument.h"
#include "tests/support/ovtestenvironment.h"
#include "tests/support/ovtestrig.h"

#include <QBuffer>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Hours = 10;
constexpr int Sweeps = Hours * 3600;
constexpr int Points = 200;
constexpr int Patterns = 8;
constexpr double StartMHz = 900.0;
constexpr double StepMHz = 0.5;
constexpr double NoiseLevel = -95.0;
constexpr double NoiseSpread = 3.0;
constexpr double CarrierMHz = 937.0;
constexpr double CarrierLevel = -30.0;
constexpr double CarrierReachMHz = 12.0;
constexpr double ReportBound = 8.0;
constexpr double HostReadingBound = 1.6;
constexpr double HistogramBound = 1.5;
constexpr double MemoryBoundMB = 250.0;

// What the histogram page of the sample template shows, and the size of its scene while the
// recording plays; the counters keep that size until the picture is drawn.
constexpr double HistogramReference = -110.0;
constexpr double HistogramDynamic = 130.0;
constexpr int HistogramRaise = 500;
constexpr int HistogramDrain = 80;
constexpr int HistogramBufferSize = 5000;
constexpr int WeakHitsPerHit = 5;
const QSize HistogramScene(1000, 1000);

const char SampleFolder[] = OV_SOURCE_DIR "/examples/report/sample/";

/// The levels in dBm of sweep \a pattern, as the demo's simulated analyser gives them: noise and one
/// carrier, whose level falls off linearly to the noise within its reach.
std::vector<double> patternLevels(int pattern)
{
    QRandomGenerator random(quint32(pattern) + 1);
    std::vector<double> levels(Points);
    for (int i = 0; i < Points; ++i) {
        const double noise = NoiseLevel + (2.0 * random.generateDouble() - 1.0) * NoiseSpread;
        const double distance = std::abs(StartMHz + i * StepMHz - CarrierMHz);
        const double level = distance < CarrierReachMHz
                                 ? noise + (CarrierLevel - NoiseLevel) * (1.0 - distance / CarrierReachMHz)
                                 : noise;
        levels[size_t(i)] = std::round(level * 100.0) / 100.0;
    }
    return levels;
}

QByteArray joined(const std::vector<double> &numbers)
{
    QByteArray text;
    for (const double number : numbers)
        text += QByteArray::number(number, 'g', 10) + "; ";
    return text;
}

/// The sample recording's settings, set to the demo's range, followed by ten hours of sweeps,
/// written to a file once.
QString recordingPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QByteArray sample = OvTest::readFile(QString(SampleFolder) + "survey.zdr");
        const int sweepsBegin = sample.indexOf("    <Sweep>");
        const int sweepsEnd = sample.lastIndexOf("</Sweep>") + int(qstrlen("</Sweep>\n"));

        std::vector<QByteArray> values;
        for (int pattern = 0; pattern < Patterns; ++pattern)
            values.push_back(joined(patternLevels(pattern)));
        std::vector<double> frequencies(Points);
        for (int i = 0; i < Points; ++i)
            frequencies[size_t(i)] = (StartMHz + i * StepMHz) * 1e6;

        const QString name = folder.filePath("ten-hours.zdr");
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("Cannot write %s", qPrintable(name));
        QByteArray settings = sample.left(sweepsBegin);
        for (const auto &[name, mhz] : {std::pair("CenterFrequency", 950),
                                        {"SpanFrequency", 100},
                                        {"StartFrequency", 900},
                                        {"StopFrequency", 1000}}) {
            const QByteArray tag = QByteArray("<Variable name=\"") + name + "\">";
            const int from = settings.indexOf(tag) + tag.size();
            settings.replace(from, settings.indexOf('<', from) - from, QByteArray::number(mhz));
        }
        file.write(settings);
        const QDateTime start(QDate(2026, 3, 2), QTime(0, 0));
        for (int sweep = 0; sweep < Sweeps; ++sweep) {
            const QDateTime time = start.addSecs(sweep);
            QByteArray text = "    <Sweep>\n        <StartDate>" + time.toString(Qt::ISODateWithMs).toLatin1()
                              + "</StartDate>\n        <StopDate>"
                              + time.addMSecs(500).toString(Qt::ISODateWithMs).toLatin1() + "</StopDate>\n";
            if (sweep == 0)
                text += "        <Frequencies count=\"200\">" + joined(frequencies) + "</Frequencies>\n";
            text += "        <Values count=\"200\" unit=\"0\">" + values[size_t(sweep % Patterns)]
                    + "</Values>\n    </Sweep>\n";
            file.write(text);
        }
        file.write(sample.mid(sweepsEnd));
        return name;
    }();
    return path;
}

void loadSampleData()
{
    static const bool loaded = [] {
        OvDataManager *manager = OvDataManager::instance();
        manager->addInternalLimit(new OvLimitIcnirpPopulation(EMU_VM));
        manager->addProfilePath(QString(SampleFolder) + "profiles");
        manager->createChannelInfoFromProfiles();
        return true;
    }();
    Q_UNUSED(loaded)
}

/// The peak of the resident memory since the last call, in MB.
double peakMemoryMB()
{
    QFile status("/proc/self/status");
    double megabytes = 0.0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                megabytes = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    // Starts the next peak from the present size.
    std::ofstream("/proc/self/clear_refs") << "5";
    return megabytes;
}

/// Runs the ten hours through \a zrt and makes the report.
void makeReport(const QByteArray &zrt)
{
    loadSampleData();
    QFile recordingFile(recordingPath());
    OvZdrDocument *recording = OvZdrDocument::fromXml(&recordingFile);
    if (!recording)
        qFatal("Cannot read the recording: %s", qPrintable(OvZdrDocument::lastError()));
    QObject owner;
    auto *processor = new OvReplayProcessor(recording, &owner);
    processor->setPlaybackDelay(0);
    auto variables = OvZrtVariable::createRecordingVariables(recording, &owner);
    variables.insert(OvZrtVariable::createDeviceVariables(processor->device(), &owner));

    OvZrtDocument document;
    QByteArray text = zrt;
    QBuffer buffer(&text);
    if (!document.loadTemplateDocument(&buffer, OvZrtVariable::values(variables)))
        qFatal("Cannot load the template");
    QEventLoop loop;
    QObject::connect(&document, &OvZrtDocument::processingFinished, &loop, &QEventLoop::quit);
    document.processData(processor);
    loop.exec();
    QMap<QString, QImage> images;
    benchmark::DoNotOptimize(OvZrtDocument::toXml(document.result(images)));
}

void sampleReport(benchmark::State &state)
{
    const QByteArray zrt = OvTest::readFile(QString(SampleFolder) + "survey.zrt");
    recordingPath();
    peakMemoryMB();
    for (auto _ : state)
        makeReport(zrt);
    state.counters["peak_MB"] = peakMemoryMB();
}

void histogramPage(benchmark::State &state)
{
    const QByteArray zrt = "<zrt><histogrampage height='500'><scaling reflevel='-110' dynamic='130'/>"
                           "<options mode='filled' gauss='1'/></histogrampage></zrt>";
    recordingPath();
    for (auto _ : state)
        makeReport(zrt);
}

/// One pass of a stream reader over the recording that reads every number of its sweeps.
void readingFloor(benchmark::State &state)
{
    const QString path = recordingPath();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&file);
        double sum = 0.0;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement
                || (reader.name() != QLatin1String("Values") && reader.name() != QLatin1String("Frequencies")))
                continue;
            const std::string text = reader.readElementText().toStdString();
            for (const char *next = text.data(), *end = next + text.size(); next < end;) {
                double number = 0.0;
                const auto [stop, error] = std::from_chars(next, end, number);
                sum += error == std::errc() ? number : 0.0;
                next = stop + 1;
                while (next < end && *next == ' ')
                    ++next;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

/// Opens the recording as a host does, which counts its sweeps, and then takes every sweep in turn.
void hostReading(benchmark::State &state)
{
    const QString path = recordingPath();
    for (auto _ : state) {
        QFile file(path);
        const std::unique_ptr<OvZdrDocument> recording(OvZdrDocument::fromXml(&file));
        for (int i = 0; i < recording->sweepCount(); ++i)
            benchmark::DoNotOptimize(recording->sweepAt(i));
    }
}

/// Opening alone.
void hostOpening(benchmark::State &state)
{
    const QString path = recordingPath();
    for (auto _ : state) {
        QFile file(path);
        const std::unique_ptr<OvZdrDocument> recording(OvZdrDocument::fromXml(&file));
        benchmark::DoNotOptimize(recording->sweepCount());
    }
}

/// How many cells the histogram of the page has.
QSize histogramCells()
{
    OvTest::Rig rig;
    OvGraphicsHistogramScene scene;
    scene.setSceneRect(QRectF(QPointF(), HistogramScene));
    scene.setResolution(1);
    scene.setProcessor(&rig.processor);
    scene.setReference(HistogramReference);
    scene.setDynamic(HistogramDynamic);
    return scene.histogramWidget()->graphRect().size().toSize();
}

/// The least that the histogram's counters need for the ten hours: for each sweep the area under its
/// curve hit row by row, in blocks of columns, each counter stored with the drains up to its last hit and caught up at
/// the next, and the increments from a table.
void histogramFloor(benchmark::State &state)
{
    const QSize cells = histogramCells();
    const int width = cells.width();
    const int height = cells.height();

    struct Block
    {
        int first;
        int last;
        int top;
        int full;
    };
    constexpr int BlockWidth = 32;
    std::vector<std::vector<int>> patternTops;
    std::vector<std::vector<Block>> patternBlocks;
    for (int pattern = 0; pattern < Patterns; ++pattern) {
        const std::vector<double> levels = patternLevels(pattern);
        std::vector<int> tops(size_t(width), height);
        const auto yOf = [&](double level) {
            return height - (level - HistogramReference) * height / HistogramDynamic;
        };
        for (int i = 1; i < Points; ++i) {
            const int from = (i - 1) * width / (Points - 1);
            const int to = i * width / (Points - 1);
            for (int column = from; column < to; ++column) {
                const double y =
                    yOf(levels[size_t(i - 1)])
                    + (yOf(levels[size_t(i)]) - yOf(levels[size_t(i - 1)])) * (column - from) / (to - from);
                tops[size_t(column)] = int(std::clamp(y, 0.0, double(height)));
            }
        }
        patternTops.push_back(tops);

        // Blocks of columns, each hit from its highest top, and without a test below its lowest.
        std::vector<Block> blocks;
        for (int first = 0; first < width; first += BlockWidth) {
            const int last = std::min(first + BlockWidth, width) - 1;
            const auto [top, full] = std::minmax_element(tops.cbegin() + first, tops.cbegin() + last + 1);
            blocks.push_back({first, last, *top, *full});
        }
        patternBlocks.push_back(blocks);
    }

    // Counts from the buffer size on take no hits; the table holds them too, so that no hit needs a test.
    std::vector<int> table;
    for (int count = 0; count < HistogramBufferSize; ++count) {
        const double room = double(HistogramBufferSize - count / 2) / HistogramBufferSize;
        const int gain = int(HistogramRaise * room) / WeakHitsPerHit;
        const int refund = int(std::clamp(2.0 * room, 0.5, 3.0) * HistogramDrain) / WeakHitsPerHit;
        table.push_back(count + gain + refund);
    }
    for (int count = HistogramBufferSize, end = *std::max_element(table.cbegin(), table.cend()); count <= end; ++count)
        table.push_back(count);

    for (auto _ : state) {
        std::vector<int> counts(size_t(width) * size_t(height));
        int drained = 0;
        for (int sweep = 0; sweep < Sweeps; ++sweep) {
            const std::vector<int> &tops = patternTops[size_t(sweep % Patterns)];
            const auto hit = [&](int &stored) { stored = table[size_t(std::max(stored - drained, 0))] + drained; };
            for (int row = 0; row < height; ++row) {
                int *rowCounts = counts.data() + size_t(row) * size_t(width);
                for (const Block &block : patternBlocks[size_t(sweep % Patterns)]) {
                    for (int column = block.first; row >= block.top && column <= block.last; ++column) {
                        if (row >= block.full || tops[size_t(column)] <= row)
                            hit(rowCounts[column]);
                    }
                }
            }
            drained += HistogramDrain;
        }
        benchmark::DoNotOptimize(counts.data());
    }
}

} // namespace

BENCHMARK(readingFloor)->Unit(benchmark::kSecond);
BENCHMARK(hostReading)->Unit(benchmark::kSecond);
BENCHMARK(hostOpening)->Unit(benchmark::kSecond);
BENCHMARK(histogramFloor)->Unit(benchmark::kSecond);
BENCHMARK(histogramPage)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(sampleReport)->Unit(benchmark::kSecond)->Iterations(1);

OV_BENCHMARK_MAIN(OvBench::costAtMost("10-hour report / reading its numbers", "sampleReport", "readingFloor",
                                      ReportBound),
                  OvBench::costAtMost("reading 10 hours as a host does / reading its numbers", "hostReading",
                                      "readingFloor", HostReadingBound),
                  OvBench::costAtMost("opening 10 hours, which counts the sweeps / reading its numbers", "hostOpening",
                                      "readingFloor", 0.0),
                  OvBench::costAtMost("10-hour histogram page / its counters alone", "histogramPage", "histogramFloor",
                                      HistogramBound),
                  OvBench::counterAtMost("10-hour report, peak memory in MB", "sampleReport", "peak_MB", MemoryBoundMB))

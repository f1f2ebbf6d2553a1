// From an analyser's reply bytes to queued points: through the driver layer, the link's threads and the event loop.

#include "benchmarks/support/ratios.h"
#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ovhardwareids.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"
#include "core/values/ovmeasurementvalue.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/scriptedanalyser.h"

#include <QEventLoop>

namespace {

void burst(benchmark::State &state)
{
    FakeFtdiDriver driver;
    ScriptedAnalyser analyser(VorantixZUK4);
    analyser.attachTo(driver.attach(OvUsb::Zuk4Pid, "Vorantix").channel());
    // Declared after the driver and the analyser, so that it is destroyed before them.
    OvGenericVorantixDevice device(new OvFtdiChip(0, 0, OvUsb::Zuk4Pid), nullptr, VorantixZUK4, false);

    QByteArray bytes;
    int count = 0;
    // Only whole packets are added, so the burst may exceed the requested size by part of a
    // packet; `count` ends as the number of packets, one point being awaited for each.
    for (; bytes.size() < state.range(0); ++count)
        bytes += ScriptedAnalyser::levelPacket(quint32(count), quint32(count), -150.0f, -80.0f);

    QEventLoop loop;
    int missing = 0;
    // With the loop as context, the countdown runs in the loop's thread even if the signal comes
    // from another, so `missing` needs no lock.
    QObject::connect(&device, &OvVorantixDevice::measurementData, &loop, [&] {
        if (--missing == 0)
            loop.quit();
    });

    QVector<OvMeasurementValue> points(count);
    for (auto _ : state) {
        // Must precede send(): a countdown starting from the previous burst's zero would go
        // negative and never quit the loop.
        missing = count;
        analyser.send(bytes);
        loop.exec();
        device.readData(points.data(), count);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// Wall time is measured because the work is spread over threads, and this thread's CPU time would
// leave out the others.
BENCHMARK(burst)->Arg(10'000)->Arg(1'000'000)->UseRealTime();

} // namespace

OV_BENCHMARK_MAIN(OvBench::rateAtLeast("reply bytes to queued points, against the link", "burst/1000000",
                                       OvBench::LinkPointsPerSecond, 100),
                  OvBench::costAtMost("a point in a 1 MB burst, against one in 10 kB", "burst/1000000", "burst/10000",
                                      1.5))

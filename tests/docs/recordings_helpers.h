// What the code of docs/recordings.md calls and names only in words: the helpers of examples/demo. They are
// declared with forward declarations alone, so that the page's includes must bring every class that the code
// uses.

#include <chrono>
#include <memory>

class OvSweepRecorderBackend;
class OvVorantixDevice;
class QString;

std::unique_ptr<OvVorantixDevice> createSimulatedAnalyser();
bool fail(const QString &path, const QString &problem);
OvSweepRecorderBackend *createZdrBackend(const QString &path);
constexpr auto MeasuringTime = std::chrono::seconds(5);

/// Where the page's fragments run: they read the GPS log at logPath.
struct FragmentScope
{
    explicit FragmentScope(const QString &logPath);

    const QString &logPath;
};

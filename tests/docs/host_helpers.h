// What the code of docs/host.md takes from the host around it: a window of the host's own, in whose members the
// fragments run. The classes of the libraries are declared with forward declarations alone, so that the page's
// includes must bring every class that the code uses.

#include <QWidget>

class OvGraphicsLimitScene;
class OvGraphicsScene;
class OvMeasurementValue;
class OvReplayProcessor;
class OvSweepProcessor;

class Window : public QWidget
{
public:
    explicit Window(OvSweepProcessor &processor);

    void showDevice();
    void showPoint(OvMeasurementValue &value);
    void showProcessor(OvSweepProcessor *processor);

protected:
    OvSweepProcessor &processor;
    OvReplayProcessor *replay = nullptr;
    OvGraphicsScene *scene = nullptr;
    OvGraphicsLimitScene *bars = nullptr;
    QString address;
    ushort port = 0;
    QString user;
    QString password;
};

using FragmentScope = Window;

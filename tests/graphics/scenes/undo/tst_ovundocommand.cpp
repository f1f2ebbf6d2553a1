/*
 * Pushes undo commands for scene levels, device variables and sweep profiles onto the stack that
 * OvUndoCommand::undoStack() returns, then compares scene, processor or device. QUndoStack::push()
 * runs redo() at once, so the push itself is the change under test; setIndex(), undo() and redo()
 * then walk back and forth. The test functions share this stack, so their counts and indices hold
 * just because it is emptied in between.
 */
#include "core/sweep/profiles/ovprofile.h"
#include "graphics/scenes/base/ovgraphicslayoutscene.h"
#include "graphics/scenes/undo/ovspectogramcommands.h"
#include "graphics/scenes/undo/ovvorantixcommands.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

using namespace OvSpectogramCommand;
using namespace OvVorantixCommand;

class UndoCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot after each test function, also after a failed one. Leftover commands
    // would shift the absolute counts and indices.
    void cleanup() { m_stack->clear(); }

    void mergesBurstsOfOneKind();
    void keepsPlotsApart();
    void outlivesItsTargets();
    void undoesFitting();
    void writesDeviceVariables();
    void switchesProfiles();

private:
    QUndoStack *const m_stack = OvUndoCommand::undoStack();
};

void UndoCommandTest::mergesBurstsOfOneKind()
{
    OvGraphicsScene scene;
    // -50, -60 and -70 merge into one command, while switching auto level on and off stays two: 1
    // + 1 + 2 = 4.
    for (const double reference : {-50.0, -60.0, -70.0})
        m_stack->push(new SetReference(&scene, reference));
    m_stack->push(new SetDynamic(&scene, 40));
    m_stack->push(new SetEnableAutoAdjustLevel(&scene, true));
    m_stack->push(new SetEnableAutoAdjustLevel(&scene, false));
    QCOMPARE(m_stack->count(), 4);
    QCOMPARE(m_stack->undoText(), "Disable Auto Level");

    // The merged command has to keep the value from before its first push, -170, and the newest
    // one: redo goes straight to -70.
    m_stack->setIndex(0);
    QCOMPARE(scene.reference(), -170.0);
    QCOMPARE(scene.dynamic(), 170.0);
    m_stack->redo();
    QCOMPARE(scene.reference(), -70.0);
}

void UndoCommandTest::keepsPlotsApart()
{
    OvGraphicsScene a, b;
    m_stack->push(new SetNoise(&a, -100));
    m_stack->push(new SetNoise(&b, -110));
    m_stack->push(new SetReferenceAndDynamic(&a, -10, 10));
    m_stack->push(new SetReferenceAndDynamic(&b, -20, 20));
    // Merges with the command before it, which has the same kind and scene, so five pushes leave
    // four commands.
    m_stack->push(new SetReferenceAndDynamic(&b, -30, 30));
    QCOMPARE(m_stack->count(), 4);

    m_stack->setIndex(1);
    QCOMPARE(a.noise(), -100.0);
    QCOMPARE(b.noise(), -170.0);
    QCOMPARE(b.dynamic(), 170.0);
    m_stack->setIndex(4);
    QCOMPARE(a.dynamic(), 10.0);
    QCOMPARE(b.dynamic(), 30.0);
}

void UndoCommandTest::outlivesItsTargets()
{
    {
        auto rig = std::make_unique<OvTest::Rig>();
        auto scene = std::make_unique<OvGraphicsScene>();
        m_stack->push(new SetReference(scene.get(), -10));
        m_stack->push(new SetReferenceAndDynamic(scene.get(), -20, 20));
        m_stack->push(new AdjustLevel(scene.get()));
        m_stack->push(new SetDeviceVariable(&rig->device, OvVar::SweepTime, 5, 1, true));
        m_stack->push(new SetSweepProfile(&rig->processor, nullptr));
    }
    // Scene and rig are gone, but the stack still holds five commands made for them. Undo and redo
    // must cope with the missing targets.
    m_stack->setIndex(0);
    m_stack->setIndex(5);
    QCOMPARE(m_stack->undoText(), "Set Profile (none)");
}

void UndoCommandTest::undoesFitting()
{
    OvTest::Rig rig(VorantixZL);
    rig.set(OvVar::Sensor, OvSensor::Electric);
    OvGraphicsLayoutScene scene;
    scene.setProcessor(&rig.processor);
    scene.setAutoAdjustOnce(false);
    rig.sweep({0.02, 0.09});

    m_stack->push(new AdjustLevel(&scene));
    // Divided by 1e-3, the levels 0.02 and 0.09 become 20 and 90. Undo has to take back this
    // scaling along with reference and dynamic.
    QCOMPARE(scene.unitScalingFactor(), 1e-3);
    m_stack->undo();
    QVERIFY(!scene.unitScaling());
    QCOMPARE(scene.reference(), 0.0);
    QCOMPARE(scene.dynamic(), 120.0);
}

void UndoCommandTest::writesDeviceVariables()
{
    OvTest::Device device;
    // Both commands get NoValue as fourth argument, so the 100 that undo writes has to come from
    // this earlier read. The antenna gain was not read, and its undo writes nothing.
    device.getVariable(OvVar::SweepTime);
    device.answersReads = false;
    m_stack->push(new SetDeviceVariable(&device, OvVar::SweepTime, 5, OvVar::NoValue, true));
    m_stack->push(new SetDeviceVariable(&device, OvVar::AntennaGain, 3, OvVar::NoValue, false));
    m_stack->setIndex(0);

    const QVector<QPair<vid_t, float>> writes = {
        {OvVar::SweepTime, 5}, {OvVar::AntennaGain, 3}, {OvVar::SweepTime, 100}};
    QCOMPARE(device.writes, writes);
    QCOMPARE(device.sweepResets, 2);
}

void UndoCommandTest::switchesProfiles()
{
    // Declared before the rig, so that the profiles outlive the processor pointing at one of them.
    OvProfile first("first", {100, OvFrequency::MHz}, {200, OvFrequency::MHz});
    OvProfile second("second", {300, OvFrequency::MHz}, {400, OvFrequency::MHz});
    OvTest::Rig rig;
    rig.processor.setProfile(&first, true);

    m_stack->push(new SetSweepProfile(&rig.processor, &second));
    QCOMPARE(m_stack->undoText(), "Set Profile second");
    QCOMPARE(rig.processor.profile(), &second);
    m_stack->undo();
    QCOMPARE(rig.processor.profile(), &first);
}

OV_TEST_MAIN(UndoCommandTest)
#include "tst_ovundocommand.moc"

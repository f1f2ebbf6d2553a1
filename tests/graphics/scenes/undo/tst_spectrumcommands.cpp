/*
 * Pushes commands for a spectrum plot onto a stack local to each test and checks that undo and
 * redo restore the plot's options, channel definition, traces and triggers. Some effects are read
 * from the plot, others from the sweep processor behind it, because average buffer size and
 * triggers end up there. Declaration order matters: a stack declared after the plot goes first,
 * while the last test turns this round to leave commands without their targets.
 */
#include "data/channels/ovchannelinfo.h"
#include "graphics/scenes/undo/ovspectrumcommands.h"
#include "graphics/widgets/traces/ovspectrumreferencetrace.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestspectrum.h"

#include <QUndoStack>

using namespace OvSpectrumCommand;
using OvTest::Spectrum;

class SpectrumCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchesOptions();
    void mergesBufferSizesOfOnePlot();
    void bringsBackTheGivenChannelDefinition();
    void takesADestroyedChannelDefinitionForNone();
    void bringsBackATraceAsItWas();
    void bringsBackATrigger();
    void outlivesPlotAndTrace();
};

void SpectrumCommandsTest::switchesOptions()
{
    Spectrum s;
    QUndoStack stack;
    // Takes the present value first and expects the command to flip it, so the value passed in
    // must be the opposite of the plot's default. A misspelt property name fails too: it reads as
    // false before and after, and the comparison with !before does not hold.
    const auto check = [&](QUndoCommand *command, const char *text, const char *property) {
        const bool before = s.plot.property(property).toBool();
        stack.push(command);
        QCOMPARE(stack.undoText(), text);
        QCOMPARE(s.plot.property(property).toBool(), !before);
        stack.undo();
        QCOMPARE(s.plot.property(property).toBool(), before);
    };
    check(new SetEnableTraceIndicator(&s.plot, true), "Enable Trace-Indicator", "isIndicatorEnabled");
    check(new SetEnableSmoothLines(&s.plot, true), "Enable Smooth-Lines", "isSmoothLines");
    check(new SetEnableSmoothLinesFilled(&s.plot, true), "Enable Sweep Background", "isSmoothLinesFilled");
    check(new SetChannelInfoEnabled(&s.plot, false), "Disable Channel Display", "isChannelInfoEnabled");
}

void SpectrumCommandsTest::mergesBufferSizesOfOnePlot()
{
    Spectrum a;
    Spectrum b;
    const uint before = a.plot.traceAverageBufferSize();
    QUndoStack stack;
    stack.push(new SetTraceAverageBufferSize(&a.plot, 5));
    stack.push(new SetTraceAverageBufferSize(&a.plot, 6));
    stack.push(new SetTraceAverageBufferSize(&b.plot, 7));
    // 5 and 6 for plot a merge, 7 for plot b stays apart: three pushes, two commands.
    QCOMPARE(stack.count(), 2);
    QCOMPARE(a.rig.processor.traceAverageBufferMaximumSize(), 6u);
    // Undoing the merged command must skip 5 and return to the size from before the first push.
    stack.setIndex(0);
    QCOMPARE(a.rig.processor.traceAverageBufferMaximumSize(), before);
}

void SpectrumCommandsTest::bringsBackTheGivenChannelDefinition()
{
    const OvFrequency begin(120, OvFrequency::MHz);
    const OvChannelInfo first(nullptr, OvChannelInfo::Provider, begin, begin * 1.1, "First");
    const OvChannelInfo second(nullptr, OvChannelInfo::Provider, begin, begin * 1.2, "Second");
    Spectrum s;
    Spectrum other;
    s.plot.useDataManager(false);

    QUndoStack stack;
    stack.push(new SetChannelInfo(&s.plot, &first));
    stack.push(new SetChannelInfo(&s.plot, &second));
    QCOMPARE(stack.undoText(), "Set Channel Info Second");
    // First and Second did not merge, otherwise this step would leave the plot without the first
    // definition.
    stack.undo();
    QCOMPARE(s.plot.channelInfo()->label(), "First");

    // Pushing after an undo drops the undone command, so the stack holds First and this one. The
    // second null push merges into it, which keeps the count at 2; the same push for another plot
    // does not.
    stack.push(new SetChannelInfo(&s.plot, nullptr));
    stack.push(new SetChannelInfo(&s.plot, nullptr));
    QCOMPARE(stack.count(), 2);
    stack.push(new SetChannelInfo(&other.plot, nullptr));
    QCOMPARE(stack.count(), 3);
}

void SpectrumCommandsTest::takesADestroyedChannelDefinitionForNone()
{
    const OvFrequency begin(120, OvFrequency::MHz);
    const OvChannelInfo kept(nullptr, OvChannelInfo::Provider, begin, begin * 1.1, "Kept");
    // A copy with equal contents but its own address. The comparisons below are by pointer, so the
    // two can be told apart.
    auto destroyed = std::make_unique<OvChannelInfo>(kept);
    Spectrum s;
    s.plot.useDataManager(false);

    QUndoStack stack;
    stack.push(new SetChannelInfo(&s.plot, destroyed.get()));
    stack.push(new SetChannelInfo(&s.plot, &kept));
    stack.push(new SetChannelInfo(&s.plot, destroyed.get()));
    // The plot is using this definition at the moment, and two commands on the stack refer to it.
    destroyed.reset();
    stack.push(new SetChannelInfo(&s.plot, &kept)); // finds the plot's own definition gone

    // Walks down from index 4 to 0 and up again. Indices 1 and 3 stood for the destroyed
    // definition and must now give null, as index 0 does; 2 and 4 give the kept one.
    for (const int index : {3, 2, 1, 0, 1, 2, 3, 4}) {
        stack.setIndex(index);
        QCOMPARE(s.plot.givenChannelInfo(), index == 2 || index == 4 ? &kept : nullptr);
        QCOMPARE(bool(s.plot.channelInfo()), bool(s.plot.givenChannelInfo()));
    }
}

void SpectrumCommandsTest::bringsBackATraceAsItWas()
{
    Spectrum s;
    // Braces are needed here: with parentheses the line would declare a function.
    OvSpectrumReferenceTrace trace{OvSweep()};
    trace.setActive(true);
    // Being in the list is not enough; a trace that comes back inactive would not count as
    // restored.
    const auto isShown = [&] { return s.plot.traces().contains(&trace) && trace.isActive(); };

    QUndoStack stack;
    stack.push(new AddTrace(&s.plot, &trace));
    stack.undo();
    QVERIFY(!s.plot.traces().contains(&trace));
    stack.redo();
    QVERIFY(isShown());

    stack.push(new RemoveTrace(&s.plot, &trace));
    QVERIFY(!s.plot.traces().contains(&trace));
    stack.undo();
    QVERIFY(isShown());
}

void SpectrumCommandsTest::bringsBackATrigger()
{
    Spectrum s;
    const OvTrigger trigger;
    s.rig.processor.insertTrigger(trigger);
    // The trace for the trigger is the last in this list, as removing it empties the processor's
    // triggers. After undo the list must hold the same pointers in the same order.
    const QList<OvSpectrumTrace *> traces = s.plot.traces();

    QUndoStack stack;
    stack.push(new RemoveTrace(&s.plot, traces.last()));
    QVERIFY(s.rig.processor.triggers().isEmpty());
    stack.undo();
    QCOMPARE(s.rig.processor.triggers(), QList<OvTrigger>{trigger});
    QCOMPARE(s.plot.traces(), traces);
}

void SpectrumCommandsTest::outlivesPlotAndTrace()
{
    QUndoStack stack;
    Spectrum s;
    {
        Spectrum closed;
        OvSpectrumReferenceTrace deleted{OvSweep()};
        stack.push(new SetEnableSmoothLines(&closed.plot, true));
        stack.push(new RemoveTrace(&closed.plot, closed.plot.traces().first()));
        stack.push(new AddTrace(&s.plot, &deleted));
    }
    // The closed plot and the deleted trace no longer exist, though the stack and plot s do.
    // Redoing AddTrace must not put the dead trace into s, which stays at 6 traces.
    stack.setIndex(0);
    stack.setIndex(stack.count());
    QCOMPARE(s.plot.traces().size(), 6);
}

OV_TEST_MAIN(SpectrumCommandsTest)
#include "tst_spectrumcommands.moc"

/*
 * Checks when OvTrigger fires for a measured point and what a hit does to its state. The tests
 * feed single points to matchValue and look at the answer, the hit count and the enabled state. A
 * trigger is a handle on shared data, so a change made through a copy shows in the first one too.
 * It does not own its limit, which can be deleted while the trigger still refers to it.
 */
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "core/sweep/ovsweep.h"
#include "core/values/triggers/ovtrigger.h"
#include "tests/support/ovtestmain.h"

#include <memory>

namespace {

OvFrequency mhz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

OvMeasurementValue point(double level, int unitId = EMU_DBM, double megahertz = 150)
{
    return OvMeasurementValue(level, unitId, mhz(megahertz));
}

} // namespace

class TriggerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesInBothDirections();
    void keepsToItsWindow();
    void prefersLimitToReferenceToValue();
    void waitsForItsRestart();
    void sharesChangesWithCopies();
};

void TriggerTest::matchesInBothDirections()
{
    OvTrigger trigger;
    trigger.setValue(10);
    QVERIFY(trigger.matchValue(point(10)));
    QVERIFY(!trigger.matchValue(point(9.9)));

    trigger.setMatchLessThan(true);
    QVERIFY(trigger.matchValue(point(10)));
    QVERIFY(!trigger.matchValue(point(10.1)));
    QVERIFY(!trigger.matchValue(point(0, EMU_TESLA))); // has no level in dBm
    // Only the points that matched count, not the three that were refused.
    QCOMPARE(trigger.hitCount(), 2);
}

void TriggerTest::keepsToItsWindow()
{
    OvTrigger trigger;
    trigger.setStartFrequency(mhz(100));
    trigger.setStopFrequency(mhz(200));
    QVERIFY(trigger.matchValue(point(1, EMU_DBM, 99)));

    trigger.setMatchFrequency(true);
    // One hertz outside the window, while both of its ends belong to it.
    QVERIFY(!trigger.matchValue(point(1, EMU_DBM, 99.999999)));
    QVERIFY(trigger.matchValue(point(1, EMU_DBM, 100)));
    QVERIFY(trigger.matchValue(point(1, EMU_DBM, 200)));
    QVERIFY(!trigger.matchValue(point(1, EMU_DBM, 200.000001)));
}

void TriggerTest::prefersLimitToReferenceToValue()
{
    OvTrigger trigger;
    trigger.setMeasureUnit(emu_find(EMU_DBUVM));
    trigger.setValue(500);
    const auto firesBetween = [&](double quiet, double loud) {
        return !trigger.matchValue(point(quiet, EMU_VM)) && trigger.matchValue(point(loud, EMU_VM));
    };

    // The reference rises from 1 to 3 V/m, so it is 2 V/m at 150 MHz when interpolated linearly.
    // The value of 500 dBµV/m is far above the points tried here.
    trigger.setReference(OvSweep({point(1, EMU_VM, 100), point(3, EMU_VM, 200)}));
    QVERIFY(firesBetween(1.99, 2.01));

    auto limit = std::make_unique<OvLimitIcnirpPopulation>(EMU_VM);
    trigger.setLimit(limit.get());
    QVERIFY(firesBetween(27.9, 28.1));

    limit.reset();
    QVERIFY(!trigger.limit());
    QCOMPARE(trigger.limitName(), "ICNIRP 2010 Population E-Field");
    QVERIFY(trigger.isWaitingForLimit());
    // A deleted limit does not hand over to the reference or the value, though this point exceeds
    // both: 1e30 V/m is 720 dBµV/m. The trigger waits for a new limit until setLimit(nullptr)
    // drops the old one.
    QVERIFY(!trigger.matchValue(point(1e30, EMU_VM)));

    limit = std::make_unique<OvLimitIcnirpPopulation>(EMU_VM);
    trigger.setLimit(limit.get());
    QVERIFY(firesBetween(27.9, 28.1));

    limit.reset();
    trigger.setLimit(nullptr);
    QVERIFY(firesBetween(1.99, 2.01));
}

void TriggerTest::waitsForItsRestart()
{
    constexpr int Hour = 3'600'000;
    OvTrigger trigger;
    QVERIFY(trigger.isSingleShot());
    trigger.setEnabled(true);
    QVERIFY(trigger.isEnabled());

    trigger.setRestartTimeout(Hour);
    QCOMPARE(trigger.restartTimeoutRemaining(), Hour); // the wait has not begun
    QVERIFY(trigger.matchValue(point(1)));
    QVERIFY(!trigger.isEnabled());
    QVERIFY(trigger.isSwitchedOn());

    // The shorter timeout also applies to the wait that is already running, or this would take an
    // hour.
    trigger.setRestartTimeout(5);
    QTRY_VERIFY(trigger.isEnabled());

    trigger.assignTrace(1);
    QVERIFY(!trigger.isSwitchedOn());
    QCOMPARE(trigger.hitCount(), 0);
}

void TriggerTest::sharesChangesWithCopies()
{
    const OvTrigger trigger;
    OvTrigger copy = trigger;
    OvTriggerAction action;
    copy.addAction(action);
    copy.addAction(OvTriggerAction());
    // This comes after addAction, yet the trigger sees it, because actions are shared like the
    // trigger itself.
    action.setType(OvTriggerAction::Screenshot);

    QVERIFY(copy == trigger && trigger != OvTrigger());
    QCOMPARE(OvTriggerAction::actionNames().at(trigger.actions().first().type()), "Screenshot");

    copy.removeAction(action);
    QCOMPARE(trigger.actions().size(), 1);
    QCOMPARE(trigger.actions().first().type(), OvTriggerAction::Audio);
}

OV_TEST_MAIN(TriggerTest)

#include "tst_trigger.moc"

/*
 * Checks how limits are read from XML and how they turn a frequency into a level, and then checks
 * the built-in exposure limits. The tests of the reader write a small document to a temporary
 * folder, load it through OvLimit::readAll and inspect the resulting list, whose objects they own
 * and must delete. The other tests construct their limits directly. Slots ending in _data supply
 * the rows for the slot of the same name, so a new case is usually one more row. The two tests
 * with hostile documents run their real work in a child process.
 */
#include "core/sweep/limits/ovlimiticnirpoccupational.h"
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "core/sweep/limits/ovlimituserdefined.h"
#include "core/sweep/ovsweep.h"
#include "core/values/ovxml.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"

#include <QScopeGuard>

namespace {

OvFrequency hz(double value)
{
    return OvFrequency(value, OvFrequency::Hz);
}

} // namespace

class LimitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheFile_data();
    void followsTheFile();
    void readsAttributes();
    void keepsTheListWhenAFileIsBad();
    void refusesDeepFilesBehindFaults();
    void refusesFilesThatBuildTooMuch();
    void samplesTheCurve();
    void givesExposureLevels_data();
    void givesExposureLevels();
    void describesExposureLimits();

private:
    // Each call writes to the same path, so a test has to load one document before it writes the
    // next.
    QString limitsFile(const QByteArray &xml) { return OvTest::writeFile(m_folder.filePath("limits.xml"), xml); }

    QTemporaryDir m_folder;
};

void LimitsTest::followsTheFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<double>("hertz");
    QTest::addColumn<double>("level");

    const auto section = [](int begin, int end, int mode) {
        return QString::asprintf(
                   R"(<section beginFrequency="%d" endFrequency="%d" beginValue="20" endValue="10" interpolation="%d"/>)",
                   begin, end, mode)
            .toLatin1();
    };
    // The 400 Hz level stands before the 100 Hz one, so the expected values also show that file
    // order does not matter. The varied mode sits on the upper level and governs the gap below it.
    const auto levels = [](int mode) {
        return R"(<level frequency="400" interpolation=")" + QByteArray::number(mode)
               + R"(">3</level><level frequency="100" interpolation="1">1</level>)";
    };
    QTest::newRow("nothing") << QByteArray() << 100.0 << 0.0;
    // Mode 0 gives the end value, 10, already at the section's first frequency.
    QTest::newRow("flat section") << section(100, 400, 0) << 100.0 << 10.0;
    QTest::newRow("linear section") << section(100, 400, 1) << 250.0 << 15.0;
    // 200 Hz lies halfway between 100 and 400 Hz on a logarithmic scale, as log 2 / log 4 = 0.5,
    // hence 20 - 0.5 * 10 = 15.
    QTest::newRow("logarithmic section") << section(100, 400, 2) << 200.0 << 15.0;
    QTest::newRow("unknown section mode") << section(100, 400, 7) << 250.0 << 15.0;
    QTest::newRow("equal ends") << section(100, 100, 1) << 100.0 << 10.0;
    // 0 Hz has no logarithm, so the expected value is the linear one: 20 - 10 * 100 / 400 = 17.5.
    QTest::newRow("logarithmic from 0 Hz") << section(0, 400, 2) << 100.0 << 17.5;
    // The enclosing limit ends at 1000 Hz, so 1500 Hz is evaluated as 1000 Hz: 20 - 10 * 1000 /
    // 2000 = 15. Without that clamp the result would be 12.5.
    QTest::newRow("beyond the end") << section(0, 2000, 1) << 1500.0 << 15.0;
    // The levels alone would give 2 here and the later section about 17.2, but the earlier section
    // decides.
    QTest::newRow("first section wins") << levels(1) + section(100, 400, 0) + section(0, 900, 1) << 250.0 << 10.0;
    QTest::newRow("below the levels") << levels(1) << 50.0 << 1.0;
    QTest::newRow("held level") << levels(0) << 101.0 << 3.0;
    QTest::newRow("unknown level mode") << levels(7) << 101.0 << 3.0;
    QTest::newRow("linear levels") << levels(1) << 250.0 << 2.0;
    QTest::newRow("logarithmic levels") << levels(2) << 200.0 << 2.0;
    QTest::newRow("above the levels") << levels(1) << 401.0 << 0.0;
}

void LimitsTest::followsTheFile()
{
    QFETCH(QByteArray, content);
    QFETCH(double, hertz);

    QList<const OvLimit *> limits;
    // QVERIFY returns from the function when it fails, so the guard frees the limits on that path
    // too.
    const auto cleanup = qScopeGuard([&] { qDeleteAll(limits); });
    QVERIFY(OvLimit::readAll(limitsFile(R"(<data><limit end="1000">)" + content + "</limit></data>"), limits));
    QTEST(limits.first()->value(hz(hertz)), "level");
}

void LimitsTest::readsAttributes()
{
    const QString path = limitsFile(R"(<data><!-- site limits -->
        <any/><skipped/>
        <limit name="B" description="unused" begin="5" end="900" measureunit="15" color="red">
            <description>used</description>
            <section beginFrequency="1e2" endFrequency="200.5"/><level frequency="500">1</level>
        </limit></data>)");
    QList<const OvLimit *> limits;
    const auto cleanup = qScopeGuard([&] { qDeleteAll(limits); });
    QVERIFY(OvLimit::readAll(path, limits));
    // Three elements lead to two limits: one with defaults for name, end and unit, then the one
    // spelled out in the document.
    QCOMPARE(limits.size(), 2);

    QCOMPARE(limits[0]->name(), "Database ERROR");
    QCOMPARE(limits[0]->end(), hz(30e9));
    QCOMPARE(limits[0]->measureUnit(), EMU_VM);

    // The child element takes precedence over the attribute of the same name.
    QCOMPARE(limits[1]->description(), "used");
    QCOMPARE(limits[1]->color(), "red");
    QCOMPARE(limits[1]->measureUnit(), EMU_TESLA);
    QVERIFY(!limits[1]->isInternal());
    // The order is begin, levels, section ends, end. The list is not sorted by frequency, so 500
    // Hz comes before 100 Hz.
    QCOMPARE(limits[1]->checkPointFrequencies(), (QList<OvFrequency>{hz(5), hz(500), hz(100), hz(200.5), hz(900)}));
}

void LimitsTest::keepsTheListWhenAFileIsBad()
{
    QList<const OvLimit *> limits;
    QString error;
    // The %2 in the path has to survive in the message, which it would not if a later QString::arg
    // call took it for a placeholder.
    QVERIFY(!OvLimit::readAll(QStringLiteral("/missing/%2.xml"), limits, &error));
    QVERIFY(error.startsWith("Error while opening limits file '/missing/%2.xml': "));

    // The first limit is complete and the break comes on the second line, yet nothing may reach
    // the list: a document is taken whole or not at all.
    QVERIFY(!OvLimit::readAll(limitsFile("<data><limit/>\n<limit"), limits, &error));
    QVERIFY(error.startsWith("Error while parsing limits file '"));
    QVERIFY(error.contains(" @ line 2, col "));
    QVERIFY(!OvLimit::readAll(limitsFile(OvTest::nestedIn("<limit end='1'/>", Ov::MaxXmlDepth)), limits, &error));
    QVERIFY(error.contains(Ov::xmlDepthMessage()));
    QVERIFY(limits.isEmpty());
}

void LimitsTest::refusesFilesThatBuildTooMuch()
{
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("refusesFilesThatBuildTooMuch", OvTest::HostileFilesTimeoutMs));
        return;
    }
    // The cap applies to the whole process, so it is set only in the child and leaves the other
    // tests alone.
    OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
    QList<const OvLimit *> limits;
    QVERIFY(OvLimit::readAll(limitsFile("<data><limit end='1'/></data>"), limits));
    for (const auto &[name, xml] : OvTest::filesThatBuildTooMuch("data")) {
        QString error;
        QVERIFY2(!OvLimit::readAll(limitsFile(xml), limits, &error), name);
        QVERIFY2(error.contains(Ov::findXmlExcess(xml)->message()), name);
    }
    // The limit loaded before the loop is still the only one, so a refused document neither adds
    // to the list nor clears it.
    QCOMPARE(limits.size(), 1);
    qDeleteAll(limits);
}

void LimitsTest::refusesDeepFilesBehindFaults()
{
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("refusesDeepFilesBehindFaults"));
        return;
    }
    for (const auto &[name, head] : OvTest::faultsTheDomReadsPast()) {
        // Both a modest and an extreme depth must end in the depth message, although a fault
        // precedes the nesting. A crash at the larger one would end only the child.
        for (const int depth : {101, 100'000}) {
            QList<const OvLimit *> limits;
            QString error;
            QVERIFY2(!OvLimit::readAll(limitsFile(OvTest::deepBehind(head, depth)), limits, &error), name);
            QVERIFY2(error.contains(Ov::xmlDepthMessage()), name);
        }
    }
}

void LimitsTest::samplesTheCurve()
{
    OvLimitUserdefined limit("L", QString(), hz(100), hz(200), EMU_VM);
    limit.addSection(hz(100), hz(200), 1, 2, OvLimitUserdefined::LinearInterpolation);

    const OvSweep sweep = limit.generateSweepInterpolation(hz(50));
    // Steps of 50 Hz give 100, 150 and 200 Hz, both ends included. The default-constructed step
    // below must give an empty sweep, as it could never reach the end.
    QCOMPARE(sweep.size(), 3);
    QCOMPARE(sweep.at(1), OvMeasurementValue(1.5, EMU_VM, hz(150)));
    QVERIFY(limit.generateSweepInterpolation(OvFrequency()).isEmpty());
}

void LimitsTest::givesExposureLevels_data()
{
    // E in V/m, H in A/m and B in microtesla.
    QTest::addColumn<double>("hertz");
    QTest::addColumn<QList<double>>("population");
    QTest::addColumn<QList<double>>("occupational");

    const auto row = [](double hertz, const QList<double> &population, const QList<double> &occupational) {
        QTest::addRow("%g Hz", hertz) << hertz << population << occupational;
    };
    row(0.5, {0, 0, 0}, {0, 0, 0});
    row(1, {5000, 32000, 40000}, {20000, 163000, 200000});
    row(4, {5000, 2000, 2500}, {20000, 10187.5, 12500});
    row(8, {5000, 500, 625}, {20000, 2500, 3125});
    row(20, {5000, 200, 250}, {20000, 1000, 1250});
    row(100, {2500, 160, 200}, {5000, 800, 1000});
    row(2e3, {125, 32, 40}, {250, 120, 150});
    // A band includes its upper edge: 3 kHz still expects 250 / 3, about 83.33, and not the 83
    // that holds at 100 kHz.
    row(3e3, {250 / 3.0, 64 / 3.0, 80 / 3.0}, {500 / 3.0, 80, 100});
    row(100e3, {83, 21, 27}, {170, 80, 100});
    row(150e3, {87, 5, 6.25}, {610, 1.6 / 0.15, 2 / 0.15});
    row(4e6, {43.5, 0.1825, 0.23}, {152.5, 0.4, 0.5});
    row(400e6, {28, 0.073, 0.092}, {61, 0.16, 0.2});
    row(900e6, {41.25, 0.111, 0.138}, {90, 0.24, 0.3});
    row(100e9, {61, 0.16, 0.2}, {137, 0.36, 0.45});
}

void LimitsTest::givesExposureLevels()
{
    QFETCH(double, hertz);
    QFETCH(QList<double>, population);
    QFETCH(QList<double>, occupational);

    // The order has to match the columns of the data rows. Levels in tesla are scaled to
    // microtesla, so 0.04 T is compared with 40000.
    const int units[] = {EMU_VM, EMU_AM, EMU_TESLA};
    for (int i = 0; i < 3; ++i) {
        const double scale = units[i] == EMU_TESLA ? 1e6 : 1.0;
        QCOMPARE(OvLimitIcnirpPopulation(units[i]).value(hz(hertz)) * scale, population[i]);
        QCOMPARE(OvLimitIcnirpOccupational(units[i]).value(hz(hertz)) * scale, occupational[i]);
    }
}

void LimitsTest::describesExposureLimits()
{
    const OvLimitIcnirpPopulation population(EMU_DBUVM);
    QCOMPARE(population.name(), "ICNIRP 2010 Population E-Field");
    QCOMPARE(population.checkPointFrequencies().size(), 14);

    const OvLimitIcnirpOccupational occupational(EMU_TESLA);
    QCOMPARE(occupational.name(), "ICNIRP 2010 Occupational B-Field");
    // 1 Hz is listed twice, so duplicates are kept and callers must cope with them.
    QCOMPARE(occupational.checkPointFrequencies(),
             (QList<OvFrequency>{hz(1), hz(1), hz(8), hz(25), hz(300), hz(3e3), hz(100e3), hz(1e6), hz(10e6), hz(400e6),
                                 hz(2e9), hz(30e9)}));
}

OV_TEST_MAIN(LimitsTest)

#include "tst_limits.moc"

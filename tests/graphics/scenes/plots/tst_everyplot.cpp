/*
 * Runs the same two checks on every scene type the factory lists. The types become global test
 * data, so a newly registered type is covered without a change here. One check saves a scene to a
 * settings file and restores it into a second scene; the other destroys the processor under a
 * living scene and goes on using the scene. A limit is added to the data manager first, because
 * the limit plot needs one to show.
 */
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/scenes/base/ovgraphicslayoutscene.h"
#include "graphics/scenes/base/ovgraphicsscenefactory.h"
#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QDir>
#include <QGraphicsView>
#include <QSettings>
#include <QTest>

namespace {

using Scene = std::unique_ptr<OvGraphicsLayoutScene>;

// The caller owns the scene, as no parent is given. The cast is unchecked, so all registered types
// have to derive from OvGraphicsLayoutScene.
Scene create(const QString &type)
{
    Scene scene(static_cast<OvGraphicsLayoutScene *>(OvGraphicsSceneFactory::create(type)));
    scene->setSceneRect(0, 0, 600, 400);
    return scene;
}

/// Gives the plots that show nothing by themselves a limit or a channel.
void furnish(OvGraphicsLayoutScene &scene)
{
    // Needs at least one limit in the data manager, as constFirst() must not be called on an empty
    // list; initTestCase() adds it.
    if (auto *bars = qobject_cast<OvGraphicsLimitScene *>(&scene))
        bars->setLimitByName(OvDataManager::instance()->getLimitNames().constFirst());
    if (auto *power = qobject_cast<OvGraphicsChannelPowerScene *>(&scene)) {
        const OvChannelInfo channel(nullptr, OvChannelInfo::Provider, OvFrequency(120, OvFrequency::MHz),
                                    OvFrequency(180, OvFrequency::MHz), "Channel");
        power->widget()->setChannelInfo(&channel);
        power->widget()->setTraceEnabled(OvSweepProcessor::AverageTrace, true, true);
    }
}

} // namespace

/// What holds for the plots of all types.
class EveryPlotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void initTestCase();
    void restoresItsSession();
    void outlivesItsProcessor();

private:
    // Takes over the shared instance, which is therefore deleted together with the test object.
    const std::unique_ptr<OvDataManager> m_manager{OvDataManager::instance()};
};

// Data given here is global: Qt Test runs each test function once per row, and QFETCH_GLOBAL reads
// the type.
void EveryPlotTest::initTestCase_data()
{
    QTest::addColumn<QString>("type");
    for (const OvGraphicsSceneInfo &info : OvGraphicsSceneFactory::sceneInfoList())
        QTest::newRow(qPrintable(info.id)) << info.id;
}

void EveryPlotTest::initTestCase()
{
    QVERIFY(m_manager->addInternalLimit(new OvLimitIcnirpPopulation(EMU_VM)));
}

void EveryPlotTest::restoresItsSession()
{
    QFETCH_GLOBAL(QString, type);
    const Scene saved = create(type);
    furnish(*saved);
    saved->setReference(-77.0);
    saved->setDynamic(44.0);
    OvGraphicsRasterWidget *plot = saved->rasterWidget();
    // Hides one axis, so that the visibility compared below differs from all axes shown.
    plot->setRasterAxisVisible(plot->rasterAxes().constLast(), false);
    QSettings session(QDir::home().filePath(type + ".ini"), QSettings::IniFormat);
    saved->saveSession(&session);

    OvTest::Rig rig;
    const Scene restored = create(type);
    restored->restoreSession(&session);
    // Attached only after the restore: taking on a processor must not overwrite the restored
    // values.
    restored->setProcessor(&rig.processor);
    QCOMPARE(restored->reference(), -77.0);
    QCOMPARE(restored->dynamic(), 44.0);
    QCOMPARE(restored->rasterWidget()->reference(), plot->reference());
    QCOMPARE(restored->rasterWidget()->getAxesVisibility(), plot->getAxesVisibility());
    // Types without this property give an invalid value on both sides, which compares equal.
    QCOMPARE(restored->property("limitName"), saved->property("limitName"));
}

void EveryPlotTest::outlivesItsProcessor()
{
    QFETCH_GLOBAL(QString, type);
    const Scene scene = create(type);
    const QGraphicsView view(scene.get());
    furnish(*scene);

    // The second processor follows one that is gone, and the scene is destroyed after the last.
    for (const int width : {500, 700}) {
        auto rig = std::make_unique<OvTest::Rig>();
        scene->setProcessor(&rig->processor);
        QCOMPARE(scene->rasterWidget()->processor(), &rig->processor);
        for (int i = 0; i < 3; ++i)
            rig->sweep({-80, -80, -80, -30, -80, -80});
        // Destroys the processor while the scene still points to it. The plot must let go by
        // itself, without a call to setProcessor(nullptr).
        rig.reset();
        QVERIFY(!scene->rasterWidget()->processor());

        // All of this runs without a processor. The second round then attaches a new one to a
        // scene that already has logarithmic scaling and another unit.
        scene->setSceneRect(0, 0, width, 300);
        scene->setReference(-width / 10.0);
        scene->setFrequencyScalingLogarithmic(true);
        scene->setMeasureUnitById(EMU_VM);
        scene->adjustLevel();
        scene->advance();
        OvTest::renderScene(*scene);
    }
}

OV_TEST_MAIN(EveryPlotTest)
#include "tst_everyplot.moc"

/*
 * Checks the graphics scene from outside: its level defaults and fitting, the locking of scenes to
 * a master, the lock menu, saved sessions, mouse routing and export. Test slots build their own
 * scenes and, where data is needed, a rig whose sweeps reach the scene through its processor.
 * Functions ending in _data supply the rows that the slot of the same name fetches. The lock menu
 * is turned into plain strings, so that whole menus can be compared at once. Several tests destroy
 * a device, processor or master scene midway, so the order of declarations and the use of heap
 * objects matter.
 */
#include "core/device/base/ovvorantixvariablescache.h"
#include "graphics/scenes/base/ovgraphicslayoutscene.h"
#include "graphics/scenes/mouse/ovmousestrategy.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestplot.h"
#include "tests/support/ovtestrig.h"

#include <QFileDialog>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

// Needed at global scope before the type can be a test data column or be read with QFETCH.
Q_DECLARE_METATYPE(VorantixDeviceType)

namespace {

// As many scenes as a long report template makes, and a bound that only a hang exceeds.
constexpr int ManyScenes = 300;
constexpr int PatienceMs = 60000;

// A layout scene with one plot, which follows the processor of the scene through a signal. It has
// no Q_OBJECT, so its meta-object still reports OvGraphicsLayoutScene as the class name.
class Scene : public OvGraphicsLayoutScene
{
public:
    explicit Scene(const QString &name = QString())
    {
        setup(plot);
        setName(name);
        // Makes the visible axes part of the session; sessionComesBack() hides an axis and expects
        // it to stay hidden after a restore.
        registerSessionProperty("OvGraphicsRasterWidget", "visibleAxes");
        // Tests read plot->processor() to see whether a change, including the loss of a processor,
        // was announced and not just stored.
        connect(this, qOverload<OvSweepProcessor *>(&Scene::processorChanged), plot, &OvGraphicsWidget::setProcessor);
    }

    // Finds a lock menu entry by its exact text. The lock menu hangs on the last action of the
    // context menu. The result is null when no entry matches, and callers that trigger it at once
    // rely on the entry being there.
    QAction *lockEntry(const QString &text) const
    {
        for (QAction *entry : contextMenu()->actions().constLast()->menu()->actions()) {
            if (entry->text() == text)
                return entry;
        }
        return nullptr;
    }

    // Initialised before the constructor body runs, which already hands it to setup().
    OvTest::Plot *const plot = new OvTest::Plot;
};

/// The entries of \a menu: the text, in parentheses when disabled, followed by the data where that
/// is not the text itself ('text' or #number); "|" for a separator.
QStringList entriesOf(const QMenu *menu)
{
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            entries << "|";
            continue;
        }
        QString entry = action->isEnabled() ? action->text() : '(' + action->text() + ')';
        const QVariant data = action->data();
        // The integer case comes first because an integer also converts to a string: the data 0
        // must show as [#0], while the text '*' shows as ['*'].
        if (data.userType() == QMetaType::Int)
            entry += QString(" [#%1]").arg(data.toInt());
        else if (data.isValid() && data.toString() != action->text())
            entry += QString(" ['%1']").arg(data.toString());
        entries << entry;
    }
    return entries;
}

/// The lock menu of \a scene as a user sees it when opening the context menu and then its lock menu.
QStringList lockMenuShownBy(Scene &scene)
{
    // Sending the event is synchronous, so an opened menu is already the active popup on the next
    // line.
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    QCoreApplication::sendEvent(&scene, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // The text is returned in place of the entries, so that the comparison in the test fails and
    // shows the reason.
    if (!menu)
        return {"no context menu"};
    QMenu *lockMenu = menu->actions().constLast()->menu();
    if (!lockMenu)
        return {"no lock menu"};
    // Unlike exec(), popup() returns at once, after the menu has announced that it is about to
    // show. The entries are then read while it is still open.
    lockMenu->popup(QPoint());
    const QStringList entries = entriesOf(lockMenu);
    // Both menus are closed again, or a later call could find this popup in place of the one it
    // asked for.
    lockMenu->hide();
    menu->hide();
    return entries;
}

// Reads the lock menu without opening it, so the entries must be right as soon as contextMenu()
// has returned.
QStringList lockMenuReadFrom(const Scene &scene)
{
    return entriesOf(scene.contextMenu()->actions().constLast()->menu());
}

// Notes each handler call as one letter, so that a string shows both which events arrived and
// their order. Queries through consumesEvent() leave no letter; their answer is set by the test.
class RecordingStrategy : public OvMouseStrategy
{
public:
    void doubleClickEvent(QGraphicsSceneMouseEvent *) override { calls += 'd'; }
    void moveEvent(QGraphicsSceneMouseEvent *) override { calls += 'm'; }
    void pressEvent(QGraphicsSceneMouseEvent *) override { calls += 'p'; }
    void releaseEvent(QGraphicsSceneMouseEvent *) override { calls += 'r'; }
    void wheelEvent(QGraphicsSceneWheelEvent *) override { calls += 'w'; }
    bool consumesEvent(QGraphicsSceneMouseEvent *) override { return consumes; }

    QString calls;
    bool consumes = true;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. As the class is declared in a
// source file, its moc output is included at the end.
class SceneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ignoresEqualAndNonFiniteLevels();
    void defaultsSuitTheDevice_data();
    void defaultsSuitTheDevice();
    void deviceMayGoWhileAwaited();
    void processorMayGoWhileAwaited();
    void outlivesItsProcessor();
    void unitChangeFitsOnce();
    void fitsLevels_data();
    void fitsLevels();
    void fitsOnlyTheZoom();
    void fitsWithoutProcessor();
    void lockedScenesShareLevels();
    void changingMasterLeavesTheOldOneAlone();
    void lockMenuMakesNoCircle();
    void lockMenuListsTheScenesAsTheyAre_data();
    void lockMenuListsTheScenesAsTheyAre();
    void manyScenesComeAndGo();
    void sessionComesBack();
    void appliesClassGroups();
    void routesMouseToStrategy();
    void opensItsContextMenu();
    void exports();
    void savesAScreenShotOrSaysWhyNot();
};

void SceneTest::ignoresEqualAndNonFiniteLevels()
{
    OvGraphicsScene scene;
    for (const char *name : {"reference", "dynamic", "noise"}) {
        const double before = scene.property(name).toDouble();
        // The last value is a different double that must still count as equal: for -170 it is off
        // by about 1.7e-12.
        for (const double value : {qQNaN(), qInf(), before * (1 + 1e-14)}) {
            scene.setProperty(name, value);
            // Compares with == because QCOMPARE is fuzzy for doubles and would pass even if the
            // scene had taken over the slightly different value.
            QVERIFY(scene.property(name).toDouble() == before);
        }
    }
}

void SceneTest::defaultsSuitTheDevice_data()
{
    QTest::addColumn<VorantixDeviceType>("line");
    QTest::addColumn<int>("sensor");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("dynamic");

    // In the dBm and tesla rows, reference plus dynamic is 0, for example -170 + 170. The rows in
    // volts and volts per metre start at 0 instead.
    QTest::newRow("ZUK4") << VorantixZUK4 << 0 << int(EMU_DBM) << -170.0 << 170.0;
    QTest::newRow("ZU") << VorantixZU << 0 << int(EMU_DBM) << -120.0 << 120.0;
    QTest::newRow("ZL magnetic") << VorantixZL << int(OvSensor::MagneticYZ) << int(EMU_TESLA) << -120.0 << 120.0;
    QTest::newRow("ZL electric") << VorantixZL << int(OvSensor::Electric) << int(EMU_VM) << 0.0 << 120.0;
    QTest::newRow("ZL analog") << VorantixZL << int(OvSensor::Analog) << int(EMU_VOLT) << 0.0 << 120.0;
}

void SceneTest::defaultsSuitTheDevice()
{
    QFETCH(VorantixDeviceType, line);
    QFETCH(int, sensor);

    OvTest::Rig rig(line);
    // The sensor is set before the scene gets the processor, since the defaults are expected to
    // follow from it.
    rig.set(OvVar::Sensor, float(sensor));
    OvGraphicsScene scene;
    scene.setProcessor(&rig.processor);
    QTEST(scene.measureUnitId(), "unit");
    QTEST(scene.reference(), "reference");
    QTEST(scene.dynamic(), "dynamic");
    // The expected noise comes from the processor and not from a column, as it has to match
    // whatever zero level the processor displays.
    QCOMPARE(scene.noise(), rig.processor.displayZeroLevel());
}

void SceneTest::deviceMayGoWhileAwaited()
{
    auto *device = new OvTest::Device(VorantixZL);
    // Without answers the scene has to wait, which opens the gap in which the device can
    // disappear.
    device->answersReads = false;
    OvSweepProcessor processor;
    processor.setDevice(device);
    OvGraphicsScene scene;
    scene.setProcessor(&processor);
    QCOMPARE(scene.measureUnitId(), int(EMU_TESLA));

    // The timer can fire only while events are processed, so the device is deleted inside
    // restoreDefaults(). The device is on the heap for this reason. The scene must then drop the
    // tesla unit of the lost device and end with dBm.
    QTimer::singleShot(0, &scene, [device] { delete device; });
    scene.restoreDefaults();
    QCOMPARE(scene.measureUnitId(), int(EMU_DBM));
}

void SceneTest::processorMayGoWhileAwaited()
{
    // The scene starts with a working processor, so the test can tell whether it ends with none or
    // falls back to the old one.
    OvTest::Rig first;
    OvTest::Device device(VorantixZL);
    device.answersReads = false;
    auto *second = new OvSweepProcessor;
    second->setDevice(&device);
    Scene scene;
    scene.setProcessor(&first.processor);

    // Runs inside the following setProcessor(), while the scene waits for the silent device.
    // Afterwards neither the scene nor its plot may hold the deleted processor.
    QTimer::singleShot(0, &scene, [second] { delete second; });
    scene.setProcessor(second);
    QVERIFY(!scene.processor());
    QVERIFY(!scene.plot->processor());
    QCOMPARE(scene.measureUnitId(), int(EMU_DBM));
}

void SceneTest::outlivesItsProcessor()
{
    Scene master, locked;
    // Held by pointer so that the processor can be destroyed while both scenes live on.
    auto rig = std::make_unique<OvTest::Rig>();
    master.setProcessor(&rig->processor);
    locked.setMasterScene(&master);
    rig->sweep({-90, -40});
    rig.reset();

    // With the processor gone, a level set on the locked scene must still reach its master, and
    // fitting and rendering must still work.
    locked.setNoise(-300);
    locked.adjustLevel();
    QCOMPARE(master.noise(), -300.0);
    QVERIFY(!locked.renderToImage({300, 200}).isNull());

    // A new processor on the master must reach the locked scene and its plot, with the ZU default
    // of -120. This rig is declared after the scenes and is destroyed before them, so they outlive
    // a processor once more at the end.
    OvTest::Rig next(VorantixZU);
    master.setProcessor(&next.processor);
    QCOMPARE(locked.plot->processor(), &next.processor);
    QCOMPARE(locked.reference(), -120.0);
}

void SceneTest::unitChangeFitsOnce()
{
    OvTest::Rig rig;
    Scene scene;
    scene.setProcessor(&rig.processor);
    QSignalSpy fits(&scene, &Scene::adjustLevelTriggered);

    rig.processor.setDisplayUnit(emu_find(EMU_WATT));
    QCOMPARE(scene.noise(), 0.0);
    // In watts the reference does not go below zero: -10 ends as 0.
    scene.setReference(-10);
    QCOMPARE(scene.reference(), 0.0);
    // The unit change leaves one fit to be done with the next sweep. The second, equal sweep must
    // not fit again.
    rig.sweep({10, 20});
    rig.sweep({10, 20});
    QCOMPARE(fits.count(), 1);

    // An id that gives no unit scaling must not stop the fit. The levels 10 and 20 span 10, and a
    // fifth of that below 10 is 8.
    scene.setMeasureUnitById(99);
    scene.adjustLevel();
    QVERIFY(!scene.unitScaling());
    QCOMPARE(scene.reference(), 8.0);
}

void SceneTest::fitsLevels_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<QVector<double>>("levels");
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("dynamic");
    QTest::addColumn<double>("factor");

    // Not a sensor number; fitsLevels() takes a negative value as the sign to use a ZUK4 and leave
    // the sensor alone.
    const int rf = -1;
    const int electric = OvSensor::Electric;
    // The expected reference lies a fifth of the span below the lowest level and the dynamic is
    // 2.6 spans: -90 and -40 span 50, giving -100 and 130. The linear row agrees once divided by
    // its factor 1e-3: 20 and 90 span 70, giving 6 and 182.
    QTest::newRow("dB") << rf << QVector<double>{-90, -40, -60} << -100.0 << 130.0 << 1.0;
    QTest::newRow("all below the noise") << rf << QVector<double>{-180, -190} << -190.0 << 260.0 << 1.0;
    QTest::newRow("linear") << electric << QVector<double>{0.02, 0.09} << 6.0 << 182.0 << 1e-3;
    QTest::newRow("linear, wide") << electric << QVector<double>{5, 50} << 0.0 << 120.0 << 1.0;
    QTest::newRow("single point") << electric << QVector<double>{20} << 0.0 << 42.0 << 1.0;
}

void SceneTest::fitsLevels()
{
    QFETCH(int, sensor);
    QFETCH(QVector<double>, levels);

    OvTest::Rig rig(sensor < 0 ? VorantixZUK4 : VorantixZL);
    if (sensor >= 0)
        rig.set(OvVar::Sensor, float(sensor));
    Scene scene;
    scene.setProcessor(&rig.processor);
    // The sweep follows setProcessor(), so that the scene is already attached when the levels
    // arrive.
    rig.sweep(levels);
    scene.adjustLevel();
    QTEST(scene.reference(), "reference");
    QTEST(scene.dynamic(), "dynamic");
    QTEST(scene.unitScalingFactor(), "factor");
}

void SceneTest::fitsOnlyTheZoom()
{
    OvTest::Rig rig;
    Scene scene;
    scene.setProcessor(&rig.processor);
    rig.sweep({-150, -90, -40, -5, -150});
    const QRectF graph = scene.plot->graphRect();
    // The five points spread evenly over the width, at 0, 0.25, 0.5, 0.75 and 1. The zoom from 0.2
    // to 0.6 leaves -90 and -40, hence the same result as the "dB" row; -150 and -5 must not
    // count.
    scene.plot->zoom({graph.width() * 0.2, 0, graph.width() * 0.4, graph.height()});
    scene.adjustLevel(false);
    QCOMPARE(scene.reference(), -100.0);
    QCOMPARE(scene.dynamic(), 130.0);

    // A reference set by hand a little below the fitted one is kept by this kind of fit and not
    // pulled back to -100.
    scene.setReference(-105);
    scene.adjustLevel(false);
    QCOMPARE(scene.reference(), -105.0);
}

void SceneTest::fitsWithoutProcessor()
{
    Scene scene;
    scene.adjustLevel();
    QCOMPARE(scene.reference(), -170.0);
    // NoLevel as the minimum must not be used as a real level; the reference ends at -190, as when
    // all levels lie below the noise.
    scene.adjustLevelUsingMinMax(Scene::NoLevel, 0, true);
    QCOMPARE(scene.reference(), -190.0);
}

void SceneTest::lockedScenesShareLevels()
{
    OvTest::Rig rig;
    // On the heap, so that the master can be destroyed before the scenes locked to it.
    auto a = std::make_unique<Scene>("A");
    Scene b("B");
    Scene c("C");
    a->setProcessor(&rig.processor);
    a->setReference(-80);
    a->setSceneTitle("Roof");
    // Created after the title of A is set and before locking, so it records just the titles that B
    // takes on.
    QSignalSpy titles(&b, &Scene::sceneTitleChanged);

    a->lockEntry("lock all free scenes to this")->trigger();
    QCOMPARE(b.processor(), &rig.processor);
    QCOMPARE(b.reference(), -80.0);
    // Set on a locked scene, the value has to go up to the master A and from there to C.
    b.setDynamic(55);
    QCOMPARE(a->dynamic(), 55.0);
    QCOMPARE(c.dynamic(), 55.0);

    b.lockEntry("unlock scene from A")->trigger();
    // Locking gives B the title of its master; unlocking keeps that title and adds the name of the
    // former master in parentheses.
    QCOMPARE(QList<QVariantList>(titles), QList<QVariantList>({{"Roof"}, {"Roof - (A)"}}));
    a->setDynamic(66);
    QCOMPARE(b.dynamic(), 55.0);

    // Destroying the master frees C and must also remove the entry of A from its menu.
    a.reset();
    QVERIFY(!c.masterScene());
    QVERIFY(!c.lockEntry("A"));
}

void SceneTest::changingMasterLeavesTheOldOneAlone()
{
    Scene a, b, c;
    a.setReference(-50);
    c.setReference(-70);
    b.setMasterScene(&a);
    // B takes over the -70 of C. If it were still tied to A at that moment, the new level would
    // spread to A and replace its -50.
    b.setMasterScene(&c);
    QCOMPARE(a.reference(), -50.0);
    QCOMPARE(b.reference(), -70.0);
}

void SceneTest::lockMenuMakesNoCircle()
{
    // The name "0" is chosen to resemble the data 0 of the unlock entry; picking that scene must
    // lock to it and not unlock.
    Scene a("A"), b("0"), c("C");
    b.lockEntry("A")->trigger();
    c.lockEntry("0")->trigger();
    QCOMPARE(c.masterScene(), &b);
    // C follows "0", which follows A, so locking A to C would close a circle and the entry is
    // disabled.
    QVERIFY(!a.lockEntry("C")->isEnabled());

    // The menu is bypassed here: setMasterScene() itself has to refuse both the circle and a scene
    // as its own master.
    a.setMasterScene(&c);
    a.setMasterScene(&a);
    QVERIFY(!a.masterScene());
}

void SceneTest::lockMenuListsTheScenesAsTheyAre_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QStringList>("entries");

    const QString lockAll = "lock all free scenes to this";
    const QString free = lockAll + " ['*']";
    // The expected lists leave out the scene itself and keep the others in order of creation.
    // Scenes that follow it, directly or through another, are in parentheses: in "chain", C
    // follows B and B follows A, so A shows (B) and (C). Locking all free scenes skips those
    // already locked, so C stays with B. A "look" before a later step checks that a menu once
    // built does not go stale.
    const struct
    {
        const char *name;
        QStringList steps;
        QString scene;
        QStringList entries;
    } rows[] = {
        {"others in order", {"new A", "new B", "new C"}, "B", {free, "|", "A", "C"}},
        {"renamed", {"new A", "new B", "new C", "name A Roof"}, "C", {free, "|", "Roof", "B"}},
        {"made after a look", {"new A", "new B", "look B", "new C"}, "B", {free, "|", "A", "C"}},
        {"locked", {"new A", "new B", "new C", "B picks A"}, "B", {"unlock scene from A [#0]", "|", "A", "C"}},
        {"locked, from the master", {"new A", "new B", "new C", "look A", "B picks A"}, "A", {free, "|", "(B)", "C"}},
        {"chain", {"new A", "new B", "new C", "B picks A", "C picks B"}, "A", {free, "|", "(B)", "(C)"}},
        {"master renamed",
         {"new A", "new B", "B picks A", "look B", "name A Roof"},
         "B",
         {"unlock scene from Roof [#0]", "|", "Roof"}},
        {"unlocked", {"new A", "new B", "B picks A", "B picks unlock scene from A"}, "A", {free, "|", "B"}},
        {"all free ones locked",
         {"new A", "new B", "new C", "C picks B", "A picks " + lockAll},
         "C",
         {"unlock scene from B [#0]", "|", "A", "B"}},
        {"master destroyed", {"new A", "new B", "new C", "B picks A", "look B", "drop A"}, "B", {free, "|", "C"}},
        {"destroyed", {"new A", "new B", "new C", "look A", "drop B", "new D"}, "A", {free, "|", "C", "D"}},
        {"locked directly", {"new A", "new B", "look B", "B follows A"}, "B", {"unlock scene from A [#0]", "|", "A"}},
    };
    for (const auto &row : rows) {
        // Each row runs twice, once with the menu opened as by a user and once just read, as both
        // ways must give the same entries.
        for (const bool shown : {true, false}) {
            QTest::addRow("%s, %s", row.name, shown ? "shown" : "read")
                << shown << row.steps << row.scene << row.entries;
        }
    }
}

void SceneTest::lockMenuListsTheScenesAsTheyAre()
{
    QFETCH(bool, shown);
    QFETCH(QStringList, steps);
    QFETCH(QString, scene);

    // The key is the name given at "new" and stays the same when the scene is renamed, so later
    // steps still find it.
    std::map<QString, std::unique_ptr<Scene>> scenes;
    const auto lockMenuOf = [&](const QString &key) {
        return shown ? lockMenuShownBy(*scenes.at(key)) : lockMenuReadFrom(*scenes.at(key));
    };
    // "new A", "drop A", "name A Roof", "look A", "A picks <entry>", "A follows B"
    for (const QString &step : qAsConst(steps)) {
        const QStringList words = step.split(' ');
        // Everything from the third word on, since entry texts contain spaces: "A picks lock all
        // free scenes to this" gives "lock all free scenes to this".
        const QString rest = words.mid(2).join(' ');
        if (words[0] == "new")
            scenes[words[1]] = std::make_unique<Scene>(words[1]);
        else if (words[0] == "drop")
            scenes.erase(words[1]);
        else if (words[0] == "name")
            scenes.at(words[1])->setName(rest);
        else if (words[0] == "look")
            lockMenuOf(words[1]);
        else if (words[1] == "picks")
            scenes.at(words[0])->lockEntry(rest)->trigger();
        else if (words[1] == "follows")
            scenes.at(words[0])->setMasterScene(scenes.at(rest).get());
    }

    QTEST(lockMenuOf(scene), "entries");
    // The context menu itself must not change with the steps. The lock entry has to stay last,
    // because the helpers find the lock menu there.
    QCOMPARE(entriesOf(scenes.at(scene)->contextMenu()),
             QStringList({"Auto-Adjust", "Save Image", "Print", "|", "lock to scene"}));
}

void SceneTest::manyScenesComeAndGo()
{
    // The parent run just starts this same test in a child process and waits for it within the
    // bound, so that a hang ends as a failure.
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild(QTest::currentTestFunction(), PatienceMs));
        return;
    }
    std::vector<std::unique_ptr<Scene>> scenes;
    QStringList expected = {"lock all free scenes to this ['*']", "|"};
    for (int i = 0; i < ManyScenes; ++i) {
        scenes.push_back(std::make_unique<Scene>(QString::number(i)));
        // With 300 scenes this expects the names 150 to 298: the first half is destroyed below,
        // and the last scene, 299, does not list itself.
        if (i >= ManyScenes / 2 && i < ManyScenes - 1)
            expected << QString::number(i);
    }
    scenes.erase(scenes.begin(), scenes.begin() + ManyScenes / 2);
    QCOMPARE(lockMenuReadFrom(*scenes.back()), expected);
    scenes.clear();
}

void SceneTest::sessionComesBack()
{
    OvTest::Rig rig;
    OvTest::Rig other;
    QTemporaryDir dir;
    {
        Scene scene;
        scene.setReference(-77);
        scene.setFrequencyScalingLogarithmic(true);
        scene.setProperty("sessionData", "host");
        scene.plot->setRasterAxisVisible(scene.plot->levelAxis, false);
        // Destroyed at the end of the block, which writes pending changes to disk. The copy below
        // would otherwise miss them.
        QSettings settings(dir.filePath("saved.ini"), QSettings::IniFormat);
        scene.saveSession(&settings);
        QCOMPARE(settings.childGroups(), QStringList({"OvGraphicsRasterWidget", "OvGraphicsScene"}));
        // Spoils the saved dynamic, so that the restored scene has to ignore it and show the
        // default of 170.
        settings.setValue("OvGraphicsScene/1/dynamic", "nan");
    }
    // A copy, so that the values really come from the file.
    QVERIFY(QFile::copy(dir.filePath("saved.ini"), dir.filePath("read.ini")));
    QSettings settings(dir.filePath("read.ini"), QSettings::IniFormat);

    Scene scene;
    scene.restoreSession(&settings);
    // The first processor after a restore must not replace the restored levels with its defaults:
    // -77 stays.
    scene.setProcessor(&rig.processor);
    QCOMPARE(scene.reference(), -77.0);
    QCOMPARE(scene.dynamic(), 170.0);
    QVERIFY(scene.isFrequencyScalingLogarithmic());
    QCOMPARE(scene.property("sessionData").toString(), "host");
    QVERIFY(scene.plot->rasterAxes(false).contains(scene.plot->levelAxis));

    // The restored levels are protected just once; a further processor brings the default of -170
    // again.
    scene.setProcessor(&other.processor);
    QCOMPARE(scene.reference(), -170.0);
}

void SceneTest::appliesClassGroups()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("style.ini"), QSettings::IniFormat);
    // The groups are named after classes. The plot is an OvTest::Plot and still has to pick up the
    // group of OvGraphicsRasterWidget.
    settings.setValue("OvGraphicsLayoutScene/reference", -80);
    settings.setValue("OvGraphicsRasterWidget/fontColor", QColor(Qt::red));
    Scene scene;
    scene.applyProperties(&settings);
    QCOMPARE(scene.reference(), -80.0);
    QCOMPARE(scene.plot->fontColor(), QColor(Qt::red));
}

void SceneTest::routesMouseToStrategy()
{
    Scene scene;
    // Becomes null when the strategy is deleted, which the last check relies on.
    const QPointer<RecordingStrategy> strategy = new RecordingStrategy;
    scene.setMouseStrategy(strategy);
    // Setting the current strategy again must not delete it, as a plain replacement would.
    scene.setMouseStrategy(strategy);
    const auto callsForGestures = [&] {
        for (const auto type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseMove,
                                QEvent::GraphicsSceneMouseRelease, QEvent::GraphicsSceneMouseDoubleClick}) {
            QGraphicsSceneMouseEvent event(type);
            QCoreApplication::sendEvent(&scene, &event);
        }
        QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
        QCoreApplication::sendEvent(&scene, &wheel);
        // Hands out the letters and clears them, so that each round starts empty.
        return std::exchange(strategy->calls, {});
    };

    QCOMPARE(callsForGestures(), "pmrdw");
    strategy->consumes = false;
    // The answer of consumesEvent() holds back press, move, release and double click, but not the
    // wheel.
    QCOMPARE(callsForGestures(), "w");
    strategy->consumes = true;
    scene.setMouseHandlingEnabled(false);
    // With mouse handling off, moves still reach the strategy, while the buttons and the wheel do
    // not.
    QCOMPARE(callsForGestures(), "m");

    // The scene owns its strategy and deletes it at once when it is replaced.
    scene.setMouseStrategy(nullptr);
    QVERIFY(!strategy);
}

void SceneTest::opensItsContextMenu()
{
    Scene scene;
    // The disabled case comes first: nothing closes the menu after the enabled one, and it would
    // still be visible.
    for (const bool enabled : {false, true}) {
        scene.setContextMenuEnabled(enabled);
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        QCoreApplication::sendEvent(&scene, &event);
        QCOMPARE(scene.contextMenu()->isVisible(), enabled);
    }
}

void SceneTest::exports()
{
    Scene scene;
    scene.plot->setScrollBarEnabled();
    scene.plot->setBackgroundBrushGraph(Qt::blue);
    scene.setSceneRect(0, 0, 300, 200);
    const QRectF graph = scene.plot->graphRect();

    // The image is much larger than the scene, so the plot has to be laid out anew for it. The
    // blue pixel near the right edge lies in the graph, the black one at the bottom left outside
    // it.
    const QImage image = scene.renderToImage({1024, 768});
    QCOMPARE(image.pixelColor(1010, 20), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(40, 760), QColor(Qt::black));
    // Rendering must leave the layout of the scene as it was.
    QCOMPARE(scene.plot->graphRect(), graph);

    QTemporaryDir dir;
    QPrinter printer;
    // The suffix .pdf makes QPrinter write a PDF file, so no real printer is needed.
    printer.setOutputFileName(dir.filePath("plot.pdf"));
    QVERIFY(scene.print(&printer, true));
    QVERIFY(QFileInfo(printer.outputFileName()).size() > 1000);

    // The folder does not exist, so painting cannot begin and print() has to return false. The
    // expected warning is announced beforehand, and the test fails if it does not come.
    printer.setOutputFileName(dir.filePath("missing/plot.pdf"));
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!scene.print(&printer, false));
}

void SceneTest::savesAScreenShotOrSaysWhyNot()
{
    QString fileName;
    QString warning;
    QTimer user;
    // Plays the user. screenShot() blocks in modal dialogs, and this timer keeps firing in their
    // event loops: it types the name into a file dialog, notes the text of a message box, and
    // accepts either.
    user.callOnTimeout([&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (auto *chooser = qobject_cast<QFileDialog *>(dialog))
            chooser->findChild<QLineEdit *>()->setText(fileName);
        else if (const auto *box = qobject_cast<QMessageBox *>(dialog))
            warning = box->text();
        if (dialog)
            dialog->accept();
    });
    // No interval is given, so it is 0 and the timer fires whenever events are processed.
    user.start();

    Scene scene;
    fileName = QDir::home().filePath("plot.png");
    scene.screenShot();
    QCOMPARE(QImage(fileName).size(), QSize(1024, 768));
    QVERIFY(warning.isEmpty());

    // No image format belongs to this suffix, so saving fails and the message box has to name the
    // file.
    fileName = QDir::home().filePath("plot.unknown");
    scene.screenShot();
    QVERIFY2(warning.startsWith("Failed to save " + fileName), qPrintable(warning));
}

OV_TEST_MAIN(SceneTest)
#include "tst_ovgraphicsscene.moc"

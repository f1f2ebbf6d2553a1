/*
 * Checks the scene factory, whose static functions share one registry across the tests. The
 * built-in types are created, compared with their registered details and driven with sweeps at
 * several sizes. A further type is then registered and must appear last in the list. That entry
 * stays registered, so the test comparing the exact list of labels has to run before it, and Qt
 * Test runs the slots in the order they are declared.
 */
#include "graphics/scenes/base/ovgraphicsscene.h"
#include "graphics/scenes/base/ovgraphicsscenefactory.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QDir>
#include <QTest>

using Factory = OvGraphicsSceneFactory;

class SceneFactoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createsTheBuiltInTypes()
    {
        // Declared before the owner, so the scenes the owner holds are destroyed while the
        // processor still exists.
        OvTest::Rig rig;
        QObject owner;
        QStringList labels;
        const QList<OvGraphicsSceneInfo> types = Factory::sceneInfoList();
        for (const OvGraphicsSceneInfo &type : types) {
            OvGraphicsScene *scene = Factory::create(type.id, &owner);
            QVERIFY(scene);
            QCOMPARE(scene->parent(), &owner);
            QCOMPARE(scene->metaObject()->className(), type.id);
            QCOMPARE(type.icon.pixmap(32).isNull(), type.label == "ChannelPower");
            labels.append(Factory::findLabel(*scene));
            scene->setProcessor(&rig.processor);
        }
        QCOMPARE(labels, QStringList({"Spectrum", "Waterfall", "Limits", "Daylog", "Histogram", "ChannelPower"}));
        // Types are created by id, which is the class name; a label such as "Limits" yields null.
        QVERIFY(!Factory::create("Limits", &owner));

        // Every type takes sweeps at any size, and outlives the device.
        for (const int width : {640, 1, 320}) {
            rig.sweep({-80, -30, -80});
            if (width == 320)
                rig.processor.setDevice(nullptr);
            for (OvGraphicsScene *scene : qAsConst(OvGraphicsScene::scenes)) {
                scene->setSceneRect(0, 0, width, width);
                // The reference moves with the size: -128 at 640, -0.2 at 1 and -64 at 320.
                scene->setReference(-width / 5.0);
                scene->advance();
                OvTest::renderScene(*scene);
            }
        }
    }

    void takesFurtherTypes()
    {
        const Factory::Creator plain = [](QObject *parent) { return new OvGraphicsScene(parent); };
        // Registers the built-in ids first, so that the next registration meets an id already
        // taken and is refused.
        Factory::registerDefaultScenes();
        QCOMPARE(Factory::findLabel(OvGraphicsScene()), QString());
        QVERIFY(!Factory::registerScene("OvGraphicsSpectrumScene", "Mine", {}, {}, plain));
        QVERIFY(Factory::registerScene("OvGraphicsScene", "Plain", {}, {}, plain));

        const std::unique_ptr<OvGraphicsScene> scene(Factory::create("OvGraphicsScene"));
        QCOMPARE(Factory::findLabel(*scene), "Plain");
        QCOMPARE(Factory::sceneInfoList().constLast().label, "Plain");
    }

    void offersIcons()
    {
        // Reads the icons from the compiled-in resources. Adding or removing a chart icon means
        // adapting the count here.
        const QFileInfoList icons = QDir(":/icons/32x32").entryInfoList({"chart_*.png"});
        QCOMPARE(icons.count(), 11);
        for (const QFileInfo &icon : icons)
            QCOMPARE(QImage(icon.filePath()).size(), QSize(32, 32));
    }
};

OV_TEST_MAIN(SceneFactoryTest)
#include "tst_ovgraphicsscenefactory.moc"

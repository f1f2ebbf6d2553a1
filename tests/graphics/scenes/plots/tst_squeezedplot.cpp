/*
 * Squeezes the view of each scene type that the factory lists down to nothing, opens it again and
 * demands the layout it had before. Each type runs in a child process with a time limit, so one
 * that never returns to the event loop fails its own row only. In the child, the scene gets a few
 * sweeps, PlotView ties its size to the viewport, and PlotLayout records geometry and tick counts
 * before and after.
 */
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/scenes/base/ovgraphicslayoutscene.h"
#include "graphics/scenes/base/ovgraphicsscenefactory.h"
#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/widgets/axes/ovgenericrasteraxis.h"
#include "graphics/widgets/base/ovgraphicsrasterwidget.h"
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QGraphicsView>
#include <QTest>

namespace {

/// Keeps its scene as large as its viewport, as hosts do.
class PlotView : public QGraphicsView
{
public:
    explicit PlotView(QGraphicsScene *scene)
        : QGraphicsView(scene)
    {
        // A scroll bar would take room from the viewport, whose size sets the scene rectangle,
        // which in turn decides whether scroll bars are needed.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        scene()->setSceneRect(viewport()->rect());
        QGraphicsView::resizeEvent(event);
    }
};

/// Where the plot of a scene lies and how its axes are divided.
struct PlotLayout
{
    // These are copies, so a layout taken before the squeeze stays as it was while the plot
    // changes.
    QRectF geometry;
    QRectF graph;
    QVector<int> tickCounts;

    explicit PlotLayout(const OvGraphicsRasterWidget &plot)
        : geometry(plot.geometry())
        , graph(plot.graphRect())
    {
        for (const OvGenericRasterAxis *axis : plot.rasterAxes())
            tickCounts.append(axis->tickCount());
    }

    bool operator==(const PlotLayout &other) const
    {
        return geometry == other.geometry && graph == other.graph && tickCounts == other.tickCounts;
    }
};

// QCOMPARE finds this overload through the type of its argument and prints the result on failure.
// Qt Test frees the string with delete[], hence qstrdup().
char *toString(const PlotLayout &layout)
{
    QString ticks;
    for (const int count : layout.tickCounts)
        ticks += QString::number(count) + QLatin1Char(' ');
    return qstrdup(qPrintable(QStringLiteral("plot %1,%2 %3x%4, graph %5,%6 %7x%8, ticks %9")
                                  .arg(layout.geometry.x())
                                  .arg(layout.geometry.y())
                                  .arg(layout.geometry.width())
                                  .arg(layout.geometry.height())
                                  .arg(layout.graph.x())
                                  .arg(layout.graph.y())
                                  .arg(layout.graph.width())
                                  .arg(layout.graph.height())
                                  .arg(ticks)));
}

const QSize FullSize(600, 400);

/// Resizes \a view as a user does and lets the event loop finish what that starts.
void resizeView(QGraphicsView &view, const QSize &size)
{
    view.resize(size);
    // The first pass delivers the resize and pending layout requests, advance() lets the scene do
    // its periodic work at the new size, and the second pass handles what that has posted.
    QCoreApplication::processEvents();
    view.scene()->advance();
    QCoreApplication::processEvents();
}

} // namespace

/// A plot whose view a user drags shut and opens again.
class SqueezedPlotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void comesBack_data();
    void comesBack();

private:
    const std::unique_ptr<OvDataManager> m_manager{OvDataManager::instance()};
};

void SqueezedPlotTest::initTestCase()
{
    // Gives the limit scene a limit to show; comesBack() takes the first name and needs the list
    // not to be empty. Qt Test runs this slot in the child as well, even if only one row is asked
    // for.
    QVERIFY(m_manager->addInternalLimit(new OvLimitIcnirpPopulation(EMU_VM)));
}

void SqueezedPlotTest::comesBack_data()
{
    QTest::addColumn<QString>("type");
    // The tag equals the id, so the parent can name the row to its child, and a type added to the
    // factory is covered without a change here.
    for (const OvGraphicsSceneInfo &info : OvGraphicsSceneFactory::sceneInfoList())
        QTest::newRow(qPrintable(info.id)) << info.id;
}

void SqueezedPlotTest::comesBack()
{
    QFETCH(QString, type);
    if (!OvTest::isChild()) {
        // A plot that cannot lay itself out keeps the event loop, and with it the program, for ever.
        constexpr int TimeoutMs = 30000;
        // The parent only starts the child with "comesBack:" and the type, and takes over its
        // verdict. The code below runs in the child.
        QVERIFY(OvTest::passesInChild(qPrintable(QStringLiteral("comesBack:") + type), TimeoutMs));
        return;
    }

    // Rig, scene and view are declared in this order so that they go in reverse: the view before
    // its scene, the scene before its processor.
    OvTest::Rig rig;
    std::unique_ptr<OvGraphicsScene> scene(OvGraphicsSceneFactory::create(type));
    // The cast is unchecked, so the factory may only list types derived from
    // OvGraphicsLayoutScene.
    auto &plot = static_cast<OvGraphicsLayoutScene &>(*scene);
    if (auto *bars = qobject_cast<OvGraphicsLimitScene *>(scene.get()))
        bars->setLimitByName(m_manager->getLimitNames().constFirst());
    const OvChannelInfo channel(nullptr, OvChannelInfo::Provider, OvFrequency(120, OvFrequency::MHz),
                                OvFrequency(180, OvFrequency::MHz), "Channel");
    if (auto *power = qobject_cast<OvGraphicsChannelPowerScene *>(scene.get()))
        power->widget()->setChannelInfo(&channel);
    scene->setProcessor(&rig.processor);
    scene->setReference(-100.0);
    scene->setDynamic(80.0);
    for (int i = 0; i < 3; ++i)
        rig.sweep({-80, -70, -60, -30, -60, -70, -80});

    PlotView view(scene.get());
    view.resize(FullSize);
    view.show();
    // A hidden widget gets its resize event only when it is shown, so the layout is not settled
    // before this.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Some plots place their texts only once they have been resized.
    resizeView(view, FullSize / 2);
    resizeView(view, FullSize);
    const PlotLayout before(*plot.rasterWidget());
    const QSizeF viewportSize = view.viewport()->size();

    // The smallest of these leave the viewport no room at all, and the host sets a null scene rectangle.
    for (const QList<QSize> &squeezes : {QList<QSize>{{8, 8}, {2, 2}, {1, 1}, {0, 0}}, QList<QSize>{{0, 0}}}) {
        // The first round shrinks step by step, the second jumps from full size to zero.
        for (const QSize &size : squeezes) {
            resizeView(view, size);
            // A layout widget never gets smaller than its minimum. With a viewport of 0 x 0 it
            // must therefore have exactly the minimum size, and otherwise the larger value in each
            // direction.
            const QSizeF minimum = plot.layoutWidget()->effectiveSizeHint(Qt::MinimumSize);
            QCOMPARE(plot.layoutWidget()->size(), QSizeF(view.viewport()->size()).expandedTo(minimum));
        }

        resizeView(view, FullSize);
        // A null rectangle makes a QGraphicsScene derive its extent from its items, so this shows
        // that the viewport is in charge again.
        QCOMPARE(scene->sceneRect(), QRectF(QPointF(), viewportSize));
        QCOMPARE(plot.layoutWidget()->size(), viewportSize);
        QCOMPARE(PlotLayout(*plot.rasterWidget()), before);
        OvTest::renderScene(*scene);
    }
}

OV_TEST_MAIN(SqueezedPlotTest)
#include "tst_squeezedplot.moc"

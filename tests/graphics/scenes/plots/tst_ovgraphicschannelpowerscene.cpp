/*
 * Sends hand-made sweeps through a processor into the channel power scene and checks the bars,
 * texts, tooltips, colours and level fitting that come out. Apart from the antenna gain test,
 * which updates a single bar directly, the tests build a Plot that joins a rig, a recording scene
 * and the scene's widget. Sweeps enter through the rig, and the results are read back from the
 * widget's bars by channel label and trace, or from a rendered image. The expected numbers rest on
 * the points of Levels, which lie 10 MHz apart, and on the fixed level axis that Plot sets up.
 */
#include "core/sweep/profiles/ovprofile.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"
#include "graphics/widgets/channels/ovchannelpowerbar.h"
#include "tests/support/ovtestfields.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QDir>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Power = OvGraphicsChannelPowerWidget;
using Trace = OvSweepProcessor;

/// From 100 to 200 MHz: channel A holds the second to fourth point, B the seventh to tenth.
const QVector<double> Levels = {0, -30, -20, -40, 0, 0, -60, -60, -60, -60, 0};

OvFrequency mhz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

// Records the ranges that the scene is asked to fit. While fits is false the request ends here, so
// the level axis keeps the limits that Plot gave it and positions stay predictable; with fits set,
// the base class applies the range as well.
class RecordingScene : public OvGraphicsChannelPowerScene
{
public:
    void adjustLevelUsingMinMax(double min, double max, bool force) override
    {
        ranges.append({min, max});
        if (fits)
            OvGraphicsChannelPowerScene::adjustLevelUsingMinMax(min, max, force);
    }

    QVector<QPair<double, double>> ranges;
    bool fits = false;
};

/// Shows -100 to 0 dBm, with the channels A, B, one between two points and one out of range.
struct Plot
{
    explicit Plot(OvChannelInfo::RangeType type = OvChannelInfo::Provider)
    {
        // The tree ends with this constructor, so the widget has to work on its own copy and must
        // not keep this pointer.
        OvChannelInfo root(nullptr, OvChannelInfo::Generic, mhz(100), mhz(400), "Band");
        root.appendChild(new OvChannelInfo(&root, type, mhz(110), mhz(130), "A"));
        // Levels has points at 140 and 150 MHz, so a channel from 142 to 148 MHz contains none of
        // them.
        root.appendChild(new OvChannelInfo(&root, type, mhz(142), mhz(148), "Gap"));
        root.appendChild(new OvChannelInfo(&root, type, mhz(160), mhz(190), "B"));
        root.appendChild(new OvChannelInfo(&root, type, mhz(300), mhz(400), "Beyond"));

        scene.setSceneRect(0, 0, 700, 500);
        scene.setProcessor(&rig.processor);
        // The reference is the lower edge of the level axis and the dynamic its span, so the top
        // is -100 + 100 = 0 dBm.
        scene.setReference(-100.0);
        scene.setDynamic(100.0);
        power.setChannelInfo(&root);
    }

    // Finds a bar by the label of its channel and its trace, and returns a copy. If none matches,
    // the result is a default-constructed bar.
    OvChannelPowerBar bar(const QString &channel, int traceId) const
    {
        for (const OvChannelPowerBar &bar : power.bars()) {
            if (bar.channelInfo->label() == channel && bar.traceId == traceId)
                return bar;
        }
        return {};
    }

    // Hands the widget a hover event directly, without a view or a real mouse. The position is in
    // widget coordinates; the handler sets the tooltip, which is read back afterwards.
    QString toolTipAt(const QPointF &position)
    {
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setPos(position);
        scene.sendEvent(&power, &event);
        return power.toolTip();
    }

    // Members are destroyed in reverse order, so the scene goes before the rig whose processor it
    // uses. The reference to the widget has to follow the scene because it is initialised from it.
    OvTest::Rig rig;
    RecordingScene scene;
    Power &power = *scene.widget();
};

} // namespace

class ChannelPowerSceneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void computesValues_data();
    void computesValues();
    void keepsTheAntennaGainInTheMeanPower();
    void ordersAndDrawsTheBarsOfAChannel();
    void drawsTheLinesOfTheLastSweepWithOrWithoutAView();
    void choosesTheNodesThatGetBars();
    void takesTheDefinitionOfTheProfile();
    void fitsLevelsOnceThereAreValues();
    void letsGoOfProcessorAndDevice();
};

// The values are those of channel A, whose points are -30, -20 and -40 dBm at 110, 120 and 130
// MHz.
void ChannelPowerSceneTest::computesValues_data()
{
    QTest::addColumn<Power::ValueMode>("mode");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("value");

    // In milliwatts the three points are 0.001, 0.01 and 0.0001. Their sum of 0.0111 divided by 3
    // is 0.0037 mW, about -24.3 dBm.
    const double meanDbm = 10.0 * std::log10(0.0111 / 3.0);
    // A mean has no point of its own to take a frequency from; the expected field strength uses
    // 130 MHz, the upper end of the channel. The peak row uses 120 MHz, where the strongest point
    // lies.
    const double meanField = OvTest::fieldStrength(meanDbm, 130.0);
    QTest::newRow("peak") << Power::AbsolutePeak << int(EMU_DBM) << -20.0;
    QTest::newRow("peak, V/m") << Power::AbsolutePeak << int(EMU_VM) << OvTest::fieldStrength(-20.0, 120.0);
    // In dBm the average is taken over the decibel figures, (-30 - 20 - 40) / 3 = -30. In watts it
    // is taken over the powers, which gives 3.7e-6 W and not the equivalent of -30 dBm.
    QTest::newRow("mean") << Power::Average << int(EMU_DBM) << -30.0;
    QTest::newRow("mean, W") << Power::Average << int(EMU_WATT) << 3.7e-6;
    // The middle point counts with weight 1 and the two at the channel's edges with 0.01 each,
    // hence the divisor 1.02.
    QTest::newRow("weighted") << Power::WeightedAverage << int(EMU_DBM) << (-0.3 - 20.0 - 0.4) / 1.02;
    QTest::newRow("weighted, W") << Power::WeightedAverage << int(EMU_WATT) << (1e-8 + 1e-5 + 1e-9) / 1.02;
    QTest::newRow("power") << Power::ChannelPower << int(EMU_DBM) << meanDbm;
    QTest::newRow("power, W") << Power::ChannelPower << int(EMU_WATT) << 3.7e-6;
    // Voltage follows from the power across 50 ohms, U = sqrt(P * R).
    QTest::newRow("power, V") << Power::ChannelPower << int(EMU_VOLT) << std::sqrt(3.7e-6 * 50.0);
    QTest::newRow("power, V/m") << Power::ChannelPower << int(EMU_VM) << meanField;
    QTest::newRow("power, dBuV/m") << Power::ChannelPower << int(EMU_DBUVM) << 20.0 * std::log10(meanField * 1e6);
}

void ChannelPowerSceneTest::computesValues()
{
    QFETCH(Power::ValueMode, mode);
    QFETCH(int, unit);
    QFETCH(double, value);

    Plot plot;
    plot.power.setMode(mode);
    plot.rig.sweep(Levels);
    // The unit changes after the sweep and no other sweep follows, so bars that already have a
    // value must be converted too.
    plot.scene.setMeasureUnitById(unit);
    OV_COMPARE_CLOSE(plot.bar("A", Trace::MaximumTrace).value.value, value);
    QVERIFY(plot.bar("Gap", Trace::MaximumTrace).value.isEmpty());
    QCOMPARE(plot.bar("Gap", Trace::MaximumTrace).rect.height(), 0.0);
}

void ChannelPowerSceneTest::keepsTheAntennaGainInTheMeanPower()
{
    OvChannelPowerBar bar;
    bar.beginFrequency = bar.endFrequency = mhz(900);
    // The last argument is the antenna gain of 6 dB. It has to survive the averaging, or the field
    // strength would come out as if the gain were 0.
    const QList<OvMeasurementValue> points = {OvMeasurementValue(-30.0, EMU_DBM, mhz(900), 1, 6.0)};
    for (const auto mode : {Power::ChannelPower, Power::WeightedAverage}) {
        bar.mode = mode;
        // The bar is used for both modes, so the result of the first is cleared before the second
        // is computed.
        bar.value = {};
        bar.updateValue(points, EMU_VM);
        OV_COMPARE_CLOSE(bar.value.value, OvTest::fieldStrength(-30.0, 900.0, 6.0));
    }
}

void ChannelPowerSceneTest::ordersAndDrawsTheBarsOfAChannel()
{
    Plot plot;
    // Averages are switched off so that each channel shows three bars. The secondary trace stays
    // off even though it is requested here.
    plot.power.setTraceEnabled(Trace::AverageTrace, false, false);
    plot.power.setTraceEnabled(Trace::MinimumTrace, true, false);
    plot.power.setTraceEnabled(Trace::HeadTrace, true, false);
    plot.power.setTraceEnabled(Trace::SecondaryTrace, true, true);
    QVERIFY(!plot.power.isTraceEnabled(Trace::SecondaryTrace));
    plot.rig.sweep(Levels);
    // The second sweep is lower at the points of both channels, so the maximum keeps the first
    // sweep while the current and minimum traces follow the second.
    plot.rig.sweep({0, -70, -50, -60, 0, 0, -80, -80, -80, -80, 0});

    QStringList texts;
    // Bars without height, such as those of the gap, are left out. Within a channel the order runs
    // from the highest value to the lowest, so that a shorter bar is drawn over a taller one and
    // stays visible. The minimum trace reports its lowest point, -70 dBm in A, and not its peak of
    // -50. In B, which is wider, the texts carry the trace name.
    for (const OvChannelPowerBar &bar : plot.power.bars()) {
        if (bar.rect.height() > 0.0)
            texts << bar.text;
    }
    QCOMPARE(texts, (QStringList{"-20.0 dBm", "-50.0 dBm", "-70.0 dBm", "Max Hold: -60.0 dBm", "Clear Write: -80.0 dBm",
                                 "Min Hold: -80.0 dBm"}));

    const QRectF graph = plot.power.graphRect();
    // Maps a frequency and a level to widget coordinates. For example, 110 MHz at -20 dBm lies 10
    // % across the graph and 20 % down from its top.
    const auto at = [&](double megahertz, double dbm) {
        return QPointF(graph.x() + (megahertz - 100.0) / 100.0 * graph.width(),
                       graph.y() - dbm / 100.0 * graph.height());
    };
    // The bars stand on a strip 40 pixels high at the bottom of the graph; the tooltip for the
    // channel itself is found within that strip.
    QCOMPARE(plot.bar("A", Trace::MaximumTrace).rect,
             QRectF(at(110, -20), QPointF(at(130, 0).x(), graph.bottom() - 40)));

    const QImage image = OvTest::renderScene(plot.scene);
    // Samples the right part of channel A, at 128 of 130 MHz. The levels probe above every bar,
    // then between the tops at -20, -50 and -70 dBm, and finally below the last, so each colour
    // belongs to a different trace.
    const auto colorAt = [&](double dbm) { return image.pixelColor(plot.power.mapToScene(at(128, dbm)).toPoint()); };
    QCOMPARE(colorAt(-17), QColor(Qt::black));
    QCOMPARE(colorAt(-33), QColor(175, 33, 33));
    QCOMPARE(colorAt(-57), QColor(0, 154, 0));
    QCOMPARE(colorAt(-83), QColor(143, 0, 143));

    // At -75 dBm all three bars overlap, and the topmost, the minimum, answers. At -10 dBm the
    // position is above all of them and the tooltip is cleared.
    QCOMPARE(plot.toolTipAt(at(120, -75)),
             "<html><p style='white-space: pre'>Band A</p><p>Min Hold:<br/>-70.000 dBm @ 110 MHz</p></html>");
    QVERIFY(plot.toolTipAt(QPointF(at(120, 0).x(), graph.bottom() - 30)).contains("Band A (110 MHz - 130 MHz)"));
    QCOMPARE(plot.toolTipAt(at(120, -10)), QString());
}

void ChannelPowerSceneTest::drawsTheLinesOfTheLastSweepWithOrWithoutAView()
{
    // A plot without a view builds its lines only when it is drawn, from the same traces.
    const auto picture = [](bool viewed, bool lines) {
        Plot plot;
        // Declared after the plot so that the view is destroyed before the scene it shows.
        std::unique_ptr<QGraphicsView> view(viewed ? new QGraphicsView(&plot.scene) : nullptr);
        plot.power.setTraceEnabled(Trace::MaximumTrace, true, lines);
        plot.power.setTraceEnabled(Trace::HeadTrace, false, lines);
        plot.rig.sweep(Levels);
        plot.rig.sweep({0, -70, -10, -60, 0, 0, -80, -50, -80, -80, 0});
        // Moving the reference between sweeps changes the scale, so lines kept from the earlier
        // scale would show up as a difference between the two pictures.
        plot.scene.setReference(-90.0);
        plot.rig.sweep({0, -75, -45, -65, 0, 0, -85, -55, -85, -85, 0});
        plot.scene.advance();
        return OvTest::renderScene(plot.scene);
    };
    const QImage drawn = picture(false, true);
    QCOMPARE(drawn, picture(true, true));
    QVERIFY(drawn != picture(false, false));
}

void ChannelPowerSceneTest::choosesTheNodesThatGetBars()
{
    Plot channels(OvChannelInfo::Channel);
    QCOMPARE(channels.power.currentChannelType(), OvChannelInfo::AnyChannel);
    // A, Gap and B overlap the sweep and get one bar for each of five traces. The channel from 300
    // MHz lies outside and gets none.
    QCOMPARE(channels.power.bars().size(), 3 * 5);

    Plot neither(OvChannelInfo::Generic); // the deepest row stands in
    QCOMPARE(neither.power.currentChannelType(), OvChannelInfo::Provider);
    QCOMPARE(neither.power.bars().size(), 3 * 5);

    // The argument is a node of the widget's own tree, so it must be copied before the old tree is
    // released.
    neither.power.setChannelInfo(neither.power.channelInfo()->child(0));
    QCOMPARE(neither.power.channelInfo()->label(), "A");
    QCOMPARE(neither.power.bars().size(), 5);

    // From 180 to 250 MHz only B, which ends at 190, still overlaps; partial overlap is enough.
    channels.rig.setRange(mhz(180), mhz(250));
    QCOMPARE(channels.power.bars().size(), 5);
}

void ChannelPowerSceneTest::takesTheDefinitionOfTheProfile()
{
    // The test owns the shared manager and deletes it at the end, after the plots declared below.
    const std::unique_ptr<OvDataManager> manager(OvDataManager::instance());
    OvProfile written("radio", mhz(110), mhz(130));
    written.setLabel("Radio");
    const QString path = QDir::home().filePath("radio.xml");
    QVERIFY(written.saveToFile(path));
    QVERIFY(manager->addProfileFile(path));
    manager->createChannelInfoFromProfiles();
    // Declared before the plot because the processor is later given its address and must not
    // outlive it.
    OvProfile unknown("unknown", mhz(110), mhz(130));

    Plot plot;
    plot.rig.processor.setProfile(manager->getProfileForId("radio"), false);
    manager->clearChannelInfoData(); // the plot has its own copy
    plot.rig.sweep(Levels);
    QCOMPARE(plot.bar("Radio", Trace::MaximumTrace).value.value, -20.0);

    manager->createChannelInfoFromProfiles();
    OvGraphicsChannelPowerScene late;
    // The processor already has its profile here, so the scene must read it on attaching and
    // cannot wait for a change or a sweep.
    late.setProcessor(&plot.rig.processor);
    QCOMPARE(late.widget()->bars().size(), 5);

    // Without a profile the last definition stays in place, whereas a profile for which the
    // manager has no channels clears it.
    plot.rig.processor.setProfile(nullptr, false);
    QCOMPARE(plot.power.bars().size(), 5);
    plot.rig.processor.setProfile(&unknown, false);
    QVERIFY(!plot.power.channelInfo());
    QVERIFY(plot.power.bars().isEmpty());
}

void ChannelPowerSceneTest::fitsLevelsOnceThereAreValues()
{
    Plot plot;
    plot.power.setTraceEnabled(Trace::AverageTrace, false, false);
    QSignalSpy fittings(&plot.scene, &OvGraphicsScene::adjustLevelTriggered);
    plot.rig.sweep(Levels); // the scene hears of a sweep before the bars do
    // Only the requests made during the next sweep, when the bars already have values, are of
    // interest.
    plot.scene.ranges.clear();
    plot.rig.sweep(Levels);
    // Half of the 40 pixel strip, expressed in dB of the 100 dB axis. In a graph 400 pixels high
    // it would be 5 dB.
    const double margin = 100.0 * 0.5 * 40.0 / plot.power.graphRect().height();
    QCOMPARE(plot.scene.ranges.size(), 2);
    // The range runs from the lowest bar, -60 dBm in B, to the highest, -20 dBm in A. The empty
    // bars of the gap do not widen it.
    QCOMPARE(plot.scene.ranges.first().first, -60.0 - margin);
    QCOMPARE(plot.scene.ranges.first().second, -20.0);
    plot.rig.sweep(Levels);
    QCOMPARE(fittings.count(), 2);

    // With no channels there will never be values to wait for, so a single request must end after
    // one fitting and not repeat with each sweep.
    plot.power.setChannelInfo(nullptr);
    plot.scene.adjustLevelOnce();
    plot.rig.sweep(Levels);
    plot.rig.sweep(Levels);
    QCOMPARE(fittings.count(), 3);
}

void ChannelPowerSceneTest::letsGoOfProcessorAndDevice()
{
    Plot plot;
    plot.scene.fits = true;
    plot.scene.setAutoAdjustLevel(true);
    plot.power.setTraceEnabled(Trace::MaximumTrace, true, true);
    // The width of 10 gives a scene only 5 high, less than the strip under the bars, and is paired
    // with a unit that plain dBm readings cannot be converted to. Passing means getting through
    // the fitting and drawing.
    for (const int width : {900, 10, 400}) {
        plot.rig.sweep(Levels);
        plot.scene.setSceneRect(0, 0, width, width / 2);
        plot.scene.setMeasureUnitById(width == 10 ? EMU_TESLA : EMU_VM);
        OvTest::renderScene(plot.scene);
    }

    plot.rig.processor.setDevice(nullptr);
    plot.power.updateChannels();
    QVERIFY(plot.power.bars().isEmpty());
    OvTest::renderScene(plot.scene);

    QSignalSpy averaging(&plot.rig.processor, &OvSweepProcessor::traceAverageEnabledChanged);
    // On leaving, the scene switches off the averaging that it had enabled in the processor, which
    // is seen as exactly one signal with false.
    plot.scene.setProcessor(nullptr);
    QCOMPARE(averaging, QList<QVariantList>{{false}});
}

OV_TEST_MAIN(ChannelPowerSceneTest)
#include "tst_ovgraphicschannelpowerscene.moc"

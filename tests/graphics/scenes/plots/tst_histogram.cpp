/*
 * Checks the histogram plot by reading colours back from rendered pictures. Plot sets up a scene
 * whose cells lie on a known pixel grid, feeds it sweeps and translates between cells, levels and
 * colours. PlainCounters calculates the same counters in the simplest way, and a long random run
 * compares the two. The other tests cover the drawing modes, fading, resets, blurring and saved
 * settings with small sweeps whose lit cells can be worked out by hand.
 */
#include "data/display/ovcolorlookuptable.h"
#include "graphics/scenes/plots/ovgraphicshistogramlegendwidget.h"
#include "graphics/scenes/plots/ovgraphicshistogramscene.h"
#include "graphics/widgets/axes/ovgenericrasteraxis.h"
#include "graphics/widgets/images/ovgraphicshistogramwidget.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsView>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Histogram = OvGraphicsHistogramWidget;

namespace {

/// Ten by ten cells over -100 to 0 dBm, or as many as asked for, each four pixels wide and high.
struct Plot
{
    // A grid of ten by ten gets ten pixels per cell and any other grid four. Without a view,
    // nothing displays the scene until a picture is rendered.
    explicit Plot(int mode = Histogram::StepMode, bool viewed = true, VorantixDeviceType line = VorantixZUK4,
                  const QSize &cells = QSize(10, 10))
        : rig(line)
        , view(viewed ? &scene : nullptr)
        , cells(cells)
        , pixelsPerCell(cells == QSize(10, 10) ? 10 : 4)
    {
        // With the axes and the scroll bar gone the graph fills the width, so the first column
        // starts at pixel 0 and the first row right below the legend.
        widget.setAxesVisibility(
            {{uint(Qt::AlignLeft | Qt::AlignJustify), false}, {uint(Qt::AlignBottom | Qt::AlignJustify), false}});
        widget.setScrollBarEnabled(false);
        scene.setSceneRect(0, 0, cells.width() * pixelsPerCell, cells.height() * pixelsPerCell + LegendHeight);
        scene.setResolution(pixelsPerCell);
        scene.setDisplayMode(mode);
        // Drained cells turn black at once unless a test asks for fading.
        scene.setFadeoutMaxtime(0);
        scene.setProcessor(&rig.processor);
        scene.setReference(-100.0);
        scene.setDynamic(100.0);
    }

    /// Goes past the processor, which would refuse some of the levels.
    void add(const QVector<double> &levels)
    {
        // The sweep is only counted by sweepFinished(); advance() brings the counts into the
        // picture.
        OvSweep sweep = rig.points(levels);
        widget.sweepFinished(sweep);
        scene.advance();
    }

    /// The level in the middle of \a row.
    double levelOf(int row) const { return -100.0 + (cells.height() - row - 0.5) * 100.0 / cells.height(); }

    QRgb colorIn(const QImage &picture, int column, int row) const
    {
        // Samples the middle of the cell, clear of its edges. Column 3, row 5 is the pixel at 35,
        // 80 in the small grid.
        return picture.pixel(column * pixelsPerCell + pixelsPerCell / 2,
                             row * pixelsPerCell + LegendHeight + pixelsPerCell / 2);
    }
    // Renders the whole scene for a single cell. To look at many cells, render once and use
    // colorIn().
    QRgb colorAt(int column, int row) { return colorIn(OvTest::renderScene(scene), column, row); }
    QRgb colorOf(int count) const
    {
        // The table runs from full to empty: with a size of 5000 a count of 580 looks up 4420. A
        // full counter would land on 0 or below, so the lookup stops at 1.
        return widget.colorLookupTable()->colorAt(float(std::max(scene.bufferSize() - count, 1))).rgb();
    }

    /// The lit rows of each column, such as "45|5|".
    QString litCells()
    {
        QStringList columns;
        for (int column = 0; column < 10; ++column) {
            columns.append(QString());
            for (int row = 0; row < 10; ++row) {
                // The mask drops the alpha, so opaque black counts as unlit.
                if (colorAt(column, row) & RGB_MASK)
                    columns.last() += QString::number(row);
            }
        }
        return columns.join('|');
    }

    static constexpr int LegendHeight = 25;
    // The order of these members matters. The widget is taken from the finished scene, and the
    // scene is destroyed before the rig whose processor it uses.
    OvTest::Rig rig;
    OvGraphicsHistogramScene scene;
    Histogram &widget = *scene.histogramWidget();
    QGraphicsView view;
    const QSize cells;
    const int pixelsPerCell;
};

// Ten empty columns, joined by nine separators.
const QString Nothing = "|||||||||";

/// The counters of a plot as the plain rules have them: every sweep hits, then drains every counter.
struct PlainCounters
{
    explicit PlainCounters(const QSize &cells)
        : columns(cells.width())
        , rows(cells.height())
        , counts(columns * rows, 0)
    {
    }

    // A hit adds a gain that shrinks as the counter fills, plus a refund of 0.5 to 3 times the
    // drain. From 0 the room is 1, so the default gain is 500 and the refund 160. The real
    // counters round the same way, so the int conversions must stay where they are.
    int hit(int count) const
    {
        // A full counter takes no more hits, though the last one may have carried it past the
        // size.
        if (count >= bufferSize)
            return count;
        const double room = double(bufferSize - count / 2) / bufferSize;
        int gain = int(raise * room);
        int refund = int(qBound(0.5, 2.0 * room, 3.0) * drain);
        // Weak hits count a fifth: 500 / 5 + 160 / 5 = 132, or 52 after the drain. A gain of zero
        // leaves the refund whole.
        if (weak && gain >= 1) {
            gain /= 5;
            refund /= 5;
        }
        return count + gain + refund;
    }

    /// Hits the cell in \a row of each column, where -1 hits none; weak hits go from the row down,
    /// where -1 stands for the top.
    void add(const QVector<int> &hitRows)
    {
        for (int column = 0; column < columns; ++column) {
            // A level above the range still fills the whole column of an area, so -1 becomes row
            // 0. For steps it stays -1 and the loop ends at once.
            const int top = weak ? std::max(hitRows[column], 0) : hitRows[column];
            for (int row = top; row >= 0 && row < (weak ? rows : top + 1); ++row)
                counts[row * columns + column] = hit(counts[row * columns + column]);
        }
        // Drains after the hits, so cells just hit lose their share as well.
        drainAll();
    }

    void drainAll()
    {
        for (int &count : counts)
            count = count > drain ? count - drain : 0;
    }

    int bufferSize = 5000;
    // Raise and drain must equal the defaults of the scene, since the random test runs its first
    // rounds without setting them there.
    int raise = 500;
    int drain = 80;
    bool weak = false;
    // Declared before the counters, whose number is calculated from them.
    const int columns;
    const int rows;
    QVector<int> counts;
};

} // namespace

class HistogramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The digits are the lit rows of each column. A sweep of n points makes n - 1 sections across
    // the ten columns.
    void hitsCells_data()
    {
        using Levels = QVector<double>;
        const int step = Histogram::StepMode, line = Histogram::LineMode, area = Histogram::AreaMode;
        QTest::addColumn<int>("mode");
        QTest::addColumn<Levels>("levels");
        QTest::addColumn<QString>("cells");
        // A step takes the level of its end point: -25 dBm lights row 2 and -75 dBm row 7, while
        // -5 dBm only marks the beginning.
        QTest::newRow("steps") << step << Levels{-5, -25, -75} << "2|2|2|2|2|7|7|7|7|7";
        // The noise limit is -90 dBm. The point at -95 is left out, and a single step runs across
        // to the last point.
        QTest::newRow("steps skip noise") << step << Levels{-5, -95, -75} << "7|7|7|7|7|7|7|7|7|7";
        QTest::newRow("steps out of range") << step << Levels{-5, qQNaN(), 15} << Nothing;
        // The line falls 5 dB per column, so it stays in each row of 10 dB for two columns.
        QTest::newRow("flat line") << line << Levels{-11, -61} << "1|1|2|2|3|3|4|4|5|5";
        QTest::newRow("steep line") << line << Levels{-85, -85, -85, -5, -5, -5} << "8|8|8|8|45678|01234|0|0|0|0";
        QTest::newRow("line to a huge level") << line << Levels{-35, -35, 1e30} << "3|3|3|3|3|0123||||";
        QTest::newRow("line through NaN") << line << Levels{-35, -35, qQNaN()} << "3|3|3|3|3|||||";
        // An area reaches from its level down to the bottom row. The section that ends in NaN
        // stays empty.
        QTest::newRow("area") << area << Levels{-75, -75, -85, -85, -85, qQNaN()} << "789|789|789|89|89|89|89|89||";
        QTest::newRow("unknown mode") << 7 << Levels{-35, -35} << Nothing;
    }

    void hitsCells()
    {
        QFETCH(int, mode);
        QFETCH(QVector<double>, levels);
        Plot plot(mode);
        plot.scene.setNoise(-90.0);
        plot.add(levels);
        QTEST(plot.litCells(), "cells");
    }

    // Counters must come out the same with and without a view, although they are drained at
    // different times.
    void countsHits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("viewed");
        QTest::addColumn<QVector<int>>("counts");
        // 660 for the first hit; 580 + 471 + 150 for the second.
        QTest::newRow("in a view") << int(Histogram::StepMode) << true << QVector<int>{580, 1121};
        QTest::newRow("the same without") << int(Histogram::StepMode) << false << QVector<int>{580, 1121};
        QTest::newRow("a fifth for areas") << int(Histogram::AreaMode) << true << QVector<int>{52, 102};
        QTest::newRow("a fifth for areas without") << int(Histogram::AreaMode) << false << QVector<int>{52, 102};
    }

    void countsHits()
    {
        QFETCH(int, mode);
        QFETCH(bool, viewed);
        QFETCH(QVector<int>, counts);
        Plot plot(mode, viewed);
        for (const int count : counts) {
            plot.add({-55, -55});
            // The level of -55 dBm lies in row 5 in all columns; column 3 stands for them.
            QCOMPARE(plot.colorAt(3, 5), plot.colorOf(count));
        }
    }

    void drainsAsIfEverySweepDrainedAll_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("cells");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("mostSweeps");
        QTest::newRow("steps") << int(Histogram::StepMode) << QSize(10, 10) << 40 << 30;
        QTest::newRow("areas") << int(Histogram::AreaMode) << QSize(10, 10) << 40 << 30;
        // Enough cells for the hits to be shared out among threads, and enough sweeps between
        // pictures for them to hit some while further sweeps come in.
        QTest::newRow("areas over many cells") << int(Histogram::AreaMode) << QSize(256, 200) << 12 << 150;
    }

    // Without a view the counters drain only when they are hit or shown, as reports replay them.
    void drainsAsIfEverySweepDrainedAll()
    {
        QFETCH(int, mode);
        QFETCH(QSize, cells);
        QFETCH(int, rounds);
        QFETCH(int, mostSweeps);
        // Made without a view, so that draining is put off.
        Plot plot(mode, false, VorantixZUK4, cells);
        PlainCounters plain(cells);
        plain.weak = mode == Histogram::AreaMode;
        // Low enough that no random level is taken for noise.
        plot.scene.setNoise(-1000.0);
        // Smaller than the default, so that two steps already bring a counter close to full: 580,
        // then about 968.
        plain.bufferSize = 1000;
        plot.scene.setBufferSize(plain.bufferSize);

        // A fixed seed gives the same sweeps on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int round = 0; round < rounds; ++round) {
            // Every fifth round changes drain and raise on both sides. Sweeps counted earlier must
            // still be drained by the old value.
            if (round % 5 == 4) {
                plain.drain = random.bounded(0, 200);
                plain.raise = random.bounded(50, 600);
                plot.scene.setDrain(plain.drain);
                plot.scene.setRaise(plain.raise);
            }
            for (int sweeps = random.bounded(1, mostSweeps); sweeps > 0; --sweeps) {
                // A point for each column gives one step or area in each; the first leads up to them.
                QVector<int> rows(cells.width());
                QVector<double> levels{plot.levelOf(cells.height() / 2)};
                for (int &row : rows) {
                    row = random.bounded(-1, cells.height());
                    // A level of 10 dBm lies above the range: a step hits nothing there, an area
                    // its whole column.
                    levels.append(row < 0 ? 10.0 : plot.levelOf(row));
                }
                if (mode == Histogram::AreaMode) {
                    // An area takes a column's level from the point at its left, a step from the
                    // point at its right. The rows therefore move on by one: the first column gets
                    // the middle row of the leading point, and the last random row drops out.
                    rows.prepend(rows.takeLast());
                    rows[0] = cells.height() / 2;
                }
                OvSweep sweep = plot.rig.points(levels);
                // No advance() here: the sweeps of a round pile up, and the widget has to catch up
                // on all their drains at the end.
                plot.widget.sweepFinished(sweep);
                plain.add(rows);
            }
            plot.scene.advance();

            const QImage picture = OvTest::renderScene(plot.scene);
            for (int cell = 0; cell < plain.counts.size(); ++cell) {
                const int count = plain.counts[cell];
                // An empty counter is black, not the colour for a count of zero.
                const QRgb expected = count > 0 ? plot.colorOf(count) : qRgb(0, 0, 0);
                if (plot.colorIn(picture, cell % cells.width(), cell / cells.width()) != expected)
                    QFAIL(qPrintable(QString("cell %1 after round %2: count %3").arg(cell).arg(round).arg(count)));
            }
        }
    }

    void survivesOddSettings()
    {
        Plot plot;
        // The largest raise makes an overflow likely if the sum is not held in check. Two hits
        // must fill a buffer of any valid size, which shows as pure red; sizes below 1 show
        // nothing.
        plot.scene.setRaise(INT_MAX);
        for (const int size : {INT_MIN, 0, 1, 5000, INT_MAX}) {
            plot.scene.setBufferSize(size);
            plot.add({-55, -55});
            plot.add({-55, -55});
            QCOMPARE(plot.colorAt(3, 5), size < 1 ? qRgb(0, 0, 0) : qRgb(255, 0, 0));
        }
        // An unknown unit must leave the levels as they are, so -35 dBm still lights row 3.
        plot.scene.setMeasureUnitById(99);
        plot.add({-35, -35});
        QCOMPARE(plot.litCells(), "3|3|3|3|3|3|3|3|3|3");
        // A range of no height has no rows to hit.
        plot.scene.setDynamic(0.0);
        plot.add({-100, -55});
        QCOMPARE(plot.litCells(), Nothing);
    }

    void fadesDrainedCells()
    {
        Plot plot;
        // A weak raise lets the cell run dry quickly: the first sweep leaves 20 + 160 - 80 = 100,
        // the next two 20 and 0.
        plot.scene.setRaise(20);
        plot.scene.setFadeoutMaxtime(INT_MAX); // the least step, however slow the machine
        for (const double level : {-55, -15, -15})
            plot.add({level, level});
        const int blue = qBlue(plot.colorAt(3, 5));
        QVERIFY(blue > 240 && blue < 255);
        plot.add({-15, -15});
        // The empty cell now fades, and the smallest step takes 3 off the blue with each picture.
        QCOMPARE(qBlue(plot.colorAt(3, 5)), blue - 3);

        plot.scene.setFadeoutMaxtime(0);
        plot.add({-15, -15});
        QCOMPARE(plot.litCells(), "1|1|1|1|1|1|1|1|1|1");
    }

    void startsAnew()
    {
        Plot plot;
        plot.rig.sweep({-55, -55});
        QCOMPARE(plot.litCells(), "5|5|5|5|5|5|5|5|5|5");
        // Three points instead of two start the counting anew, so row 5 is gone and not merely
        // drained.
        plot.add({-15, -15, -15});
        QCOMPARE(plot.litCells(), "1|1|1|1|1|1|1|1|1|1");
        plot.scene.setReference(-90.0);
        QCOMPARE(plot.litCells(), Nothing);

        plot.add({-15, -15, -15});
        plot.rig.setRange(OvFrequency(150, OvFrequency::MHz), OvFrequency(150, OvFrequency::MHz));
        QCOMPARE(plot.litCells(), Nothing);
        plot.add({-5, -15, -25});
        // The reference was moved to -90, so the top is 10 dBm: -15 now falls in row 2 and -25 in
        // row 3.
        QCOMPARE(plot.litCells(), "2|2|2|3|3|3||||");
    }

    void limitsRowsForTheBroadbandDetector()
    {
        Plot plot(Histogram::StepMode, true, VorantixZU);
        plot.rig.set(OvVar::ReceiverConfiguration, 1.0f);
        plot.scene.setDynamic(0.07); // two rows
        plot.add({-99.99, -99.99});
        // Two rows share 0.07 dB, so the lower one reaches up to -99.965 dBm and contains the
        // level. It covers half the height, which is five of the ten sampled rows.
        QVERIFY(plot.litCells().startsWith("56789|"));
    }

    // One plot blurs bit by bit as sweeps arrive, the other blurs the final counts in one go. The
    // pictures have to be equal, or the edges of the updated regions would show.
    void blursChangesWithoutSeams()
    {
        Plot piecemeal, atOnce;
        piecemeal.scene.setGaussRadius(3);
        for (Plot *plot : {&piecemeal, &atOnce}) {
            // Without draining, row 3 from the first sweep is still there beside row 5 from the
            // second.
            plot->scene.setDrain(0);
            plot->add({-35, -35});
            OvSweep sweep = plot->rig.points({-55, -55});
            plot->widget.sweepFinished(sweep);
            OvTest::renderScene(plot->scene); // a repaint ahead of advance() loses nothing
            plot->scene.advance();
        }
        atOnce.scene.setGaussRadius(3);
        atOnce.scene.advance();
        // The blur lights two more rows on either side, from 3 up to 1 and from 5 down to 7.
        QVERIFY(atOnce.litCells().startsWith("1234567|"));
        QCOMPARE(OvTest::renderScene(piecemeal.scene), OvTest::renderScene(atOnce.scene));
    }

    void signalsAndRestoresSettings()
    {
        OvGraphicsHistogramScene saved;
        QSignalSpy resolutions(&saved, &OvGraphicsHistogramScene::resolutionChanged);
        for (const int factor : {2, 3, 3, 4})
            saved.setResolution(factor);
        QCOMPARE(QList<QVariantList>(resolutions), QList<QVariantList>({{3}, {3}}));

        // Declared before the settings, so the folder is removed only after they have written and
        // closed their file.
        const QTemporaryDir folder;
        QSettings session(folder.filePath("session.ini"), QSettings::IniFormat);
        saved.setBufferSize(800);
        saved.setDrain(5);
        saved.setDynamic(40.0);
        saved.saveSession(&session);

        OvGraphicsHistogramScene restored;
        QSignalSpy sizes(&restored, &OvGraphicsHistogramScene::bufferSizeChanged);
        restored.restoreSession(&session);
        QCOMPARE(restored.drain(), 5);
        QCOMPARE(restored.resolution(), 2);
        // Restoring sends no bufferSizeChanged, so the legend has to take the new size some other
        // way; its axis ending at 800 shows that it does.
        QVERIFY(sizes.isEmpty());
        // A layout returns its items as QGraphicsLayoutItem, which is no QObject, so qobject_cast
        // cannot be used.
        const auto *legend = dynamic_cast<OvGraphicsHistogramLegendWidget *>(restored.layout()->itemAt(0));
        QCOMPARE(legend->rasterAxes().constFirst()->upperBoundary(), 800.0);
    }
};

OV_TEST_MAIN(HistogramTest)
#include "tst_histogram.moc"

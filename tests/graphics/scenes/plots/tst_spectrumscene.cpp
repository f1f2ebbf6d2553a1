/*
 * Drives a spectrum scene from outside and judges it by three things: the text of its header, its
 * getters and its rendered pixels. Each test builds its own Spectrum fixture, which bundles a rig
 * with processor and device, the scene and its plot, and then feeds it sweeps or device variables.
 * Header checks go through refreshedHeader(), mostly inside QTRY macros, because a single refresh
 * may come to nothing. Session tests write the settings to an INI file and read them back, once
 * intact and once with each value overwritten by nonsense.
 */
#include "core/device/gps/ovgpsloggerdevice.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestspectrum.h"

#include <QGraphicsTextItem>
#include <QSettings>
#include <QSignalSpy>

using OvTest::Spectrum;
using Variables = QMap<int, float>;
// Lets the enum travel through a QTest data column and come back out with QFETCH.
Q_DECLARE_METATYPE(VorantixDeviceType)

namespace {

// Finds the header by its cyan text alone, so a second cyan text item in the scene would make the
// result ambiguous. Gives null when there is none, which the compact scene relies on;
// refreshedHeader() needs a scene that has one.
const QGraphicsTextItem *headerOf(const QGraphicsScene &scene)
{
    for (QGraphicsItem *item : scene.items()) {
        const auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item);
        if (text && text->defaultTextColor() == Qt::cyan)
            return text;
    }
    return nullptr;
}

/// Refreshes the header, which may drop the request, and gives its text as "Center: 150 MHz|RBW: ...".
QString refreshedHeader(OvGraphicsSpectrumScene &scene)
{
    scene.updateHeaderItems();
    scene.updateHeaderHtml();
    // The plain text puts name and value on separate lines, so "Center\n: 150 MHz\nRBW" becomes
    // "Center: 150 MHz|RBW". The "\n:" has to be joined first, or it would turn into a separator
    // as well.
    return headerOf(scene)->toPlainText().replace("\n:", ":").replace('\n', '|');
}

// Its calibration date lies a settable number of days before today, so a test can cross the limit
// without depending on the calendar.
class AgedDevice : public OvTest::Device
{
public:
    int age = 0;
    QDate lastCalibrationDate() const override { return QDate::currentDate().addDays(-age); }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data only
// fills the table for its namesake, which then runs once per row.
class SpectrumSceneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsTheActiveTracesInsideTheZoom();
    void listsTheSettings_data();
    void listsTheSettings();
    void reportsThePosition();
    void warnsOfCalibrationAndUnit();
    void dropsHeaderColumnsThatDoNotFit();
    void comesBackFromASession();
    void followsItsMaster();
    void survivesNonsenseInASession();
    void drawsWithoutProcessorDeviceOrSize_data();
    void drawsWithoutProcessorDeviceOrSize();
};

void SpectrumSceneTest::fitsTheActiveTracesInsideTheZoom()
{
    Spectrum s;
    // The maximum trace still holds the first peak after the second sweep, so both count when the
    // level is fitted.
    s.plot.enableProcessorTrace(OvSweepProcessor::MaximumTrace);
    s.sweepPeak(48, -40.0);
    s.sweepPeak(80, -80.0);

    s.plot.adjustLevel(true);
    QCOMPARE(s.scene.reference(), -100.0);
    QCOMPARE(s.plot.dynamic(), 130.0);

    // Only the weaker peak at 80 lies in the right half. The fitted range then runs from -92 to
    // -66, below the peak of -40 that was zoomed out.
    QRectF rightHalf = s.plot.graphRect();
    rightHalf.setLeft(rightHalf.center().x());
    s.plot.setZoomRect(rightHalf);
    s.scene.adjustLevel();
    QCOMPARE(s.plot.reference(), -92.0);
    QCOMPARE(s.scene.dynamic(), 26.0);
}

void SpectrumSceneTest::listsTheSettings_data()
{
    QTest::addColumn<VorantixDeviceType>("line");
    QTest::addColumn<Variables>("variables");
    QTest::addColumn<QStringList>("cells");

    // A row lists only the cells it is about; the variables it doesn't name keep the values of the
    // rig. This is the row with "(Uncal)", for which the header must also carry a tooltip.
    QTest::newRow("ZUK4") << VorantixZUK4
                          << Variables{{OvVar::AttenuationFactor, -10}, {OvVar::SweepFrequencyPoints, 5000}}
                          << QStringList{"Center: 150 MHz",    "Span: 100 MHz",
                                         "Attenuator: auto",   "Samples: 0 (1280)",
                                         "Detector: RMS",      "Preamplifier: Disabled",
                                         "GPS: NOT CONNECTED", "Sampletime: 100 ms (Uncal)"};
    // The step of 0.5 counts in MHz and gives 500 kHz; the video bandwidth shows the same value
    // although it isn't set here.
    QTest::newRow("K5") << VorantixK5 << Variables{{OvVar::RBWFrequencySteps, 0.5f}, {OvVar::SweepTime, 200}}
                        << QStringList{"RBW: 500 kHz", "VBW: 500 kHz", "Sampletime: 200 ms"};
    // A bandwidth code without a known meaning has to appear as a dash and not as a wrong number.
    QTest::newRow("unknown bandwidth") << VorantixZU << Variables{{OvVar::VideoBandwidth, 77}}
                                       << QStringList{"VBW: -", "Detector: -", "Attenuator: 0 dB"};
    QTest::newRow("broadband") << VorantixZU << Variables{{OvVar::ReceiverConfiguration, 1}}
                               << QStringList{"Center: -", "RBW: -", "Detector: Powermeter"};
    QTest::newRow("one axis") << VorantixZL << Variables{{OvVar::UnitScale, 1}}
                              << QStringList{"Detector: Magnetic X", "Center: 150 kHz"};
    QTest::newRow("three axes") << VorantixZL << Variables{{OvVar::Sensor, 3}, {OvVar::Dimension, 2}}
                                << QStringList{"Detector: Static 3D"};
    QTest::newRow("electric") << VorantixZL << Variables{{OvVar::Sensor, 6}} << QStringList{"Detector: Electric"};
}

void SpectrumSceneTest::listsTheSettings()
{
    QFETCH(VorantixDeviceType, line);
    QFETCH(Variables, variables);
    QFETCH(QStringList, cells);

    Spectrum s(line);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        s.rig.set(vid_t(it.key()), it.value());

    // Whole cells are compared, as a plain search for "VBW: -" would also accept "VBW: -5". The
    // message refreshes the header once more, so a failure shows its current text.
    for (const QString &cell : qAsConst(cells))
        QTRY_VERIFY2(refreshedHeader(s.scene).split('|').contains(cell), qPrintable(refreshedHeader(s.scene)));
    QCOMPARE(refreshedHeader(s.scene).contains("VBW"), line != VorantixZL);
    // The tooltip exists exactly when the header says "Uncal".
    QCOMPARE(headerOf(s.scene)->toolTip().isEmpty(), !refreshedHeader(s.scene).contains("Uncal"));
}

void SpectrumSceneTest::reportsThePosition()
{
    Spectrum s;
    auto *logger = new OvGpsLoggerDevice;
    s.rig.device.connectGpsDevice(logger);
    // A connected logger that has not delivered a record counts as connected but without data, and
    // the position stays a dash.
    QTRY_VERIFY(refreshedHeader(s.scene).contains("GPS: NO DATA|Latitude: -"));

    OvGeoData record;
    record.setFlag(OvGeoData::FlagReceived, OvGeoData::SourceGps, true, false);
    // Positions come as degrees times 100 plus minutes: 5030 is 50 degrees and 30 minutes, thus
    // 50.5, and -615 is -(6 + 15/60), thus -6.25.
    record.latitude = 5030.0f;
    record.longitude = -615.0f;
    record.satellites = 3;
    logger->playGeoData(record);
    QTRY_VERIFY(refreshedHeader(s.scene).contains("GPS: OUTDATED DATA|Latitude: 50.5 °|Longitude: -6.25 °"));

    // The fourth satellite alone turns the same position from outdated to active.
    record.satellites = 4;
    logger->playGeoData(record);
    QTRY_VERIFY(refreshedHeader(s.scene).contains("GPS: ACTIVE"));
}

void SpectrumSceneTest::warnsOfCalibrationAndUnit()
{
    // Declared before the fixture, so it is destroyed after the processor that refers to it.
    AgedDevice device;
    Spectrum s;
    s.rig.processor.setDevice(&device);
    // 750 days are the last age without a warning, 751 the first with one. No signal announces the
    // change, so the date has to be read anew at each refresh.
    device.age = 750;
    QVERIFY(!refreshedHeader(s.scene).contains("DEVICE CALIBRATION OUTDATED"));
    device.age = 751;
    QVERIFY(refreshedHeader(s.scene).contains("DEVICE CALIBRATION OUTDATED"));

    OvCalibrationData antenna;
    // The header is built as HTML, where a bare "<" would start a tag and swallow the rest of the
    // label.
    antenna.setLabel("Horn <6 GHz");
    s.rig.processor.setAntenna(antenna);
    QTRY_VERIFY(refreshedHeader(s.scene).contains("Antenna: Horn <6 GHz"));
    QVERIFY(refreshedHeader(s.scene).contains("WRONG UNIT FOR ANTENNA"));
    // The warning depends on antenna and display unit together: it shows with the initial unit and
    // goes with this one, while the antenna stays set.
    s.rig.processor.setDisplayUnit(emu_find(EMU_DBUVM));
    QVERIFY(!refreshedHeader(s.scene).contains("WRONG UNIT FOR ANTENNA"));
}

void SpectrumSceneTest::dropsHeaderColumnsThatDoNotFit()
{
    Spectrum s;
    QTRY_VERIFY(refreshedHeader(s.scene).contains("Center"));
    // The same item is watched to the end of the test, so resizing must change the header in place
    // and not replace it.
    const QGraphicsTextItem *header = headerOf(s.scene);

    s.scene.setSceneRect(0, 0, 2000, 600);
    QVERIFY(header->isVisible() && header->toPlainText().contains("Antenna"));
    QVERIFY(qAbs(header->sceneBoundingRect().center().x() - s.at(0.5, 0).x()) <= 1);

    // With a marker and less width, the header must give up its antenna column and end at least
    // 399 pixels before the right edge of the plot.
    s.plot.markerList()->addMarker(OvSpectrumMarker::Max, 0);
    s.scene.setSceneRect(0, 0, 1200, 600);
    QVERIFY(header->isVisible() && !header->toPlainText().contains("Antenna"));
    QVERIFY(header->sceneBoundingRect().right() <= s.at(1, 0).x() - 399);

    s.scene.setSettingsOverlayVisible(false);
    QVERIFY(!header->isVisible());
    // Switching the overlay on does not overrule the width: at 820 pixels there is no room, and
    // the header stays hidden.
    s.scene.setSceneRect(0, 0, 820, 600);
    s.scene.setSettingsOverlayVisible(true);
    QVERIFY(!header->isVisible());

    const OvGraphicsSpectrumScene compact(nullptr, true);
    QVERIFY(!headerOf(compact) && !compact.spectrumWidget()->isTraceControlsVisible());
}

void SpectrumSceneTest::comesBackFromASession()
{
    const QString path = QDir::home().filePath("session.ini");
    Spectrum saved;
    Spectrum restored;
    saved.scene.setReference(-95.0);
    saved.scene.setDynamic(80.0);
    saved.scene.setFrequencyScalingLogarithmic(true);
    saved.plot.setProcessorTraceMask(0b11);
    saved.plot.setSmoothLines(true);
    saved.plot.setSmoothLinesFilled(true);
    saved.plot.setEnableIndicator(true);
    saved.plot.setChannelInfoEnabled(false);
    saved.plot.setRasterAxisVisible(saved.plot.rasterAxes().first(), false);
    {
        // The QSettings object writes its file at the latest when the block destroys it, and the
        // file is read right after.
        QSettings settings(path, QSettings::IniFormat);
        saved.plot.markerList()->storeSetup(&settings, "mine");
        saved.scene.saveSession(&settings);
    }

    // A copy, because QSettings would answer for the same file from memory.
    QSettings settings(OvTest::writeFile(path + ".copy", OvTest::readFile(path)), QSettings::IniFormat);
    // The spy has to exist before the restore, which announces the marker setup by its name only.
    // If no signal came, value(0) yields an empty string and the comparison fails without reading
    // past the end.
    const QSignalSpy setup(&restored.plot, &OvGraphicsSpectrumWidget::markerSetupRequested);
    restored.scene.restoreSession(&settings);
    QCOMPARE(setup.value(0).value(0).toString(), "mine");
    QVERIFY(!restored.plot.isChannelInfoEnabled());

    for (Spectrum *s : {&saved, &restored}) {
        // Without the header and with the same peak in both, a differing pixel can only come from
        // a setting that was not restored.
        s->scene.setSettingsOverlayVisible(false);
        s->sweepPeak(40, -30.0);
    }
    QCOMPARE(OvTest::renderScene(restored.scene), OvTest::renderScene(saved.scene));
}

void SpectrumSceneTest::followsItsMaster()
{
    Spectrum master;
    OvGraphicsSpectrumScene locked;
    // The locked scene is given no processor of its own and takes the one of its master. Settings
    // then pass both ways: the reference goes up to the master, the logarithmic scale comes down
    // from it.
    locked.setMasterScene(&master.scene);
    QCOMPARE(locked.spectrumWidget()->processor(), &master.rig.processor);

    locked.spectrumWidget()->setReference(-80.0);
    QCOMPARE(master.plot.reference(), -80.0);
    master.plot.setFrequencyScalingLogarithmic(true);
    QVERIFY(locked.spectrumWidget()->isFrequencyScalingLogarithmic());
}

void SpectrumSceneTest::survivesNonsenseInASession()
{
    const QStringList nonsense = {"nan", "inf", "-1e308", "1e308", "0", "-7", "99", "/", "text:1"};
    for (const QString &value : nonsense) {
        Spectrum s;
        s.plot.markerList()->addMarker(OvSpectrumMarker::Max, 0);
        s.sweepPeak(40, -30.0);

        QSettings settings(QDir::home().filePath("nonsense.ini"), QSettings::IniFormat);
        // Saving first yields the keys the scene really uses. Each of them then gets the same bad
        // value, whatever type it had.
        s.scene.saveSession(&settings);
        for (const QString &key : settings.allKeys())
            settings.setValue(key, value);
        s.scene.restoreSession(&settings);

        // The restored value may have switched traces off, so one is enabled again to give drawing
        // and level fitting something to work on.
        s.plot.enableProcessorTrace(OvSweepProcessor::HeadTrace);
        s.sweepPeak(50, -30.0);
        OvTest::renderScene(s.scene);
        s.scene.adjustLevel();
        QVERIFY2(std::isfinite(s.plot.reference()) && std::isfinite(s.plot.dynamic()), qPrintable(value));
    }
}

void SpectrumSceneTest::drawsWithoutProcessorDeviceOrSize_data()
{
    QTest::addColumn<bool>("withProcessor");
    QTest::addColumn<bool>("withDevice");
    QTest::newRow("no processor") << false << false;
    QTest::newRow("device deleted") << true << false;
    QTest::newRow("ready") << true << true;
}

void SpectrumSceneTest::drawsWithoutProcessorDeviceOrSize()
{
    QFETCH(bool, withProcessor);
    QFETCH(bool, withDevice);

    Spectrum s;
    s.plot.markerList()->addMarker(OvSpectrumMarker::Max, 0);
    s.plot.setProcessorTraceMask(~0u);
    s.sweepPeak(40, -30.0);
    if (!withProcessor) {
        s.scene.setProcessor(nullptr);
    } else if (!withDevice) {
        // The device dies at the end of this block while the processor has been set to it, so what
        // follows runs after its deletion.
        OvTest::Device shortLived;
        s.rig.processor.setDevice(&shortLived);
    }

    // The sizes go from empty over a single pixel and a flat strip to an ordinary one. The last
    // one stays in force for the checks after the loop.
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(2000, 3), QSize(400, 300)}) {
        s.scene.setSceneRect(QRectF(QPointF(), size));
        s.plot.clearAllTraces();
        s.scene.advance();
        s.scene.adjustLevel();
        s.scene.renderToImage(size);
    }
    // A missing processor and a deleted device look alike in the header: both leave the centre
    // frequency as a dash.
    QTRY_VERIFY(refreshedHeader(s.scene).contains(withDevice ? "Center: 150 MHz" : "Center: -"));
    QVERIFY(OvTest::renderScene(s.scene).pixelColor(s.at(0, 0.9)) != Qt::black); // the frame
}

OV_TEST_MAIN(SpectrumSceneTest)
#include "tst_spectrumscene.moc"

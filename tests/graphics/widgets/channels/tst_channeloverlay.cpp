/*
 * Checks how a tree of channel definitions becomes rows of coloured bands and how a widget shows
 * them. The layout tests hand a Band to OvChannelLayout and read back levels, bands and stacked
 * entries. The widget tests put a Band into an Overlay and read tool tips and rendered pixels. The
 * layout works on a copy, so a changed Band has to be set again.
 */
#include "data/channels/ovchannelinfo.h"
#include "graphics/widgets/channels/ovchannellayout.h"
#include "graphics/widgets/channels/ovgraphicschannelwidget.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>

namespace {

OvFrequency mhz(int value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

/// "Band", 100 to 200 MHz, with the providers "A" at 110 to 140 and "B" at 160 to 190 MHz.
struct Band : OvChannelInfo
{
    Band()
        : OvChannelInfo(nullptr, Direction, mhz(100), mhz(200), "Band")
    {
        appendChild(new OvChannelInfo(this, Provider, mhz(110), mhz(140), "A"));
        appendChild(new OvChannelInfo(this, Provider, mhz(160), mhz(190), "B"));
    }
};

/// An overlay of 1000 x 300 pixels.
struct Overlay
{
    explicit Overlay(const OvChannelInfo &definition)
    {
        scene.setSceneRect(0, 0, 1000, 300);
        scene.addItem(&widget);
        widget.setGeometry(scene.sceneRect());
        widget.setChannelInfo(&definition);
    }

    QString toolTipAt(const QPointF &pos)
    {
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setPos(pos);
        scene.sendEvent(&widget, &event);
        return widget.toolTip();
    }

    // Declared before the widget and so destroyed after it: a scene deletes the items it still
    // holds, and this widget is a member, not a heap object.
    QGraphicsScene scene;
    OvGraphicsChannelWidget widget;
};

} // namespace

class ChannelOverlayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAndColoursBands();
    void copiesOnlyAChangedDefinition();
    void generatesDefinedChannels();
    void stacksRows_data();
    void stacksRows();
    void describesTheBandUnderThePointer();
    void redrawsAndHighlights();
};

void ChannelOverlayTest::namesAndColoursBands()
{
    Band band;
    band.child(1)->setData(OvChannelInfo::CommentColumn, "new");
    OvChannelLayout layout;
    layout.setDefinition(&band);
    QCOMPARE(layout.levelCount(), 2);
    QCOMPARE(layout.matchingLevelCount(OvChannelInfo::Provider), 1);

    // Asks the layout anew at each use. "A" ends at 140 MHz, so 150 to 200 MHz holds the band
    // itself and "B".
    const auto upperHalf = [&layout] { return layout.bands(mhz(150), mhz(200)); };
    QCOMPARE(upperHalf().size(), 2);
    QCOMPARE(upperHalf().at(0).color, QColor(0, 0, 255, 60));
    QCOMPARE(upperHalf().at(1).text, "B (new)");

    // "A" is out of range, and "B" keeps the colour of its position.
    layout.setDynamicColors(true);
    QCOMPARE(upperHalf().at(1).color, QColor(150, 100, 220, 120));

    band.setData(OvChannelInfo::ColorColumn, QColor(Qt::red));
    layout.setDefinition(&band);
    QCOMPARE(upperHalf().at(0).color, QColor(255, 0, 0, 120));
    QCOMPARE(upperHalf().at(1).color, QColor(0, 0, 255, 105));
}

void ChannelOverlayTest::copiesOnlyAChangedDefinition()
{
    Band band;
    OvChannelLayout layout;
    QVERIFY(!layout.setDefinition(nullptr));
    QVERIFY(layout.setDefinition(&band));
    QVERIFY(!layout.setDefinition(&band));
    QVERIFY(!layout.setDefinition(layout.definition()));

    band.child(0)->setData(OvChannelInfo::NameColumn, "C");
    QVERIFY(layout.setDefinition(&band));
    // The argument lies inside the tree that this call replaces, so the new copy must be complete
    // before the old tree goes.
    QVERIFY(layout.setDefinition(layout.definition()->child(0)));
    QCOMPARE(layout.definition()->label(), "C");

    QVERIFY(layout.setDefinition(nullptr));
    QCOMPARE(layout.levelCount(), 0);
}

void ChannelOverlayTest::generatesDefinedChannels()
{
    Band band;
    // Three channels of 10 MHz without gaps fill "A" from 110 to 140 MHz; with the band, "A" and
    // "B" they make six entries. They appear in the layout's copy, so the Band gains no children
    // and setting it again counts as unchanged.
    band.child(0)->setChannelDefinitions(
        {{{"start", "110 MHz"}, {"width", "10 MHz"}, {"space", "0 Hz"}, {"count", 3}, {"first", 1}, {"step", 1}}});
    OvChannelLayout layout;
    layout.setDefinition(&band);

    QCOMPARE(layout.stacked().size(), 6);
    QCOMPARE(layout.stacked().last().first->label(), "3");
    QCOMPARE(band.child(0)->childCount(), 0);
    QVERIFY(!layout.setDefinition(&band));
}

void ChannelOverlayTest::stacksRows_data()
{
    using Widget = OvGraphicsChannelWidget;
    QTest::addColumn<Widget::ChannelOrderPolicy>("order");
    QTest::addColumn<Widget::ChannelHeightPolicy>("height");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("providerY");
    // Two levels of limited height take 300 - 260 = 40 pixels, 20 each: from the bottom, the
    // providers lie at 260 to 280 and the band below them. At full height each row takes 150
    // pixels.
    QTest::newRow("from the bottom") << Widget::StackFromBottom << Widget::LimitedHeight << 260.0 << 270.0;
    QTest::newRow("full height") << Widget::StackFromBottom << Widget::FullHeight << 0.0 << 140.0;
    QTest::newRow("from the top") << Widget::StackFromTop << Widget::LimitedHeight << 0.0 << 30.0;
}

void ChannelOverlayTest::stacksRows()
{
    QFETCH(OvGraphicsChannelWidget::ChannelOrderPolicy, order);
    QFETCH(OvGraphicsChannelWidget::ChannelHeightPolicy, height);
    QFETCH(double, providerY);

    // The Band is a temporary that is gone after this line, so the rows and tool tips below must
    // not reach back to it.
    Overlay overlay{Band()};
    overlay.widget.setChannelOrder(order);
    overlay.widget.setChannelHeight(height);
    QTEST(overlay.widget.displayRect().top(), "top");
    // A pixel spans 0.1 MHz: x 101 is 110.1 MHz, just inside "A", and x 99 is 109.9 MHz, just
    // outside.
    QVERIFY(overlay.toolTipAt({101, providerY}).contains("Band A"));
    QVERIFY(overlay.toolTipAt({99, providerY}).isEmpty());
}

void ChannelOverlayTest::describesTheBandUnderThePointer()
{
    Band band;
    // The line break has to become a tag, and "%2" must survive, although QString::arg would take
    // it for a place marker.
    band.child(0)->setData(OvChannelInfo::CommentColumn, "one\n%2");
    Overlay overlay(band);
    QCOMPARE(overlay.toolTipAt({200, 270}),
             "<html><p style='white-space: pre'>" + band.child(0)->name(true)
                 + "</p><p><i>one<br/>%2</i></p></br>You can use rubberband selection to zoom in</html>");
}

void ChannelOverlayTest::redrawsAndHighlights()
{
    const Band band;
    Overlay overlay(band);
    const auto colorAt = [&overlay](int x, int y) { return OvTest::renderScene(overlay.scene).pixelColor(x, y); };

    // At x 600 lies 160 MHz, the left edge of "B", and y 270 is in the row of the providers.
    QCOMPARE(colorAt(600, 270), QColor(Qt::gray));
    overlay.widget.setLimitLineColor(Qt::red);
    QCOMPARE(colorAt(600, 270), QColor(Qt::red));
    QVERIFY(colorAt(600, 100).red() > 100); // the edge line

    overlay.widget.selectChannelInfo(band.child(1));
    QCOMPARE(colorAt(600, 270), QColor(Qt::cyan));
    overlay.widget.selectChannelInfo(nullptr);
    QCOMPARE(colorAt(600, 270), QColor(Qt::red));
}

OV_TEST_MAIN(ChannelOverlayTest)
#include "tst_channeloverlay.moc"

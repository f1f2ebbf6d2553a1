/*
 * Exercises a channel tree, a device table and a list of trigger actions, with
 * QAbstractItemModelTester watching the models for breaches of the item model rules. Channels live
 * in a tree whose root can be exchanged, while trigger actions are edited in a list that the
 * caller owns. The device table is filled asynchronously from a fake FTDI driver, so its test
 * waits for model resets before it reads rows.
 */
#include "core/device/base/ovvorantixdevice.h"
#include "core/device/discovery/ovvorantixfactory.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/device/ovhardwareids.h"
#include "data/channels/ovchannelinfo.h"
#include "data/models/ovchannelinfomodel.h"
#include "data/models/ovdevicelistmodel.h"
#include "data/models/ovtriggeractionlistmodel.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/scriptedanalyser.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

class ItemModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsChannels();
    void sortsChannelsUnderASelection();
    void exchangesTheChannelRoot();
    void listsDevices();
    void editsTriggerActions();
    void removesOnlyExistingActions_data();
    void removesOnlyExistingActions();
};

void ItemModelsTest::editsChannels()
{
    OvChannelInfoModel model;
    const QAbstractItemModelTester tester(&model);
    const QModelIndex band = model.addItem({}, "Band");
    const QModelIndex start = band.siblingAtColumn(OvChannelInfo::StartFrequencyColumn);
    // A decimal comma is accepted on input, while the display uses a point.
    QVERIFY(model.setData(start, "935,200125 MHz"));
    QCOMPARE(start.data().toString(), "935.200125 MHz");
    QVERIFY(!model.setData(start, "1 MHz", Qt::DecorationRole));
    // Children hang below the first column only, so an index in another column is no valid parent.
    QVERIFY(!model.addItem(start, "Nowhere").isValid());

    const OvChannelInfo *channel = model.getItem(model.addItem(band, "Channel"));
    // A new child takes over the start frequency of its band, exact to the hertz: 935.200125 MHz
    // is 935'200'125.
    QCOMPARE(channel->beginFrequency().intValue(), 935'200'125);
    QVERIFY(model.getItem(band)->selectable());
    QVERIFY(!channel->selectable());

    QVERIFY(!band.data(Qt::BackgroundRole).isValid());
    model.setData(band.siblingAtColumn(OvChannelInfo::ColorColumn), QColor(Qt::red));
    // The chosen colour tints the name cell at half opacity (alpha 128); the start frequency cell
    // gets no background.
    QCOMPARE(band.data(Qt::BackgroundRole).value<QBrush>().color().rgba(), qRgba(255, 0, 0, 128));
    QVERIFY(!start.data(Qt::BackgroundRole).isValid());

    QVERIFY(!model.removeItem({}, true));
    // The band has a child, so it goes only when the second argument is true. The invisible root
    // cannot be removed even then.
    QVERIFY(!model.removeItem(band, false));
    QVERIFY(model.removeItem(band, true));
    QCOMPARE(model.rowCount(), 0);
}

void ItemModelsTest::sortsChannelsUnderASelection()
{
    OvChannelInfoModel model;
    const QAbstractItemModelTester tester(&model);
    // Persistent indexes stand for a view's selection. Sorting must carry them along: "b" goes
    // from row 0 to 1 behind "a", and "z" from 0 to 1 behind "y", while the comment column is
    // kept.
    const QPersistentModelIndex outer = model.addItem({}, "b");
    const QPersistentModelIndex inner = model.addItem(outer, "z").siblingAtColumn(OvChannelInfo::CommentColumn);
    model.addItem(outer, "y");
    model.addItem({}, "a");

    model.sort(OvChannelInfo::NameColumn);
    QCOMPARE(QModelIndex(outer), model.index(1, 0));
    QCOMPARE(QModelIndex(inner), model.index(1, OvChannelInfo::CommentColumn, outer));
    QCOMPARE(model.getItem(inner)->label(), "z");
}

void ItemModelsTest::exchangesTheChannelRoot()
{
    auto *root = new OvChannelInfo;
    OvChannelInfoModel model(nullptr, root);
    const QAbstractItemModelTester tester(&model);
    model.addItem({}, "Band");
    // Setting the current root again returns null. Returning the root would invite the caller to
    // delete a tree that the model still uses.
    QVERIFY(!model.setModelRoot(root));

    // The replaced root passes to the caller, who has to delete it. Without a root the model is
    // empty and refuses new items.
    const std::unique_ptr<OvChannelInfo> previous(model.setModelRoot(nullptr));
    QCOMPARE(previous.get(), root);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.addItem({}, "Band").isValid());
}

void ItemModelsTest::listsDevices()
{
    FakeFtdiDriver driver;
    ScriptedAnalyser analyser(VorantixZUK4);
    analyser.attachTo(driver.attach(OvUsb::Zuk4Pid, "Vorantix", "ZUK").channel());
    FakeFtdiChip &loggerChip = driver.attach(OvUsb::GpsLoggerPid, "GPS Logger", "GPS", FtChipType::Ft2232C);

    OvDeviceListModel model;
    const QAbstractItemModelTester tester(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QVERIFY(model.chipinfo({}).serial.isEmpty());
    QVERIFY(model.refresh());
    QTRY_COMPARE(resets.count(), 1);
    // The two-channel logger chip adds a single row, with the serial "GPSA" for its channel A.
    QCOMPARE(model.rowCount(), 2);

    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    // chipinfo() is given indexes of the proxy, not of the model. Reading only their row number
    // would return the same device for both sort orders, so this loop would fail in one of them.
    for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
        sorted.sort(OvDeviceListModel::DescriptionColumn, order);
        QCOMPARE(model.chipinfo(sorted.index(0, 0)).serial, order == Qt::AscendingOrder ? "GPSA" : "ZUK");
    }
    // The last pass sorted in ascending order, which puts the logger in row 0 and the analyser in
    // row 1.
    const QModelIndex loggerRow = sorted.index(0, OvDeviceListModel::ConnectedColumn);
    const QModelIndex analyserRow = sorted.index(1, OvDeviceListModel::ConnectedColumn);
    QCOMPARE(analyserRow.data(), false);

    const std::unique_ptr<OvVorantixDevice> device(OvVorantixFactory::openDevice(model.chipinfo(analyserRow)));
    QVERIFY(device);
    // The connected column follows the open devices without another refresh.
    QCOMPARE(analyserRow.data(), true);
    QCOMPARE(loggerRow.data(), false);
    device->connectGpsDevice(new OvGpsLoggerDevice(model.chipinfo(loggerRow), device.get()));
    QCOMPARE(loggerRow.data(), true);

    // Until the reset, views must find the rows that they were told about.
    loggerChip.unplug();
    int rowsBeforeReset = 0;
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [&] { rowsBeforeReset = model.rowCount(); });
    // refresh() may decline, so it is tried until it accepts or the reset has already come. The
    // next line then waits for the reset itself.
    QTRY_VERIFY(resets.count() > 1 || model.refresh());
    QTRY_VERIFY(resets.count() > 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(rowsBeforeReset, 2);
}

void ItemModelsTest::editsTriggerActions()
{
    // The model works on this list through a pointer, so the list is declared first and outlives
    // it.
    QList<OvTriggerAction> actions{OvTriggerAction()};
    OvTriggerActionListModel model;
    const QAbstractItemModelTester tester(&model);
    QVERIFY(!model.insertRows(0, 1));
    QVERIFY(!model.removeRows(0, 1));

    model.setTriggerActions(&actions);
    QVERIFY(model.setData(model.index(0, 0), "Command"));
    // Type names are matched regardless of case.
    QVERIFY(model.setData(model.index(0, 0), "audio"));
    QVERIFY(model.insertRows(0, 2));
    // The two new rows are default actions of type Command, inserted in front; the audio action
    // moves to row 2.
    QCOMPARE(actions.first().type(), OvTriggerAction::Command);
    QCOMPARE(model.index(2, 0).data().toString(), "Audio");

    QVERIFY(model.setData(model.index(1, 1), "alarm.wav"));
    QVERIFY(!model.setData(model.index(2, 1), "bell.wav", Qt::DisplayRole));
    QCOMPARE(actions.at(1).data(), "alarm.wav");
    QVERIFY(actions.at(2).data().isEmpty());
}

void ItemModelsTest::removesOnlyExistingActions_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("left");
    QTest::newRow("inside") << 1 << 1 << "ac";
    // Here row + count overflows an int, so the range has to be clipped without forming that sum.
    QTest::newRow("over the end") << 1 << INT_MAX << "a";
    // The range covers rows -1 and 0, of which only row 0 exists, so just "a" goes.
    QTest::newRow("before the start") << -1 << 2 << "bc";
    QTest::newRow("outside") << 3 << 2 << "abc";
    QTest::newRow("no rows") << 1 << 0 << "abc";
}

void ItemModelsTest::removesOnlyExistingActions()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QList<OvTriggerAction> actions;
    for (const char *text : {"a", "b", "c"}) {
        actions.append(OvTriggerAction());
        actions.last().setData(text);
    }
    OvTriggerActionListModel model;
    model.setTriggerActions(&actions);
    const QAbstractItemModelTester tester(&model);

    // Succeeds even where the range holds no existing row and nothing is removed.
    QVERIFY(model.removeRows(row, count));
    QString left;
    for (const OvTriggerAction &action : qAsConst(actions))
        left += action.data();
    QTEST(left, "left");
}

OV_TEST_MAIN(ItemModelsTest)
#include "tst_itemmodels.moc"

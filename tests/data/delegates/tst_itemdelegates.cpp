/*
 * Drives five item delegates through a real one-cell table: a value is set in the model, the
 * delegate opens its editor, keys or clicks change it, and the committed value is read back.
 * Painting is checked by comparing grabbed pictures of the cell. Each test declares its delegate
 * before the cell, because the view does not own the delegate and must be destroyed first.
 */
#include "data/delegates/ovbooleanitemdelegate.h"
#include "data/delegates/ovcheckboxitemdelegate.h"
#include "data/delegates/ovcomboboxdelegate.h"
#include "data/delegates/ovdoublespinboxdelegate.h"
#include "data/delegates/ovremoveselectiondelegate.h"
#include "tests/support/ovtestmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableWidget>

namespace {

/// A real view with one cell.
class Cell : public QTableWidget
{
public:
    Cell(QAbstractItemDelegate *delegate, const QVariant &value)
        : QTableWidget(1, 1)
    {
        setItemDelegate(delegate);
        model()->setData(index(), value);
    }

    QModelIndex index() const { return model()->index(0, 0); }
    QImage picture() { return viewport()->grab(visualRect(index())).toImage(); }

    template<typename Editor>
    Editor *openEditor()
    {
        // The view creates the editor through the delegate, and indexWidget() then finds that
        // widget. An editor of another class comes back as null from the cast.
        edit(index());
        return qobject_cast<Editor *>(indexWidget(index()));
    }

    QVariant commit()
    {
        commitData(indexWidget(index()));
        return index().data();
    }
};

} // namespace

class ItemDelegatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spinBoxTakesTypedMegahertz();
    void checkBoxNamesItsState();
    void comboBoxOffersItsModel();
    void booleanUsesItsTexts();
    void selectionShowsOnlyAsAFrame();
};

void ItemDelegatesTest::spinBoxTakesTypedMegahertz()
{
    const OvTest::ScopedLocale german(QLocale::German);
    OvDoubleSpinBoxDelegate delegate;
    Cell cell(&delegate, 12345.678);
    auto *editor = cell.openEditor<QDoubleSpinBox>();
    // The German decimal comma is expected without a thousands separator, and the same comma has
    // to be accepted when 935,2 is typed.
    QCOMPARE(editor->text(), "12345,678MHz");
    editor->selectAll();
    QTest::keyClicks(editor, "935,2");
    QCOMPARE(cell.commit(), QVariant(935.2));
}

void ItemDelegatesTest::checkBoxNamesItsState()
{
    OvCheckBoxItemDelegate delegate;
    Cell cell(&delegate, true);
    QVERIFY(cell.picture() != Cell(&delegate, false).picture());
    auto *editor = cell.openEditor<QCheckBox>();
    QCOMPARE(editor->text(), "Yes");
    editor->click();
    QCOMPARE(editor->text(), "No");
    QCOMPARE(cell.commit(), QVariant(false));
}

void ItemDelegatesTest::comboBoxOffersItsModel()
{
    QStringListModel choices({"a", "b", "c"});
    OvComboBoxDelegate delegate(&choices);
    Cell cell(&delegate, "b");
    auto *editor = cell.openEditor<QComboBox>();
    QCOMPARE(editor->currentText(), "b");
    // The spy has to exist before the key press, which moves from b to c, or the signal would be
    // missed.
    QSignalSpy chosen(&delegate, &OvComboBoxDelegate::currentItemChanged);
    QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(chosen.value(0).value(0), "c");
    QCOMPARE(cell.commit(), "c");
}

void ItemDelegatesTest::booleanUsesItsTexts()
{
    OvBooleanItemDelegate delegate("On", "Off");
    QCOMPARE(delegate.displayText(true, QLocale()), "On");
    Cell cell(&delegate, false);
    auto *editor = cell.openEditor<QComboBox>();
    QCOMPARE(editor->currentText(), "Off");
    // Up has to reach the entry that stores true, so On must come before Off in the list.
    QTest::keyClick(editor, Qt::Key_Up);
    QCOMPARE(cell.commit(), QVariant(true));
}

void ItemDelegatesTest::selectionShowsOnlyAsAFrame()
{
    for (const bool frame : {false, true}) {
        OvRemoveSelectionDelegate delegate(frame);
        Cell cell(&delegate, "text");
        const QImage plain = cell.picture();
        cell.selectAll();
        const QImage selected = cell.picture();
        // Two pixels are cut from each side so that a frame drawn there does not count in the
        // first comparison.
        const QRect inside = plain.rect().adjusted(2, 2, -2, -2);
        QCOMPARE(selected.copy(inside), plain.copy(inside));
        // With the insides already equal, a difference can only lie in the two-pixel border, and
        // there must be one exactly when a frame was asked for.
        QCOMPARE(selected != plain, frame);
    }
}

OV_TEST_MAIN(ItemDelegatesTest)
#include "tst_itemdelegates.moc"

/*
 * Checks delegates whose display or editor depends on units, code lists or a neighbouring cell.
 * Values go into a one-row table, an editor is opened on the last cell, and the result is
 * committed to the model and read back. Painted text is caught by a style installed for the whole
 * application, which keeps the string instead of drawing it. Several tests switch to a German
 * locale to tell locale-dependent text from fixed notation.
 */
#include "data/delegates/ovfrequencydelegate.h"
#include "data/delegates/ovlimitselectiondelegate.h"
#include "data/delegates/ovlimitsuffixdelegate.h"
#include "data/delegates/ovvorantixvariabledelegate.h"
#include "tests/support/ovtestmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProxyStyle>
#include <QTableWidget>

namespace {

/// A real view with one row, whose last cell is the one under test.
class Row : public QTableWidget
{
public:
    // The values fill the row from left to right. Cells before the last one give the delegate
    // context, such as the variable whose value is being edited.
    Row(QAbstractItemDelegate *delegate, const QVariantList &values)
        : QTableWidget(1, values.size())
    {
        setItemDelegate(delegate);
        for (int column = 0; column < values.size(); ++column)
            model()->setData(model()->index(0, column), values.at(column));
    }

    QModelIndex index() const { return model()->index(0, columnCount() - 1); }

    template<typename Editor>
    Editor *openEditor()
    {
        edit(index());
        return qobject_cast<Editor *>(indexWidget(index()));
    }

    QVariant commit()
    {
        // Committing goes through the delegate but leaves the editor open, so a test can change
        // the same widget and commit again.
        commitData(indexWidget(index()));
        return index().data();
    }
};

/// Notes the last text that was drawn.
class SpyStyle : public QProxyStyle
{
public:
    void drawItemText(QPainter *, const QRect &, int, const QPalette &, bool, const QString &text,
                      QPalette::ColorRole) const override
    {
        m_drawn = text;
    }

    QString paintedText(Row &row)
    {
        // Clearing first keeps the text of an earlier paint from being returned when this one
        // draws none. Only the last cell is grabbed, so text from its neighbours is not what gets
        // noted.
        m_drawn.clear();
        row.viewport()->grab(row.visualRect(row.index()));
        return m_drawn;
    }

private:
    // Mutable because the style's drawing functions are const.
    mutable QString m_drawn;
};

} // namespace

class SettingDelegatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the other tests, so views without a style of their own paint through the spy.
    void initTestCase() { QApplication::setStyle(m_style); }
    void selectsACode();
    void showsAndEditsWithASuffix();
    void completesAFrequency_data();
    void completesAFrequency();
    void showsAFrequency();
    void choosesAVariable();
    void resolvesVariablesByLine();
    void editsVariableValues();
    void paintsVariableValues_data();
    void paintsVariableValues();

private:
    SpyStyle *m_style = new SpyStyle; // the application takes it
};

void SettingDelegatesTest::selectsACode()
{
    OvLimitSelectionDelegate delegate({{0, "dBm"}, {8, "dBA/m"}, {9, "V/m"}});
    // The code may arrive as text: "9" finds the entry for 9. Code 2 is not in the list and gives
    // no text.
    QCOMPARE(delegate.displayText("9", {}), "V/m");
    QCOMPARE(delegate.displayText(2, {}), "");

    Row row(&delegate, {"8"});
    auto *comboBox = row.openEditor<QComboBox>();
    QCOMPARE(comboBox->currentText(), "dBA/m");
    comboBox->setCurrentText("V/m");
    // The cell started with the string "8", but the commit stores the chosen code as an unsigned
    // number.
    QCOMPARE(row.commit(), QVariant(9u));

    // A code outside the list selects nothing, and committing that state must keep the stored 2
    // rather than overwrite it.
    Row unknown(&delegate, {"2"});
    QCOMPARE(unknown.openEditor<QComboBox>()->currentIndex(), -1);
    QCOMPARE(unknown.commit().toString(), "2");
}

void SettingDelegatesTest::showsAndEditsWithASuffix()
{
    const OvTest::ScopedLocale german(QLocale::German);
    OvLimitSuffixDelegate delegate("MHz", 3);
    // The locale argument decides the notation: C gives a point, while a default-constructed
    // locale gives the German form. Three decimals are the upper limit, so 2.4567 is rounded to
    // 2.457 and 2400.0000000 is cut to one decimal; with a limit of 0 no decimal is left.
    QCOMPARE(delegate.displayText(2.4567, QLocale::c()), "2.457 MHz");
    QCOMPARE(delegate.displayText("   2400.0000000", {}), "2.400,0 MHz");
    QCOMPARE(OvLimitSuffixDelegate("Hz", 0).displayText(1000, {}), "1.000 Hz");

    Row row(&delegate, {"    100.1250000"});
    auto *spinBox = row.openEditor<QDoubleSpinBox>();
    QCOMPARE(spinBox->text(), "100,125 MHz");
    spinBox->selectAll();
    QTest::keyClicks(spinBox, "-2,5");
    QCOMPARE(row.commit(), QVariant(-2.5));
}

// Each row gives the cell's text before editing, whether a sign is allowed, the keys typed and the
// text expected after the commit.
void SettingDelegatesTest::completesAFrequency_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("unit of the cell") << "5 kHz" << false << "2400"
                                      << "2400 kHz";
    QTest::newRow("empty cell") << "" << false << "2400"
                                << "2400 MHz";
    QTest::newRow("own unit") << "5 kHz" << false << "2,4 GHz"
                              << "2,4 GHz";
    // Neither the minus nor the x gets into the result. The number is completed with MHz, the unit
    // passed to setOptions(), although the cell held GHz.
    QTest::newRow("no sign, no letters") << "1 GHz" << false << "-x3"
                                         << "3 MHz";
    QTest::newRow("signed") << "1 GHz" << true << "-3"
                            << "-3 MHz";
}

void SettingDelegatesTest::completesAFrequency()
{
    QFETCH(QString, before);
    QFETCH(bool, isSigned);
    QFETCH(QString, typed);
    OvFrequencyDelegate delegate;
    delegate.setOptions(OvFrequency::MHz, isSigned);
    Row row(&delegate, {before});
    auto *lineEdit = row.openEditor<QLineEdit>();
    // The editor opens with the cell's old text, so it is emptied before typing; the old unit must
    // therefore be known from elsewhere than the visible text.
    lineEdit->clear();
    QTest::keyClicks(lineEdit, typed);
    QTEST(row.commit().toString(), "after");
}

void SettingDelegatesTest::showsAFrequency()
{
    const OvTest::ScopedLocale german(QLocale::German);
    OvFrequencyDelegate delegate;
    // A number without a unit counts as hertz, so 7500000 is painted as 7,5 MHz. The editor uses a
    // decimal point and three decimals even under the German locale, and its text must still read
    // back as 7,500,000 Hz.
    Row row(&delegate, {"7500000"});
    QCOMPARE(m_style->paintedText(row), "7,5 MHz");
    QCOMPARE(row.openEditor<QLineEdit>()->text(), "7.500 MHz");
    QCOMPARE(OvFrequency(row.commit().toString()).intValue(), 7'500'000);
}

void SettingDelegatesTest::choosesAVariable()
{
    OvVorantixVariableDelegate delegate;
    delegate.setBlacklist({"CenterFrequency"});
    Row row(&delegate, {int(OvVar::StartFrequency)});
    auto *comboBox = row.openEditor<QComboBox>();
    // Entry 0 is the one that clears the cell further down, and CenterFrequency is blacklisted,
    // which puts StartFrequency at 1.
    QCOMPARE(comboBox->currentIndex(), 1);
    // Only the first of these names is on the blacklist; the delegate has to leave out the other
    // three by itself.
    for (const char *hidden : {"CenterFrequency", "DisplayRange", "RBWFrequencySteps", "Sensor"})
        QCOMPARE(comboBox->findText(hidden), -1);
    QCOMPARE(row.commit().toString(), "StartFrequency");

    // The options change while the editor is open: the same combo box stored a name before and now
    // stores the variable's number.
    delegate.setOptions(VorantixZUK4, false, true);
    comboBox->setCurrentText("StopFrequency");
    QCOMPARE(row.commit(), QVariant(int(OvVar::StopFrequency)));
    comboBox->setCurrentIndex(0);
    QVERIFY(!row.commit().isValid());

    // A blacklisted variable already in the cell selects nothing, and the commit must not lose it.
    Row notOffered(&delegate, {"CenterFrequency"});
    QCOMPARE(notOffered.openEditor<QComboBox>()->currentIndex(), -1);
    QCOMPARE(notOffered.commit().toString(), "CenterFrequency");
}

void SettingDelegatesTest::resolvesVariablesByLine()
{
    OvVorantixVariableDelegate delegate;
    // The variable is taken from the cell to the left of the index. One and the same number means
    // DetectorMode with the default options and Sensor on the ZL line, so a number is only
    // meaningful together with the line.
    const Row row(&delegate, {int(OvVar::Sensor), 0});
    QCOMPARE(delegate.variableInfo(row.index())->name, "DetectorMode");
    delegate.setOptions(VorantixZL, true, true);
    QCOMPARE(delegate.variableInfo(row.index())->name, "Sensor");

    device_variable_desc variable{};
    // Entries are split at semicolons and then into key and text. The empty entry, the key x and
    // the entry with two colons are dropped; key 1 occurs twice and the later text f replaces a.
    variable.enumeration = "1:a;;x:b;2:c:d;-0.5:e;1:f";
    QCOMPARE(delegate.parseEnumValues(&variable), (QMap<float, QString>{{-0.5f, "e"}, {1.0f, "f"}}));
}

void SettingDelegatesTest::editsVariableValues()
{
    const OvTest::ScopedLocale german(QLocale::German);
    OvVorantixVariableDelegate delegate;

    // The cell holds a code and not a width: 9 is offered as 120 kHz and has to come back as 9.
    Row bandwidth(&delegate, {"ResolutionBandwidth", 9.0});
    QCOMPARE(bandwidth.openEditor<QComboBox>()->currentText(), "120 kHz");
    QCOMPARE(bandwidth.commit(), QVariant(9));

    // The text "-1" must match the numeric key of None, and the commit turns it into a number.
    Row antenna(&delegate, {"AntennaType", "-1"});
    QCOMPARE(antenna.openEditor<QComboBox>()->currentText(), "None");
    QCOMPARE(antenna.commit(), QVariant(-1.0f));

    Row pulse(&delegate, {"PulseMode", 0});
    pulse.openEditor<QCheckBox>()->toggle();
    QCOMPARE(pulse.commit(), QVariant(1.0));

    // The short spelling startfreq must resolve to a frequency variable too, which gets a spin box
    // with the unit MHz.
    Row start(&delegate, {"startfreq", 2400.123});
    QCOMPARE(start.openEditor<QDoubleSpinBox>()->text(), "2400,123 MHz");
    QCOMPARE(start.commit(), QVariant(2400.123));

    // A number that belongs to no variable falls back to a plain line edit, and its value survives
    // the commit.
    Row unknown(&delegate, {999, 5});
    QVERIFY(unknown.openEditor<QLineEdit>());
    QCOMPARE(unknown.commit(), QVariant(5));
}

void SettingDelegatesTest::paintsVariableValues_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    const int zl = VorantixZL;
    const int zuk4 = VorantixZUK4;
    QTest::newRow("enumeration") << zuk4 << "DemodulatorMode" << 2 << "FM";
    QTest::newRow("unknown value") << zuk4 << "DemodulatorMode" << 7 << "";
    // Code 15 is a known bandwidth on ZL but not on ZUK4, where it paints no text, so both lines
    // are tried with the same value.
    QTest::newRow("bandwidth") << zl << "ResolutionBandwidth" << 15 << "0.3 Hz";
    QTest::newRow("unknown bandwidth") << zuk4 << "ResolutionBandwidth" << 15 << "";
    QTest::newRow("on/off") << zuk4 << "PulseMode" << 1 << "On";
    QTest::newRow("ZL frequency") << zl << "StartFrequency" << 50 << "50 kHz";
    QTest::newRow("time") << zuk4 << "SweepTime" << 50 << "50 ms";
    QTest::newRow("plain") << zuk4 << "ReferenceLevel" << -20 << "-20";
}

void SettingDelegatesTest::paintsVariableValues()
{
    QFETCH(int, line);
    QFETCH(QString, variable);
    QFETCH(int, value);
    OvVorantixVariableDelegate delegate;
    delegate.setOptions(VorantixDeviceType(line), true, true);
    Row row(&delegate, {variable, value});
    QTEST(m_style->paintedText(row), "text");
}

OV_TEST_MAIN(SettingDelegatesTest)
#include "tst_settingdelegates.moc"

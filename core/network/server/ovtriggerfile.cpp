/*
 * Turns each enabled group of an INI file into triggers for one device. The reader enters the
 * groups one after another, and a helper reads the keys of the group just entered, so it depends
 * on that order. A "Point" group yields a pair of triggers, a lower and an upper limit; other
 * types yield one.
 */
#include "core/network/server/ovtriggerfile_p.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/network/server/ovserversupport_p.h"

#include <QSettings>

namespace OvServer {

namespace {

/// In single precision, like the device's own values.
double number(const QString &text)
{
    return double(float(finiteNumber(text)));
}

/// The triggers of the group that \a file has entered.
QList<OvTrigger> readGroup(const QSettings &file, const OvVorantixDevice &device)
{
    // A group without this key counts as disabled, since a missing value converts to false.
    if (!file.value(QStringLiteral("enabled")).toBool())
        return {};
    const auto frequency = [&](const char *key) {
        return OvFrequency(number(settingText(&file, key)), device.frequencyUnit());
    };
    const QString label = file.group();
    const QString type = settingText(&file, "type");
    const QString value = settingText(&file, "value");

    const bool isPoint = type == QLatin1String("Point");
    // A centre of 100 with a span of 10 gives 95 to 105. A negative span counts as zero, which
    // leaves start equal to stop.
    const OvFrequency halfSpan = qMax(frequency("spanfrq"), OvFrequency()) / 2.0;
    const OvFrequency start = isPoint ? frequency("centerfrq") - halfSpan : frequency("startfrq");
    const OvFrequency stop = isPoint ? frequency("centerfrq") + halfSpan : frequency("stopfrq");
    const auto makeTrigger = [&](const QString &name, const QString &level, bool firesBelow) {
        OvTrigger trigger;
        trigger.setLabel(name);
        trigger.setStartFrequency(start);
        trigger.setStopFrequency(stop);
        // A group that gives no window watches the whole sweep.
        trigger.setMatchFrequency(start < stop);
        trigger.setEnabled(true);
        trigger.setMeasureUnit(device.measureUnit());
        trigger.setValue(number(level));
        trigger.setMatchLessThan(firesBelow);
        return trigger;
    };
    // Types other than "Min" fire above the level.
    if (!isPoint)
        return {makeTrigger(label, value, type == QLatin1String("Min"))};

    const QStringList levels = value.split(QLatin1Char(';'));
    // "-80;-20" gives one trigger below -80 and one above -20. Further levels are ignored.
    if (levels.size() < 2)
        return {};
    return {makeTrigger(label + QLatin1String("-min"), levels.at(0), true),
            makeTrigger(label + QLatin1String("-max"), levels.at(1), false)};
}

} // namespace

QList<OvTrigger> readTriggerFile(const QString &path, const OvVorantixDevice &device)
{
    QSettings file(path, QSettings::IniFormat);
    QList<OvTrigger> triggers;
    const QStringList groups = file.childGroups();
    for (const QString &group : groups) {
        file.beginGroup(group);
        triggers += readGroup(file, device);
        // Without this the next group would be looked up inside the current one.
        file.endGroup();
    }
    return triggers;
}

} // namespace OvServer

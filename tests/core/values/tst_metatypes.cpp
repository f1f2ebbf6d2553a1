/*
 * Looks up value types by name and makes a queued connection, both of which fail unless the types
 * have been registered with Qt beforehand.
 */
#include "core/values/calibration/ovlevelcalibrationdata.h"
#include "tests/support/ovtestmain.h"

/// Nothing here may register a type itself: a host relies on the library for that.
class MetaTypesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesAreKnownByName()
    {
        for (const char *name : {"OvCalibrationData", "OvFrequency", "OvFrequency::Unit", "OvGeoData",
                                 "OvMeasurementValue", "OvSweep", "OvTrigger", "const emsi_unit*", "const emu_entry*"})
            QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    }

    void queuedConnectionsByStringWork()
    {
        OvLevelCalibrationData calibration;
        QObject receiver;
        // A queued connection has to store the signal's arguments, even for a slot that takes
        // none, so connect() fails on an unregistered type.
        QVERIFY(connect(&calibration, SIGNAL(dataError(OvFrequency, OvSweep, OvSweep, QString)), &receiver,
                        SLOT(deleteLater()), Qt::QueuedConnection));
    }
};

OV_TEST_MAIN(MetaTypesTest)
#include "tst_metatypes.moc"

/*
 * Looks up the argument types of the signals declared by the classes in
 * OvTest::publicMetaObjects(), then sends one real signal through a queued connection. The lookup
 * would pass on an empty list, so another test demands certain classes in it.
 */
#include "data/manager/ovdatamanager.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestmetaobjects.h"

#include <QMetaMethod>
#include <QSignalSpy>

/// Hosts connect to the signals by signature, also across threads, and record them with QSignalSpy. Both need every
/// argument type known by name as soon as the libraries are loaded, so nothing here may register a type itself.
class SignalTypesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySignalArgumentIsKnown()
    {
        QStringList unknown;
        for (const QMetaObject *object : OvTest::publicMetaObjects()) {
            // Starting at methodOffset() leaves out inherited methods, so a base class signal is
            // not reported again for each subclass.
            for (int i = object->methodOffset(); i < object->methodCount(); ++i) {
                const QMetaMethod method = object->method(i);
                if (method.methodType() != QMetaMethod::Signal)
                    continue;
                for (const QByteArray &type : method.parameterTypes()) {
                    // The lookup is by name, as a string-based queued connection does it. An entry
                    // would read
                    // "OvDataManager::calibrationDataChanged(OvCalibrationData::CalibrationType):
                    // OvCalibrationData::CalibrationType".
                    if (QMetaType::type(type) == QMetaType::UnknownType)
                        unknown.append(QStringLiteral("%1::%2: %3")
                                           .arg(QLatin1String(object->className()),
                                                QLatin1String(method.methodSignature()), QLatin1String(type)));
                }
            }
        }
        // Prints the whole list before the one check that fails, so a single run names all missing
        // types.
        for (const QString &entry : qAsConst(unknown))
            qWarning("%s", qPrintable(entry));
        QVERIFY(unknown.isEmpty());
    }

    void listsTheClassesOfEveryLibrary()
    {
        QStringList names;
        for (const QMetaObject *object : OvTest::publicMetaObjects())
            names.append(QLatin1String(object->className()));
        for (const char *name :
             {"OvVorantixDevice", "OvNetworkDevice", "OvDataManager", "OvGraphicsScene", "OvZrtDocument"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
    }

    void deliversQueuedBySignature()
    {
        OvDataManager *const manager = OvDataManager::instance();
        QSignalSpy spy(manager, SIGNAL(calibrationDataChanged(OvCalibrationData::CalibrationType)));
        QVERIFY(spy.isValid());
        QVERIFY(connect(manager, SIGNAL(calibrationDataChanged(OvCalibrationData::CalibrationType)), this,
                        SLOT(take(OvCalibrationData::CalibrationType)), Qt::QueuedConnection));

        OvCalibrationData curve;
        curve.setLabel(QStringLiteral("A"));
        curve.setType(OvCalibrationData::Antenna);
        manager->addCalibrationData(curve, QStringLiteral("-"));
        // The spy is connected directly and has the signal at once. The queued slot runs only from
        // the event loop, which QTRY_COMPARE keeps going until the value arrives or time runs out.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().value<OvCalibrationData::CalibrationType>(), OvCalibrationData::Antenna);
        QTRY_COMPARE(m_taken, QList<int>{OvCalibrationData::Antenna});
        delete manager;
    }

public Q_SLOTS:
    // Found at run time through the text in SLOT(), so the parameter type must be spelled the same
    // in both places.
    void take(OvCalibrationData::CalibrationType type) { m_taken.append(type); }

private:
    QList<int> m_taken;
};

OV_TEST_MAIN(SignalTypesTest)
#include "tst_signaltypes.moc"

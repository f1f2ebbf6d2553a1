/*
 * Checks how a product revision number is derived, either from a revision text or from what a
 * device says about itself, and how it is formatted. DescribedDevice supplies the device types and
 * the manufacturer fields of each data row without hardware. The expected numbers separate two
 * failures: -1 for input that cannot be converted and 0 for a device with too few fields.
 */
#include "core/device/accessories/ovproductrevision.h"
#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "tests/support/ovtestmain.h"

#include <QTest>

namespace {

class DescribedDevice : public OvPreviewVorantixDevice
{
public:
    // The type given to the base class is only a placeholder, as isDeviceType() answers from the
    // bits in types.
    DescribedDevice(int types, const QString &information)
        : OvPreviewVorantixDevice(VorantixZU)
        , m_types(types)
        , m_information(information.split(';'))
    {
    }

    // Several bits may be set, so one device can answer true for a general type and for a more
    // specific one.
    bool isDeviceType(VorantixDeviceType type) const override { return m_types & type; }
    QStringList manufacturerInformation() const override { return m_information; }
    QString label() const override { return m_information.first(); }

private:
    int m_types;
    QStringList m_information;
};

} // namespace

class ProductRevisionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ofText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("revision");
        // The result holds the year in its middle digits: 193, 14 and 5 here, and 193, 12 and 7
        // for the year 2012 in the next row.
        QTest::newRow("month") << "J30614-1" << 193145;
        QTest::newRow("December, long year") << "J3122012-" << 193127;
        QTest::newRow("quarter") << "J3314-1" << 193145;
        QTest::newRow("type without value") << "000114-1" << 1141;
        QTest::newRow("no such month") << "J31314-1" << -1;
        QTest::newRow("no minus") << "J30614" << -1;
        QTest::newRow("two minuses") << "J30614-1-2" << -1;
        QTest::newRow("absurd year") << "J3012000000000-1" << -1;
    }

    void ofText()
    {
        QFETCH(QString, text);
        QTEST(OvProductRevision::productRevision(text), "revision");
    }

    void ofDevice_data()
    {
        QTest::addColumn<int>("types");
        QTest::addColumn<QString>("information");
        QTest::addColumn<int>("revision");
        // The third of seven fields counts millions: 2 * 1,000,000 + 193127. In the next row it is
        // no number and adds nothing.
        QTest::newRow("ZU") << int(VorantixZU) << "ZU-R;;2;;;;" << 2193127;
        QTest::newRow("K5 of the model family")
            << (VorantixZU | VorantixZUK4 | VorantixK5 | VorantixModelFamily) << "ZU-KTM;;x;;;;" << 205127;
        QTest::newRow("six fields") << int(VorantixZU) << "ZU-R;;2;;;" << 0;
        // 2148 millions exceed the largest int, 2,147,483,647.
        QTest::newRow("overflow") << int(VorantixZU) << "ZU-R;;2148;;;;" << -1;
    }

    void ofDevice()
    {
        QFETCH(int, types);
        QFETCH(QString, information);
        const DescribedDevice device(types, information);
        QTEST(OvProductRevision::productRevision(&device), "revision");
    }

    void formats()
    {
        // The zeros of an inner group must stay, or 1000127 would read as a shorter number.
        QCOMPARE(OvProductRevision::formatRevision(1000127), QStringLiteral("#1.000.127"));
        QCOMPARE(OvProductRevision::formatRevision(193145), QStringLiteral("#193.145"));
        QCOMPARE(OvProductRevision::formatRevision(0), QStringLiteral("Not Available"));
    }
};

OV_TEST_MAIN(ProductRevisionTest)
#include "tst_productrevision.moc"

#include "core/device/accessories/ovproductrevision.h"

#include "core/device/base/ovvorantixdevice.h"

#include <QStringList>

#include <limits>

namespace {

constexpr int FirstYear = 2000;
constexpr int TypeCodeLength = 2;
constexpr int CountedCharacters = 3;
constexpr qint64 TypeWeight = 1000;
constexpr qint64 HardwareWeight = 1'000'000;

int checkedRevision(qint64 revision)
{
    using Limits = std::numeric_limits<int>;
    return revision < Limits::min() || revision > Limits::max() ? OvProductRevision::Invalid : int(revision);
}

int digitValue(QChar character)
{
    const int code = qint8(character.toLatin1());
    return code < 'A' ? code - '0' : code - 'A' + 10;
}

QChar familyLetter(const OvVorantixDevice &device)
{
    if (!device.isDeviceType(VorantixModelFamily))
        return u'J';
    const QString label = device.label();
    if (label.contains(QLatin1String("KTM")))
        return u'K';
    return label.contains(QLatin1String("WQL")) ? u'L' : u'W';
}

QChar lineDigit(const OvVorantixDevice &device)
{
    // Newest first, since an analyser also answers to the lines before its own.
    constexpr std::pair<VorantixDeviceType, char16_t> Lines[] = {
        {VorantixK5, u'5'}, {VorantixZUK4, u'4'}, {VorantixZU, u'3'}, {VorantixZL, u'Z'}};
    for (const auto &[line, digit] : Lines) {
        if (device.isDeviceType(line))
            return digit;
    }
    return u'0';
}

} // namespace

OvProductRevision::OvProductRevision() = default;

int OvProductRevision::typeBaseRevision(const QString &code)
{
    int value = 0;
    for (const QChar character : code.leftRef(CountedCharacters))
        value = value * 10 + digitValue(character); // Letters weigh ten, too.
    return qMax(1, value);
}

int OvProductRevision::productRevision(const QString &code, QDate date)
{
    if (!date.isValid())
        return Invalid;
    const qint64 year = date.year() < FirstYear ? date.year() + FirstYear : date.year();
    const int halfYear = date.month() / 6;
    const qint64 lastDigit = 3 * halfYear + (year + halfYear) % 3;
    return checkedRevision(typeBaseRevision(code) * TypeWeight + (year - FirstYear) * 10 + lastDigit);
}

int OvProductRevision::productRevision(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return Invalid;

    const QString dateCode = parts.first().mid(TypeCodeLength);
    const bool byQuarter = dateCode.size() % 2 != 0;
    const int periodLength = byQuarter ? 1 : 2;
    const int period = dateCode.leftRef(periodLength).toInt();
    const QDate date(dateCode.midRef(periodLength).toInt(), byQuarter ? 3 * period - 2 : period, 1);
    return productRevision(parts.first().left(TypeCodeLength), date);
}

int OvProductRevision::productRevision(const OvVorantixDevice *device)
{
    if (!device)
        return Invalid;
    const QStringList information = device->manufacturerInformation();
    if (information.size() <= OvInfoField::Serial)
        return InformationTooShort;

    // An analyser does not tell when it was made, so all count from one date.
    const QDate referenceDate(2012, 12, 1);
    const QString code = QString(familyLetter(*device)) + lineDigit(*device);
    return checkedRevision(information.at(OvInfoField::Revision).toInt() * HardwareWeight
                           + productRevision(code, referenceDate));
}

QString OvProductRevision::formatRevision(int revision)
{
    if (revision < 1)
        return tr("Not Available");

    constexpr int GroupSize = 3;
    QString digits = QString::number(revision);
    for (int pos = digits.size() - GroupSize; pos > 0; pos -= GroupSize)
        digits.insert(pos, QLatin1Char('.'));
    return QLatin1Char('#') + digits;
}

#include "moc_ovproductrevision.cpp"

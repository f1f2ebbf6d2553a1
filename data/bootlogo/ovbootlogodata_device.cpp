// Composes the start screen from what an analyser tells about itself.

#include "data/bootlogo/ovbootlogodata.h"

#include "core/device/base/ovvorantixdevice.h"
#include "core/values/ovnumeric.h"

#include <QBitmap>
#include <QDateTime>

#include <algorithm>

namespace {

// A settings key and the value writeDefaultLayout() stores under it. Lookups do not fall back on
// defaultValue: a key absent from a caller's layout reads as an empty text.
struct LayoutKey
{
    const char *name;
    const char *defaultValue;
};

constexpr LayoutKey TypePosition = {"LogoPositionType", "1x19"};
constexpr LayoutKey ModelPosition = {"LogoPositionModel", "30x19"};
constexpr LayoutKey FirmwarePosition = {"LogoPositionFirmware", "26x12"};
constexpr LayoutKey SerialPosition = {"LogoPositionSerial", "26x6"};
constexpr LayoutKey OptionsPosition = {"LogoPositionOptions", "0x0"};
constexpr LayoutKey InvertArea = {"LogoInvertArea", "0x18-51x7"};
constexpr LayoutKey WarningDays = {"CalibrationWarningDays", "730"};

struct Caption
{
    QPoint position;
    const char *text;
};

constexpr QSize BuiltInSize(51, 25);
// The '_' at the end of a caption stands where the default layout puts the device's own text,
// which is later drawn over it. "FIRMW." takes 3+3+3+5+5+1 columns and 6 blank ones, so its '_'
// begins in column 26, as in "26x12".
constexpr Caption BuiltInCaptions[] = {
    {{0, 12}, "FIRMW._"}, {{0, 6}, "SERIAL _"}, {{1, 19}, "_"}, {{30, 19}, "_"}, {{0, 0}, "_"},
};

/// A longer model name grows to the left, where it takes the room of the sub-revision.
constexpr int ShortModelLength = 5;
constexpr int ShiftPerModelCharacter = 3;
/// With more options than this, their numbers are shortened to fit the line.
constexpr int OptionsInFull = 4;
constexpr int LineHeight = FontLetter::Height + 1;

QString layoutText(const QSettings &layout, const LayoutKey &key)
{
    return layout.value(QLatin1String(key.name)).toString();
}

/// Reads the two numbers of "26x12".
QPoint parsePair(const QString &text)
{
    // split() returns at least one piece, so both ends exist. A piece that is no number counts as
    // 0, and an empty text gives (0, 0).
    const QStringList pieces = text.split(QLatin1Char('x'));
    return {pieces.constFirst().toInt(), pieces.constLast().toInt()};
}

// Draws the captions in the format loadBitstream() reads. The 51 * 25 = 1275 bits are rounded up
// to 160 whole bytes.
QByteArray builtInPicture()
{
    constexpr int bitsPerByte = 8;
    const int size = (BuiltInSize.width() * BuiltInSize.height() + bitsPerByte - 1) / bitsPerByte;
    QBitArray bits(size * bitsPerByte);
    for (const Caption &caption : BuiltInCaptions) {
        const OvBootlogoData::TextBitmap text = OvBootlogoData::textToBits(QLatin1String(caption.text));
        for (const QPoint &point : text.points) {
            const QPoint pixel = caption.position + point;
            // Pixel (26, 12) becomes bit 12 * 51 + 26 = 638. The captions must fit the picture, as
            // setBit() needs an index inside the array.
            bits.setBit(pixel.y() * BuiltInSize.width() + pixel.x());
        }
    }
    return QByteArray(bits.bits(), size);
}

bool canComposeFor(const OvVorantixDevice *device)
{
    // The size test comes before fromDeviceInformation() reads the serial number with at(), which
    // needs a valid index.
    return device && device->isInitialized() && device->isDeviceType(VorantixZUK4)
           && !device->isDeviceType(VorantixModelFamily)
           && device->manufacturerInformation().size() > OvInfoField::Serial;
}

/// The newest version in a \a history of "version=details;" entries, some of which are notes behind a '_'.
QString latestFirmwareUpdate(const QByteArray &history)
{
    // Entries are read from the back, as the last is the newest. "1.0=a;1.1=b;_c=d;" gives "1.1":
    // the empty piece behind the final ';' and the note are passed over.
    const QByteArrayList entries = history.split(';');
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        const QString version = QString::fromUtf8(entry->split('=').constFirst());
        if (!version.isEmpty() && !entry->startsWith('_'))
            return version;
    }
    return {};
}

QString firmwareText(QString firmware, const QByteArray &history, const QStringList &information)
{
    if (firmware.isEmpty())
        firmware = latestFirmwareUpdate(history);
    if (firmware.isEmpty())
        firmware = information.at(OvInfoField::Firmware);
    // As a C string, which ends at the first NUL.
    return QString::fromLatin1(firmware.trimmed().toLatin1().constData());
}

// The sub-revision needs room: at the default place "ZUk4" ends in column 16 and "ZUk4_3" in
// column 24, while a model name of seven characters already begins in column 24.
QString typeText(int subRevision, const QString &model)
{
    return subRevision > 1 && model.size() <= ShortModelLength ? QStringLiteral("ZUk4_%1").arg(subRevision)
                                                               : QStringLiteral("ZUk4");
}

QString optionsText(const OvVorantixDevice &device, int extraOptions)
{
    const int options = device.features() | extraOptions;
    QStringList numbers;
    // Stops below FeatureSpecialCalibration, so neither that bit nor a higher one is listed.
    for (int flag = 1; flag < FeatureSpecialCalibration; flag <<= 1) {
        if (options & flag) {
            numbers.append(flag == FeatureBroadband ? device.broadbandOptionName()
                                                    : OvVorantixDevice::featureNumber(OvVorantixFeature(flag)));
        }
    }
    if (numbers.size() > OptionsInFull) {
        for (QString &number : numbers) {
            if (number.startsWith(QLatin1Char('0')))
                number.remove(0, 1);
        }
    }
    return numbers.join(QLatin1Char(' '));
}

/// Inverts what the image holds of an \a area such as "0x18-51x7".
void invert(OvBootlogoData &image, const QString &area)
{
    // "0x18-51x7" covers columns 0 to 50 and rows 18 to 24. An empty area has the size (0, 0) and
    // inverts nothing.
    const QStringList pieces = area.split(QLatin1Char('-'));
    const QPoint corner = parsePair(pieces.constFirst());
    const QPoint size = parsePair(pieces.constLast());
    // Added in 64 bits, because corner and size come from settings and their sum could overflow an
    // int.
    const qint64 endCol = std::min<qint64>(qint64(corner.x()) + size.x(), image.columnCount());
    const qint64 endRow = std::min<qint64>(qint64(corner.y()) + size.y(), image.rowCount());
    for (int col = corner.x(); col < endCol; ++col) {
        for (int row = corner.y(); row < endRow; ++row)
            image.setPixel(col, row, !image.pixel(col, row));
    }
}

// Without a valid date, or with a limit of 0 as from an absent key, nothing is overdue. Otherwise
// a limit of 730 is passed just after local midnight at the start of the 730th day after
// calibration.
bool isCalibrationOverdue(const QDate &calibrated, int warningDays)
{
    return calibrated.isValid() && warningDays > 0
           && calibrated.addDays(warningDays).startOfDay() < QDateTime::currentDateTime();
}

void showCalibrationNotice(OvBootlogoData &image)
{
    image.clear();
    // In a picture of 25 rows the lines start at rows 19, 13 and 7. In a lower picture, what falls
    // below row 0 is dropped.
    int row = image.rowCount();
    for (const char *line : {"new", "calibration", "required!"}) {
        row -= LineHeight;
        image.writeText(0, row, QLatin1String(line));
    }
}

} // namespace

// Replaces values already stored under these keys; a layout that must last belongs in the
// QSettings passed to fromDeviceInformation().
void OvBootlogoData::writeDefaultLayout()
{
    for (const LayoutKey &key :
         {TypePosition, ModelPosition, FirmwarePosition, SerialPosition, OptionsPosition, InvertArea, WarningDays})
        m_settings.setValue(QLatin1String(key.name), QLatin1String(key.defaultValue));
}

bool OvBootlogoData::loadBasePicture(const QString &bitmapFile)
{
    if (bitmapFile.isEmpty()) {
        resize(BuiltInSize.width(), BuiltInSize.height());
        return loadBitstream(builtInPicture());
    }

    QBitmap bitmap;
    if (!bitmap.load(bitmapFile))
        return false;
    // Comes after the load has succeeded, so a bad file changes nothing, and before loadBitmap(),
    // which would otherwise stretch the picture to the old size.
    resize(bitmap.width(), bitmap.height());
    return loadBitmap(bitmap);
}

bool OvBootlogoData::fromDeviceInformation(const QString &bitmapFile, QSettings *layout, OvVorantixDevice *device,
                                           const QMap<unsigned short, QByteArray> &deviceFiles, QString firmware,
                                           unsigned short extraOptions)
{
    if (!canComposeFor(device) || !loadBasePicture(bitmapFile))
        return false;

    const QSettings &settings = layout ? *layout : m_settings;
    const auto place = [&](const LayoutKey &key, const QString &text, int shiftLeft = 0) {
        const QString position = layoutText(settings, key);
        if (position.isEmpty())
            return;
        const QPoint corner = parsePair(position);
        writeText(Ov::saturatingCast<int>(double(corner.x()) - shiftLeft), corner.y(), text);
    };

    const QStringList information = device->manufacturerInformation();
    const QString &model = information.at(OvInfoField::Model);
    place(FirmwarePosition,
          firmwareText(std::move(firmware), deviceFiles.value(OvDeviceFile::FirmwareHistory), information));
    place(TypePosition, typeText(device->subRevision(), model));
    // Seven characters shift the model by 3 * (7 - 5) = 6 columns, from 30 to 24 in the default
    // layout.
    place(ModelPosition, model, ShiftPerModelCharacter * std::max(model.size() - ShortModelLength, 0));
    place(SerialPosition, information.at(OvInfoField::Serial));
    place(OptionsPosition, optionsText(*device, extraOptions));
    // Must follow the texts: writeText() replaces its whole rectangle and would leave an
    // uninverted patch in the area.
    invert(*this, layoutText(settings, InvertArea));

    const QDate calibrated = OvDeviceFile::calibrationDateFrom(deviceFiles.value(OvDeviceFile::CalibrationDate));
    if (isCalibrationOverdue(calibrated, layoutText(settings, WarningDays).toInt()))
        showCalibrationNotice(*this);
    return true;
}

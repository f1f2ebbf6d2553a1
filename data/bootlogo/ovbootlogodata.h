#pragma once

#include "data/bootlogo/ovbootlogofont.h"
#include "data/ovdata_export.h"

#include <QBitArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSettings>

class OvVorantixDevice;
class QBitmap;

/// The start screen of an analyser of the ZUK4 or K5 line: an image with one bit for each pixel.
///
/// Column 0 is at the left and row 0 at the bottom. Outside the image, pixels read as off and
/// writes do nothing.
class OVDATA_EXPORT OvBootlogoData : public QObject
{
    Q_OBJECT

public:
    /// A line of text as pixels.
    struct TextBitmap
    {
        QRect rect;           ///< at (0, 0), as wide as the text and FontLetter::Height high
        QList<QPoint> points; ///< the lit pixels; y counts upwards from the bottom row
    };

    /// Creates an image of 0 x 0 pixels, and sets the layout keys of fromDeviceInformation() in the
    /// application's settings to their defaults.
    explicit OvBootlogoData(QObject *parent = nullptr);

    int columnCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    bool pixel(int col, int row) const;
    /// Emits pixelChanged() for a pixel inside the image, even if it had that state already.
    void setPixel(int col, int row, bool lit);

    /// The image as the analyser stores it: row after row from the bottom, least significant bit first.
    QByteArray toBitstream() const;
    /// The reverse of toBitstream(). Keeps the size and emits nothing; pixels that \a bytes is too
    /// short for are off. Always true.
    bool loadBitstream(const QByteArray &bytes);

    /// The image with the lit pixels in Qt::color1.
    QBitmap toBitmap() const;
    /// Takes the pixels of \a bitmap, stretched to the size of the image. Always true.
    bool loadBitmap(const QBitmap &bitmap);

    /// The glyph of \a character in upper case, or null.
    static const FontLetter *findLetter(QChar character);
    /// Null gives a width of 0.
    static TextBitmap letterToBits(const FontLetter *letter);
    /// One blank column stands between two characters. A character without a glyph has no width.
    static TextBitmap textToBits(const QString &text);
    /// Draws \a text with its bottom-left corner at (\a col, \a row), over whatever was in its rectangle.
    void writeText(int col, int row, const QString &text);

    /// Composes the start screen of \a device: its firmware, type, model, serial number and options
    /// on the picture in \a bitmapFile or, without one, on the built-in picture of 51 x 25 pixels.
    /// When the calibration is overdue, a notice takes the place of it all.
    ///
    /// \a layout, or the application's settings when it is null, says where things go. Whatever has
    /// no key is left out.
    /// - "LogoPositionFirmware", "LogoPositionType", "LogoPositionModel", "LogoPositionSerial" and
    ///   "LogoPositionOptions": column and row of the text, as in "26x12"
    /// - "LogoInvertArea": corner and size of a rectangle to invert, as in "0x18-51x7"
    /// - "CalibrationWarningDays": how long a calibration lasts
    ///
    /// \a deviceFiles, by OvDeviceFile id, supply the calibration date and, when \a firmware is empty,
    /// the latest firmware update. \a extraOptions are OvVorantixFeature bits to show besides the device's.
    ///
    /// Returns false and leaves the image alone when the device is not initialised, has no start
    /// screen or reports no serial number, or when \a bitmapFile cannot be loaded.
    bool fromDeviceInformation(const QString &bitmapFile, QSettings *layout, OvVorantixDevice *device,
                               const QMap<unsigned short, QByteArray> &deviceFiles, QString firmware = QString(),
                               unsigned short extraOptions = 0);

public Q_SLOTS:
    /// Switches every pixel off.
    void clear();
    /// A new size clears the image; the present size changes nothing.
    void resize(int cols, int rows);

Q_SIGNALS:
    void pixelChanged(int col, int row);
    void imageResized(int cols, int rows);
    /// The image has been cleared.
    void imageReset();

private:
    bool contains(int col, int row) const;
    void writeDefaultLayout();
    bool loadBasePicture(const QString &bitmapFile);

    QBitArray m_bits;
    int m_rows = 0;
    int m_cols = 0;
    QSettings m_settings;
};

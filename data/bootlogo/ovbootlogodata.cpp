/*
 * Keeps a monochrome boot logo as one bit per pixel and converts it to and from a byte stream and
 * a QBitmap, and draws text into it. Pixels lie row by row with row 0 at the bottom, whereas
 * bitmaps and font glyphs count from the top, so those conversions flip the rows. Drawing goes
 * through setPixel(), which clips to the image and signals the change.
 */
#include "data/bootlogo/ovbootlogodata.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int BitsPerByte = 8;
constexpr int LetterSpacing = 1;

} // namespace

OvBootlogoData::OvBootlogoData(QObject *parent)
    : QObject(parent)
    , m_settings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
{
    writeDefaultLayout();
}

bool OvBootlogoData::contains(int col, int row) const
{
    return col >= 0 && col < m_cols && row >= 0 && row < m_rows;
}

bool OvBootlogoData::pixel(int col, int row) const
{
    if (!contains(col, row))
        return false;
    const int index = row * m_cols + col;
    // The array can be shorter than the image after loadBitstream(); the absent pixels count as
    // unlit.
    return index < m_bits.size() && m_bits.testBit(index);
}

void OvBootlogoData::setPixel(int col, int row, bool lit)
{
    if (!contains(col, row))
        return;
    if (m_bits.size() < m_cols * m_rows) // after a short bit stream
        m_bits.resize(m_cols * m_rows);
    m_bits.setBit(row * m_cols + col, lit);
    Q_EMIT pixelChanged(col, row);
}

void OvBootlogoData::clear()
{
    // A new array also restores the full size when a loaded stream had another length.
    m_bits = QBitArray(m_cols * m_rows);
    Q_EMIT imageReset();
}

void OvBootlogoData::resize(int cols, int rows)
{
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    if (cols == m_cols && rows == m_rows)
        return;

    m_cols = cols;
    m_rows = rows;
    // The old picture is dropped, not rescaled.
    m_bits = QBitArray(cols * rows);
    Q_EMIT imageResized(cols, rows);
    Q_EMIT imageReset();
}

// QBitArray packs its bits in the analyser's order.
QByteArray OvBootlogoData::toBitstream() const
{
    // Rounds up to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes.
    return QByteArray(m_bits.bits(), (m_bits.size() + BitsPerByte - 1) / BitsPerByte);
}

bool OvBootlogoData::loadBitstream(const QByteArray &bytes)
{
    // The length follows the stream and not the image, so 2 bytes give 16 bits even for 10 pixels.
    m_bits = QBitArray::fromBits(bytes.constData(), qsizetype(bytes.size()) * BitsPerByte);
    return true;
}

QBitmap OvBootlogoData::toBitmap() const
{
    QBitmap bitmap(m_cols, m_rows);
    if (bitmap.isNull())
        return bitmap;

    bitmap.fill(Qt::color0);
    QPainter painter(&bitmap);
    painter.setPen(Qt::color1);
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            if (pixel(col, row))
                painter.drawPoint(col, m_rows - 1 - row);
        }
    }
    // The painter is still in scope at the return, so it has to let go of the bitmap first.
    painter.end();
    return bitmap;
}

bool OvBootlogoData::loadBitmap(const QBitmap &bitmap)
{
    // Stretches to the image size without keeping the aspect ratio. A null bitmap gives an empty
    // image, which leaves the logo cleared.
    const QImage image = bitmap.isNull() ? QImage() : bitmap.toImage().scaled(m_cols, m_rows);
    clear();
    for (int col = 0; col < image.width(); ++col) {
        for (int row = 0; row < image.height(); ++row)
            setPixel(col, row, image.pixelIndex(col, image.height() - 1 - row) != 0);
    }
    return true;
}

const FontLetter *OvBootlogoData::findLetter(QChar character)
{
    // Lower case finds the glyph of the capital.
    const char code = character.toUpper().toLatin1();
    const FontLetter *letter = std::find_if(std::begin(font_alphabet), std::end(font_alphabet),
                                            [code](const FontLetter &glyph) { return glyph.character == code; });
    return letter == std::end(font_alphabet) ? nullptr : letter;
}

OvBootlogoData::TextBitmap OvBootlogoData::letterToBits(const FontLetter *letter)
{
    const int width = letter ? letter->width : 0;
    TextBitmap bitmap = {QRect(0, 0, width, FontLetter::Height), {}};
    for (int line = 0; line < FontLetter::Height; ++line) {
        for (int col = 0; col < width; ++col) {
            if (letter->pixels[line][col])
                bitmap.points.append(QPoint(col, FontLetter::Height - 1 - line));
        }
    }
    return bitmap;
}

OvBootlogoData::TextBitmap OvBootlogoData::textToBits(const QString &text)
{
    QList<QPoint> points;
    int offset = 0;
    for (const QChar character : text) {
        const TextBitmap letter = letterToBits(findLetter(character));
        for (const QPoint &point : letter.points)
            points.append(point + QPoint(offset, 0));
        // A character without a glyph has width 0 but still takes a spacing column. Widths 5 and 3
        // lead to offsets 6 and 10, and the last spacing comes off again below, leaving 9.
        offset += letter.rect.width() + LetterSpacing;
    }
    return {QRect(0, 0, std::max(offset - LetterSpacing, 0), FontLetter::Height), points};
}

// The position is the bottom left corner of the text. Unlit glyph pixels and spacing columns are
// written too, so the text replaces what was beneath it.
void OvBootlogoData::writeText(int col, int row, const QString &text)
{
    if (row >= m_rows)
        return;

    for (int i = 0; i < text.size() && col < m_cols; ++i) {
        const FontLetter *letter = findLetter(text.at(i));
        const int width = letter ? letter->width : 0;
        const int advance = i + 1 < text.size() ? width + LetterSpacing : width;
        for (int x = 0; x < advance; ++x, ++col) {
            // The test of x against the width must come first: it is false throughout for a null
            // letter, whose width is 0.
            for (int y = 0; y < FontLetter::Height; ++y)
                setPixel(col, row + y, x < width && letter->pixels[FontLetter::Height - 1 - y][x]);
        }
    }
}

#include "moc_ovbootlogodata.cpp"

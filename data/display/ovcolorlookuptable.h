#pragma once

#include "data/ovdata_export.h"

#include <QColor>
#include <QObject>
#include <QVector>

#include <memory>

class OvColorLookupTablePrivate;

/// Colours graded in HSV between two end colours, with which waterfalls and histograms paint levels.
class OVDATA_EXPORT OvColorLookupTable : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaximumCount = 1000;

    /// Builds a table that spans the values 0 to \a dynamic, with one colour per whole value if they fit.
    OvColorLookupTable(QObject *parent, int dynamic, const QColor &first, const QColor &second);
    ~OvColorLookupTable() override;

    /// Builds the table for a new \a dynamic. An invalid colour keeps the present colour of that end.
    void rebuild(int dynamic, const QColor &first = QColor(), const QColor &second = QColor());

    /// Fills the table with \a count colours (1 to MaximumCount) that begin with \a first and stop one
    /// step short of \a second. A grey, white or black end takes the hue of the other end.
    /// The dynamic, and the end colours that rebuild() keeps, stay as they are.
    void createColorLookupTable(const QColor &first, const QColor &second, int count);

    /// The range of values that the table spans; may exceed count().
    int dynamic() const;

    int count() const { return m_colors.count(); }
    /// Colour \a i, which must be below count().
    const QColor &at(int i) const { return m_colors.at(i); }
    const QColor *begin() const { return m_colors.constBegin(); }
    const QColor *end() const { return m_colors.constEnd(); }

    /// The colour of \a value on the scale 0 to dynamic(). Values beyond an end get the colour of that
    /// end; NaN, and every value while the dynamic is not positive, get the first colour.
    const QColor &colorAt(float value) const { return m_colors.at(indexAt(value)); }

    /// The position in the table of colorAt(\a value).
    int indexAt(float value) const
    {
        const float position = value * m_colorsPerValue;
        if (position >= float(count()))
            return count() - 1;
        return position > 0.0f ? int(position) : 0;
    }

Q_SIGNALS:
    /// Emitted each time the table has been built.
    void colorsChanged();

private:
    const std::unique_ptr<OvColorLookupTablePrivate> d;
    // Outside the private class, because they are read inline for every pixel.
    QVector<QColor> m_colors;
    float m_colorsPerValue = 0.0f;
};

/*
 * Grades colours in HSV and derives the factor by which the inline lookup turns a value into a
 * table index. rebuild() stores the dynamic before it fills the table, because the factor is
 * computed from the stored dynamic and not from the number of colours requested.
 */
#include "data/display/ovcolorlookuptable.h"

class OvColorLookupTablePrivate
{
public:
    QColor first;
    QColor second;
    int dynamic = 0;
};

namespace {

/// Qt gives grey, white and black the hue -1, from which nothing can be graded.
qreal hueOf(const QColor &color, const QColor &otherEnd)
{
    return color.hueF() >= 0.0 ? color.hueF() : qMax(otherEnd.hueF(), 0.0);
}

} // namespace

OvColorLookupTable::OvColorLookupTable(QObject *parent, int dynamic, const QColor &first, const QColor &second)
    : QObject(parent)
    , d(std::make_unique<OvColorLookupTablePrivate>())
{
    rebuild(dynamic, first, second);
}

OvColorLookupTable::~OvColorLookupTable() = default;

void OvColorLookupTable::rebuild(int dynamic, const QColor &first, const QColor &second)
{
    d->dynamic = dynamic;
    if (first.isValid())
        d->first = first;
    if (second.isValid())
        d->second = second;
    createColorLookupTable(d->first, d->second, dynamic);
}

void OvColorLookupTable::createColorLookupTable(const QColor &first, const QColor &second, int count)
{
    const int size = qBound(1, count, MaximumCount);
    const QColor from = first.toHsv();
    const QColor to = second.toHsv();
    const qreal fromHue = hueOf(from, to);
    const qreal toHue = hueOf(to, from);

    m_colors.resize(size);
    for (int i = 0; i < size; ++i) {
        // Dividing by size rather than size - 1 leaves out the second colour: four steps from red
        // to blue get the hues 0, 60, 120 and 180 degrees, not 240.
        const auto grade = [share = qreal(i) / size](qreal a, qreal b) { return a + share * (b - a); };
        m_colors[i] = QColor::fromHsvF(grade(fromHue, toHue), grade(from.saturationF(), to.saturationF()),
                                       grade(from.valueF(), to.valueF()), grade(from.alphaF(), to.alphaF()))
                          .toRgb();
    }
    // A dynamic of 2000 gives 1000 colours and a factor of 0.5, so the value 1500 gets index 750.
    // A factor of 0 sends every value to index 0.
    m_colorsPerValue = d->dynamic > 0 ? float(size) / float(d->dynamic) : 0.0f;
    Q_EMIT colorsChanged();
}

int OvColorLookupTable::dynamic() const
{
    return d->dynamic;
}

#include "moc_ovcolorlookuptable.cpp"

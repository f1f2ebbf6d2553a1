/*
 * Draws the markers of a spectrum plot: symbols, labels and a legend with an optional sum row.
 * Each draw() first has place() work out where and how every marker appears, which also refreshes
 * the cached legend texts, and the drawing methods then read only these placements and caches.
 * Placements point into the plot's marker list and are used only within that one call. The symbols
 * come from pictures that preparePixmaps() makes from the pens, so it must run before the first
 * draw() and again after a pen has changed. The plot needs a processor while it draws.
 */
#include "graphics/widgets/spectrum/ovmarkerpainter_p.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"
#include "graphics/widgets/traces/ovspectrumtrace.h"

#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int SymbolSize = 10;
constexpr int NumberSize = 15;
constexpr int NumberFontSize = 11;

// The bits of a symbol's variant.
constexpr int HollowVariant = 1;
// The bits add up: variant 3 is a hollow symbol with a bar.
constexpr int BarVariant = 2;

constexpr double LabelDistance = 30.0;
// Only the room offered for measuring; the painted box shrinks to the text.
constexpr double LabelWidth = 300.0;

constexpr double LegendMargin = 10.0;
constexpr double LegendTextIndent = 2 * NumberSize;
constexpr double ColumnGap = 5.0;
constexpr int RowGap = 2;
constexpr int BaselineInset = 3;

/// Levels that would show fewer digits than this get a smaller prefix.
constexpr double SmallestShownLevel = 0.01;

// The tip is the middle of the symbol's lower edge: a tip at (100, 50) puts the picture's top left
// corner at (95, 40).
QPointF symbolPosition(const QPointF &tip)
{
    return tip - QPointF(SymbolSize / 2, SymbolSize);
}

QPixmap numberPicture(int number)
{
    QPixmap picture(NumberSize, NumberSize);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(NumberFontSize);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(number));
    return picture;
}

} // namespace

// Sets the default pens and draws the number pictures once, since these do not depend on the pens.
// The symbols are left to preparePixmaps().
OvMarkerPainter::OvMarkerPainter(const OvGraphicsSpectrumWidget *plot)
    : m_plot(plot)
{
    using Marker = OvSpectrumMarker;
    for (const auto type : {Marker::pMax, Marker::Max, Marker::Cal})
        m_pens[type] = QPen(Qt::red);
    for (const auto type : {Marker::pMin, Marker::Min})
        m_pens[type] = QPen(Qt::gray);
    for (const auto type : {Marker::fMax, Marker::fMin, Marker::Std})
        m_pens[type] = QPen(Qt::green);

    for (int number = 0; number < NumberCount; ++number)
        m_numbers[number] = numberPicture(number);
}

// A type outside the table gets a default pen instead of reading past its end.
QPen OvMarkerPainter::pen(OvSpectrumMarker::Type type) const
{
    return type >= 0 && type < TypeCount ? m_pens[type] : QPen();
}

// Returns whether the pen has changed. Lines use the new pen from the next draw() on, but the
// symbols keep their old colour until preparePixmaps() runs.
bool OvMarkerPainter::setPen(OvSpectrumMarker::Type type, const QPen &pen)
{
    if (type < 0 || type >= TypeCount || m_pens[type] == pen)
        return false;
    m_pens[type] = pen;
    return true;
}

QPixmap OvMarkerPainter::symbol(const QColor &color, bool filled, bool bar)
{
    // One pixel larger than the symbol, because the outline runs from coordinate 0 to SymbolSize
    // inclusive: 11 pixels for a size of 10.
    QPixmap picture(SymbolSize + 1, SymbolSize + 1);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(color);
    // A hollow symbol is filled with black rather than left transparent, so the curve does not
    // show through it.
    painter.setBrush(filled ? color : QColor(Qt::black));
    painter.drawPolygon(QPolygon({{0, 0}, {SymbolSize, 0}, {SymbolSize / 2, SymbolSize}}));
    if (bar)
        painter.drawLine(0, SymbolSize, SymbolSize, SymbolSize);
    return picture;
}

// Lays the pictures out as variant * SymbolColorCount + colour, and place() computes its index in
// the same way; both must change together. Only the pens of Max, Min and Std give colours. The
// inactive picture is the same in each variant.
void OvMarkerPainter::preparePixmaps()
{
    for (int variant = 0; variant < SymbolVariantCount; ++variant) {
        const auto variantFor = [&](OvSpectrumMarker::Type type) {
            return symbol(m_pens[type].color(), !(variant & HollowVariant), variant & BarVariant);
        };
        const int first = variant * SymbolColorCount;
        m_symbols[first + MaximumColor] = variantFor(OvSpectrumMarker::Max);
        m_symbols[first + MinimumColor] = variantFor(OvSpectrumMarker::Min);
        m_symbols[first + ManualColor] = variantFor(OvSpectrumMarker::Std);
        m_symbols[first + InactiveColor] = symbol(Qt::darkGray, true, false);
    }
}

void OvMarkerPainter::draw(QPainter *painter, bool withLegend)
{
    // Comes first: it also fills the legend texts that drawLegend() relies on.
    const QVector<Placement> placements = place(painter->fontMetrics().height());

    // Backwards, so that the first marker ends on top.
    painter->save();
    for (auto it = placements.crbegin(); it != placements.crend(); ++it)
        drawSymbol(painter, *it);

    painter->setPen(m_plot->fontColor());
    painter->setBrush(m_plot->scene() ? m_plot->scene()->backgroundBrush() : QBrush());
    // A second pass of its own, so that no symbol covers the label of another marker.
    for (auto it = placements.crbegin(); it != placements.crend(); ++it)
        drawLabel(painter, *it);

    if (withLegend)
        drawLegend(painter, placements);
    painter->restore();
}

QVector<OvMarkerPainter::Placement> OvMarkerPainter::place(int fontHeight)
{
    // Indexed by the marker's type, so the order must follow the values of OvSpectrumMarker::Type.
    static constexpr std::array<SymbolColor, TypeCount> colorOfType = {
        MaximumColor, MinimumColor, MaximumColor, MinimumColor, MaximumColor, MinimumColor, ManualColor, MaximumColor};

    const OvVorantixVariablesCache *variables = m_plot->processor()->cache();
    const OvFrequency start = variables->frequency(OvVar::StartFrequency);
    const OvFrequency stop = variables->frequency(OvVar::StopFrequency);
    const auto isSwept = [&](const OvFrequency &frequency) { return frequency >= start && frequency <= stop; };

    const OvSpectrumMarkerList *markers = m_plot->markerList();
    QVector<Placement> placements(markers->listcount());
    for (int i = 0; i < placements.size(); ++i) {
        const OvSpectrumMarker &marker = *markers->at(i);
        const OvSpectrumMarker::DisplayOptions options = marker.displayOptions();
        const OvMeasurementValue value = marker.value().convertTo(m_plot->measureUnit());
        const emsi_unit *scale = labelScale(value.value);
        // Done for hidden and disabled markers too, so that every position in the list has its
        // texts when columnWidths() reads them.
        updateLegendTexts(i, marker.labelItems(m_plot->measureUnit(), scale));

        Placement &placement = placements[i];
        placement.marker = &marker;
        placement.number = i + 1;
        placement.tip = tipPosition(value, fontHeight);
        placement.label = labelText(marker, scale);
        placement.traceOn = m_plot->isTraceEnabled(marker.trace());
        placement.inRange = isSwept(value.frequency);
        // Nothing is shown when the sweep has no span. A marker on a hidden trace needs the option
        // ShowWithHiddenTrace. The range is kept apart in inRange, because it holds back only the
        // symbol and its line: the label of a marker outside the sweep still appears, at the
        // bounded position.
        placement.shown = start != stop && marker.isEnabled() && !marker.value().isEmpty()
                          && (placement.traceOn || options.testFlag(OvSpectrumMarker::ShowWithHiddenTrace));

        // Decides only on the colour, not on whether the marker is shown. The cast turns a
        // negative type into a huge number, so one comparison covers both ends of colorOfType
        // before it is indexed below.
        const bool active = placement.traceOn && marker.isEnabled()
                            && (!marker.scope() || isSwept(marker.targetFrequency()))
                            && uint(marker.type()) < TypeCount;
        const int variant = (marker.referenceMarker() ? HollowVariant : 0)
                            | (options.testFlag(OvSpectrumMarker::AlternateSymbol) ? BarVariant : 0);
        placement.symbol = variant * SymbolColorCount + (active ? colorOfType[marker.type()] : InactiveColor);
    }
    return placements;
}

/// Where the symbol points at \a value, which is in the display unit.
QPointF OvMarkerPainter::tipPosition(const OvMeasurementValue &value, int fontHeight) const
{
    const QRectF graph = m_plot->graphRect();
    const QRectF zoom = m_plot->zoomedGraphRect();
    const double x = qBound(0.0, m_plot->getFrequencyPosition(value.frequency, false), graph.width());

    // Levels below the plot's noise are lifted to it.
    const double level = std::max(value.value / m_plot->unitScalingFactor(), m_plot->noise());
    // The reference is the level at the bottom of the graph. With height 400, reference -100 and
    // dynamic 100, a level of -75 lies at 400 - 400 * 25 / 100 = 300. If the zoomed area starts at
    // 200 and is 200 high, the next line turns that into (300 - 200) * 400 / 200 = 200.
    const double unzoomed = graph.bottom() - graph.height() * (level - m_plot->reference()) / m_plot->dynamic();
    const double y = (unzoomed - zoom.top()) * graph.height() / zoom.height();

    // Symbol and label stay inside the graph. A level that cannot be converted rests on its bottom.
    const double highest = SymbolSize + std::max(0.0, (SymbolSize - fontHeight) / 2.0);
    // std::fmin() returns the other operand when y is not a number, where std::min() would pass y
    // on.
    return QPointF(x, std::max(highest, std::fmin(y, graph.height())));
}

// With a scaling factor of 0.001, a level of 0.000005 would show as 0.005 and gets a scale of its
// own, while 0.00002 shows as 0.02 and keeps the plot's scale. Units that are not linear keep it
// as well.
const emsi_unit *OvMarkerPainter::labelScale(double level) const
{
    if (m_plot->hasLinearUnit() && level / m_plot->unitScalingFactor() < SmallestShownLevel)
        return emsi_find_scale(level, EMSI_TWO_DIGITS);
    return m_plot->unitScaling();
}

// ShowLabel takes precedence over ShowValue, and with neither the text is empty. A marker with a
// reference shows its difference from that marker instead of its own value.
QString OvMarkerPainter::labelText(const OvSpectrumMarker &marker, const emsi_unit *scale) const
{
    const emu_entry *unit = m_plot->measureUnit();
    const OvSpectrumMarker::DisplayOptions options = marker.displayOptions();
    if (options.testFlag(OvSpectrumMarker::ShowLabel))
        return marker.label(options.testFlag(OvSpectrumMarker::FullLabel), unit, scale);
    if (!options.testFlag(OvSpectrumMarker::ShowValue))
        return QString();
    if (!marker.referenceMarker())
        return marker.valueAsString(unit, scale, true);

    // Counted from 1 like Placement::number, so the text names the number that the reference
    // marker carries on the plot.
    const int referenceNumber = m_plot->markerList()->indexOf(marker.referenceMarker()) + 1;
    return QStringLiteral("Δ%1 %2").arg(QString::number(referenceNumber), marker.deltaAsString(unit, scale, true));
}

// Keeps the texts from one draw() to the next, since a QStaticText holds on to its layout as long
// as its text stays the same. The list only grows; entries beyond the present number of markers
// remain unused.
void OvMarkerPainter::updateLegendTexts(int position, const QStringList &items)
{
    if (position >= m_legendTexts.size())
        m_legendTexts.resize(position + 1);

    QVector<QStaticText> &texts = m_legendTexts[position];
    // The number of columns does not shrink. When a marker had three items and now has two, the
    // third column stays and is emptied, because value() gives an empty string past the end. Items
    // beyond ColumnCount are dropped.
    texts.resize(qBound(texts.size(), items.size(), ColumnCount));
    for (int column = 0; column < texts.size(); ++column) {
        const QString item = items.value(column);
        if (texts.at(column).text() != item) {
            // Without this, Qt would guess the format, and a name that looks like markup would be
            // rendered as such.
            texts[column].setTextFormat(Qt::PlainText);
            texts[column].setText(item);
        }
    }
}

void OvMarkerPainter::drawSymbol(QPainter *painter, const Placement &placement) const
{
    if (!placement.shown || !placement.inRange)
        return;

    const OvSpectrumMarker::DisplayOptions options = placement.marker->displayOptions();
    if (options.testFlag(OvSpectrumMarker::ShowLine)) {
        // A marker on a hidden trace has a dashed grey line instead of a solid one in the pen of
        // its type.
        QPen linePen = placement.traceOn ? pen(placement.marker->type()) : QPen(Qt::gray);
        linePen.setStyle(placement.traceOn ? Qt::SolidLine : Qt::DashLine);
        painter->setPen(linePen);
        painter->drawLine(QLineF(placement.tip.x(), 0.0, placement.tip.x(), m_plot->graphRect().height()));
    }
    if (options.testFlag(OvSpectrumMarker::ShowSymbol))
        painter->drawPixmap(symbolPosition(placement.tip), m_symbols[placement.symbol]);
}

void OvMarkerPainter::drawLabel(QPainter *painter, const Placement &placement) const
{
    const OvSpectrumMarker::DisplayOptions options = placement.marker->displayOptions();
    if (!placement.shown || !(options & OvSpectrumMarker::LegendMask))
        return;

    const int fontHeight = painter->fontMetrics().height();
    const QPointF topLeft = placement.tip + QPointF(LabelDistance, -SymbolSize + (SymbolSize - fontHeight) / 2);
    // Measured with the painter's present font, so that the black ground covers just the text and
    // hides as little of the curve as possible.
    const QRectF box = painter->boundingRect(QRectF(topLeft, QSizeF(LabelWidth, fontHeight)),
                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, placement.label);
    painter->fillRect(box, Qt::black);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, placement.label);

    // The boxed number takes precedence when both options are set. It fills the 15 pixels left of
    // the label, while the plain number goes right beside the symbol.
    if (options.testFlag(OvSpectrumMarker::LegendSymbol)) {
        drawNumber(painter, placement.number, QPoint(int(topLeft.x() - NumberSize), int(topLeft.y())));
    } else if (options.testFlag(OvSpectrumMarker::LegendNumber)) {
        const QRectF beside(symbolPosition(placement.tip) + QPointF(SymbolSize + 2, -2),
                            QSizeF(SymbolSize, fontHeight));
        // The rectangle is only as wide as a symbol, so longer numbers may run past it.
        painter->drawText(beside, Qt::TextDontClip, QString::number(placement.number));
    }
}

// Numbers from NumberCount on have no picture and are left out; the rest of the label or row is
// still drawn.
void OvMarkerPainter::drawNumber(QPainter *painter, int number, const QPoint &topLeft) const
{
    if (number < NumberCount)
        painter->drawPixmap(topLeft, m_numbers[number]);
}

void OvMarkerPainter::drawLegend(QPainter *painter, const QVector<Placement> &placements)
{
    const QSizeF graph = m_plot->graphRect().size();
    const int rowHeight = painter->fontMetrics().height() + RowGap;
    const std::optional<Sum> sum = markerSum();
    const auto disabled = std::count_if(placements.cbegin(), placements.cend(),
                                        [](const Placement &placement) { return !placement.marker->isEnabled(); });

    const double width = std::min(OvGraphicsSpectrumWidget::MarkerLegendWidth, graph.width());
    // The markers' rows are capped at the graph's height before the rows of disabled markers are
    // taken off and the sum row is added. With rows of 18 pixels, five markers of which one is
    // disabled, and a sum, this is 5 * 18 + 10 - 18 + 18 = 100.
    const double height = std::min(placements.size() * rowHeight + LegendMargin, graph.height())
                          - double(disabled * rowHeight) + (sum ? rowHeight : 0);
    // With all markers disabled and no sum, only the margin is left, and no empty frame is drawn.
    if (height < rowHeight)
        return;

    const QRectF frame(graph.width() - width, 0.0, width, height);
    painter->fillRect(frame, Qt::black);
    painter->setPen(Qt::white);
    painter->drawRect(frame);
    m_legendRect = frame.adjusted(4, 2, -4, 2);

    ColumnWidths columns = columnWidths(placements.size());
    // Comes before the markers' rows because it can widen the level column, and all rows must use
    // the same widths. It also needs m_legendRect from above.
    if (sum)
        drawSumRow(painter, *sum, columns);

    int offset = 0;
    for (const Placement &placement : placements) {
        // Rows that would reach the bottom of the graph are left out, the later markers first.
        if (offset + rowHeight >= graph.height())
            break;
        if (!placement.marker->isEnabled() || placement.marker->type() == OvSpectrumMarker::Cal)
            continue;
        drawLegendRow(painter, placement, m_legendRect.top() + offset, columns);
        offset += rowHeight;
    }
}

/// The sum of the maximum markers of the first active trace that has any; levels in dB have none.
std::optional<OvMarkerPainter::Sum> OvMarkerPainter::markerSum() const
{
    if (!m_plot->hasLinearUnit())
        return std::nullopt;

    // Goes by ascending id and passes over active traces whose sum is empty.
    for (int trace = 0; trace < OvSweepProcessor::TraceCount; ++trace) {
        if (!m_plot->isTraceEnabled(trace))
            continue;
        const OvMeasurementValue value = m_plot->markerList()->getMarkerSum(trace, m_plot->measureUnit());
        if (!value.isEmpty())
            return Sum{trace, value};
    }
    return std::nullopt;
}

// Each column is as wide as its longest text plus the gap, with disabled markers counted in.
// Relies on place() having filled the texts for at least markerCount markers.
OvMarkerPainter::ColumnWidths OvMarkerPainter::columnWidths(int markerCount) const
{
    ColumnWidths widths{};
    for (int position = 0; position < markerCount; ++position) {
        const QVector<QStaticText> &texts = m_legendTexts.at(position);
        for (int column = 0; column < texts.size(); ++column)
            widths[column] = std::max(widths[column], texts.at(column).size().width() + ColumnGap);
    }
    return widths;
}

void OvMarkerPainter::drawSumRow(QPainter *painter, const Sum &sum, ColumnWidths &columns) const
{
    const emu_entry *unit = m_plot->measureUnit();
    const emsi_unit *scale = labelScale(sum.value.value);
    // The temporary marker only lends its formatting; the value comes from the sum.
    const QString level = OvSpectrumMarker(OvSpectrumMarker::Max).valueAsString(sum.value, unit, scale, false);

    double &levelWidth = columns[OvSpectrumMarker::LevelItem];
    // Writes through to the caller's widths, so a sum longer than every single level moves the
    // later columns of the markers' rows too.
    levelWidth = std::max(levelWidth, painter->fontMetrics().horizontalAdvance(level) + ColumnGap);
    const double levelX = m_legendRect.left() + LegendTextIndent + columns[OvSpectrumMarker::NameItem];
    const double baseline = m_legendRect.bottom() - LegendMargin - RowGap - BaselineInset;

    useTracePen(painter, sum.trace);
    painter->drawText(QPointF(m_legendRect.left(), baseline), tr("Sum"));
    painter->drawText(QPointF(levelX, baseline), level);
    painter->drawText(QPointF(levelX + levelWidth, baseline), emsi_symbol(scale) + emu_symbol(unit));
}

void OvMarkerPainter::drawLegendRow(QPainter *painter, const Placement &placement, double top,
                                    const ColumnWidths &columns) const
{
    const double left = m_legendRect.left();
    painter->drawPixmap(QPointF(left, top + 3), m_symbols[placement.symbol]);
    drawNumber(painter, placement.number, QPointF(left + NumberSize, top).toPoint());

    const QFontMetrics metrics = painter->fontMetrics();
    const double baseline = top + metrics.height() - BaselineInset;
    // drawStaticText() expects the top left corner of the text, not its baseline, hence the ascent
    // is taken off.
    QPointF position(left + LegendTextIndent, baseline - metrics.ascent());
    useTracePen(painter, placement.marker->trace());
    // Numbers start at 1, while the texts are stored by position from 0.
    const QVector<QStaticText> &texts = m_legendTexts.at(placement.number - 1);
    for (int column = 0; column < texts.size(); ++column) {
        painter->drawStaticText(position, texts.at(column));
        position.rx() += columns[column];
    }
}

// traceById() may answer with another trace than the one asked for, and that trace's colour is
// then used. If it finds none, the painter keeps the pen it had, which can be that of the row
// before.
void OvMarkerPainter::useTracePen(QPainter *painter, int trace) const
{
    if (const OvSpectrumTrace *found = m_plot->traceById(trace))
        painter->setPen(found->linePen());
}

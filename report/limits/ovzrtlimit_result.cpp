// What a limit check puts into the report: the image of its bars and the table of peaks.

#include "report/limits/ovzrtlimit.h"

#include "core/sweep/limits/ovlimit.h"
#include "core/sweep/ovsweep.h"
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/widgets/bars/ovgraphicslimitwidget.h"
#include "graphics/widgets/bars/ovlimitlevelbounds_p.h"
#include "report/pages/ovzrtpagetools_p.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace OvZrt;

namespace {

constexpr int DefaultImageWidth = 1000;
/// The height with all bars. The axes take as much of it as AxisRows bars.
constexpr int FullImageHeight = 250;
// Counted in imageSize() on both sides of the division, so the height stays above 0 even with no
// bar enabled.
constexpr int AxisRows = 2;

constexpr double PercentAtLimit = 100.0;

/// 0 outside the limit's range, NaN where there is no conversion.
double percentOfLimit(const OvMeasurementValue &point, const OvLimit &limit)
{
    if (point.frequency < limit.begin() || point.frequency > limit.end())
        return 0.0;
    const int unit = limit.measureUnit();
    // Both levels are normalized in the limit's unit before the division, so a reading equal to
    // the limit gives 100, and one with twice the normalized level gives 200.
    return PercentAtLimit * emconv_normalize(point.convertTo(unit).value, unit)
           / emconv_normalize(limit.value(point.frequency), unit);
}

// One decimal: 87.34 with "%" gives "87.3 %". NaN, which stands for a failed conversion, gives the
// text for no value without a unit.
QString numberText(double number, const QString &unitText)
{
    return std::isnan(number) ? noValueText() : QStringLiteral("%1 %2").arg(number, 0, 'f', 1).arg(unitText);
}

QString percentText(double percent)
{
    return numberText(percent, QStringLiteral("%"));
}

// The caller chooses the prefix, so that several cells can share one and be compared by their
// numbers.
QString levelText(double level, const emu_entry *unit, const emsi_unit *prefix)
{
    return numberText(emsi_scaled(level, prefix), emsi_symbol(prefix) + emu_symbol(unit));
}

// Fills the columns "Date", "Frequency" and "Value (normal)", so the order of the calls must match
// the header in appendPeakTable(). The level stays in the unit of the point, with a prefix chosen
// for this row alone.
void appendMeasurementCells(const QDomElement &row, const OvMeasurementValue &point)
{
    const emu_entry *unit = emu_find(point.unitId);
    appendCell(row, QLocale().toString(QDateTime::fromSecsSinceEpoch(point.timestamp), QLocale::ShortFormat));
    appendCell(row, point.frequency.toDisplayString());
    appendCell(row, levelText(point.value, unit, prefixForLevel(point.value, unit)));
}

void appendLimitCells(const QDomElement &row, const OvMeasurementValue &point, float ratio, const OvLimit &limit,
                      const emsi_unit *prefix)
{
    const emu_entry *unit = emu_find(limit.measureUnit());
    const QDomElement levelCell = appendCell(row, levelText(point.convertTo(unit).value, unit, prefix));
    appendCell(row, levelText(limit.value(point.frequency), unit, prefix));
    const QDomElement ratioCell = appendCell(row, percentText(ratio * PercentAtLimit));

    // With an unknown limit unit the ratio compares two unrelated numbers.
    if (std::isnan(ratio) || !unit)
        return;
    // A level exactly at the limit does not pass, which agrees with caveat(), where 100 percent
    // already counts as exceeded.
    markVerdict(levelCell, ratio < 1.0f);
    markVerdict(ratioCell, ratio < 1.0f);
}

} // namespace

void OvZrtLimit::updateContent(QDomElement &div, QMap<QString, QImage> &images, int firstImageNumber)
{
    QDomElement caption = appendElement(div, QStringLiteral("h2"));
    caption.setAttribute(QStringLiteral("class"), QStringLiteral("limit-caption"));
    // As a text node, a name with "<" or "&" is escaped when the document is saved and cannot turn
    // into markup.
    caption.appendChild(div.ownerDocument().createTextNode(m_settings.limitName));
    // The page still shows the check, but without a limit it has no verdict, and an unattended run must say so.
    if (!m_settings.limitName.isEmpty() && !m_scene->limit())
        Q_EMIT error(tr("could not find limit: %1").arg(m_settings.limitName));

    const QImage image = renderBars();
    // Caption and table are still written when the image fails; images then gets no entry, and the
    // page no reference to one.
    if (image.isNull()) {
        Q_EMIT error(tr("not enough memory for the image of limit '%1'").arg(m_settings.limitName));
    } else {
        // With a first number of 3 and two images in the map, this gives "limit_5.png". Checks
        // that share the map and the first number get different names, since each insertion raises
        // the size.
        const QString imageName = QStringLiteral("limit_%1.png").arg(firstImageNumber + images.size());
        images.insert(imageName, image);
        appendImage(div, imageName, m_settings.limitName);
    }
    appendPeakTable(div);
}

QSize OvZrtLimit::imageSize() const
{
    // Multiplied before dividing, as the integer quotient alone would be 0. With five bars in all
    // and two enabled, (2 + 2) * 250 / (5 + 2) gives 142; with all enabled it gives 250.
    const int fittingHeight =
        (m_scene->enabledBars() + AxisRows) * FullImageHeight / (OvGraphicsLimitWidget::BarCount + AxisRows);
    return {m_settings.width > 0 ? m_settings.width : DefaultImageWidth,
            m_settings.height > 0 ? m_settings.height : fittingHeight};
}

QImage OvZrtLimit::renderBars()
{
    // The scene is given the size of the image for the rendering and gets its own rectangle back
    // afterwards.
    const QRectF previousRect = m_scene->sceneRect();
    m_scene->setSceneRect(QRect(QPoint(), imageSize()));
    m_scene->advance();
    m_scene->forceUpdate();
    QImage image = renderOnPaper(*m_scene);
    m_scene->setSceneRect(previousRect);

    // Asked for after the scene was updated, so that the text judges the bars as they were drawn.
    if (const QString text = caveat(); !text.isEmpty() && !image.isNull()) {
        QPainter painter(&image);
        painter.setPen(legibleOnPaper(Qt::red));
        painter.drawText(image.rect(), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, text);
    }
    return image;
}

double OvZrtLimit::absoluteMaximum() const
{
    return m_scene->widget()->barValue(OvGraphicsLimitWidget::MaximumAbsoluteBar);
}

void OvZrtLimit::noteExtremes(const OvSweep &sweep)
{
    const OvLimit *limit = m_scene->limit();
    // With no limit or an unknown unit the extremes stay at 0, and caveat() then reports that
    // there is no result.
    if (!limit || !emu_find(limit->measureUnit()))
        return;

    // The bar may fall when the scene starts over, but this maximum does not, and caveat()
    // recognizes a restart by the difference.
    m_extremes.bar = std::max(m_extremes.bar, absoluteMaximum());
    // Only the points that may beat the highest so far need their level converted.
    for (int i = 0; i < sweep.size(); ++i) {
        const OvMeasurementValue &point = sweep.at(i);
        // The bounds take a ratio where the extremes hold percent: a maximum of 80 is passed as
        // 0.8.
        if (m_levelBounds->staysBelow(i, point, *limit, m_extremes.point / PercentAtLimit))
            continue;
        // NaN fails this comparison, so a point without a conversion never becomes the maximum. Of
        // equal points, the first keeps its frequency.
        if (const double percent = percentOfLimit(point, *limit); percent > m_extremes.point) {
            m_extremes.point = percent;
            m_extremes.pointFrequency = point.frequency;
        }
        // Follows the comparison, so that the bound is set against a maximum that includes this
        // point.
        m_levelBounds->update(i, point, *limit, m_extremes.point / PercentAtLimit);
    }
}

/// What keeps a reader from taking low bars for a safe result; empty when they tell the truth.
QString OvZrtLimit::caveat() const
{
    // Comes first, as an exceeded limit matters more than a restart. A point at 112 with the bar
    // at 95 gives "reached 112.0 %"; with the bar at 100 or more, the image shows the excess
    // itself.
    if (m_extremes.point >= PercentAtLimit && absoluteMaximum() < PercentAtLimit)
        return tr("Limit exceeded: a level at %1 reached %2")
            .arg(m_extremes.pointFrequency.toDisplayString(), percentText(m_extremes.point));
    if (!m_scene->limit() || m_extremes.bar <= 0.0)
        return tr("No result: no level was compared with this limit");
    // If the bar reached 80 before a restart and stands at 60 now, the text names 80.0 %.
    if (m_extremes.bar > absoluteMaximum())
        return tr("Incomplete: the check restarted during the recording; earlier sweeps reached %1")
            .arg(percentText(m_extremes.bar));
    return {};
}

void OvZrtLimit::appendPeakTable(const QDomElement &div) const
{
    const OvLimit *limit = m_scene->limit();
    const auto peaks = m_scene->listReportPeaks().mid(0, m_settings.reportCount);
    if (!limit || peaks.isEmpty())
        return;

    const QDomElement table = appendElement(div, QStringLiteral("table"));
    appendHeaderRow(table, {tr("Index"), tr("Date"), tr("Frequency"), tr("Value (normal)"), tr("Value (converted)"),
                            tr("Limit Value"), tr("Limit Ratio")});

    // One prefix for all rows, taken from the limit at the first peak, keeps the converted levels
    // and limit values comparable down the columns. It needs the check for an empty list above.
    const emsi_unit *prefix =
        prefixForLevel(limit->value(peaks.constFirst().first.frequency), emu_find(limit->measureUnit()));
    int index = 0;
    for (const auto &[point, ratio] : peaks) {
        const QDomElement row = appendElement(table, QStringLiteral("tr"));
        appendCell(row, QString::number(++index));
        appendMeasurementCells(row, point);
        appendLimitCells(row, point, ratio, *limit, prefix);
    }
}

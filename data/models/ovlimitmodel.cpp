/*
 * Loads limits from an XML file into a tree of standard items, lets views edit them and writes
 * them back. Each top row is a limit, and its name item holds the sections and levels as child
 * rows. Cells show shortened text, while extra roles keep numbers as they were loaded, so that
 * SavedRow can write range edges and values back in full if their text was not edited. Loading
 * replaces the content once the file has been parsed, and saving builds the whole document in
 * memory before the file is written.
 */
#include "data/models/ovlimitmodel.h"

#include "core/sweep/limits/ovlimituserdefined.h"
#include "core/values/ovfileio.h"
#include "core/values/ovfrequency.h"
#include "core/values/ovxml.h"
#include "core/values/units/emconv.h"
#include "data/ovchildelements_p.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

using Model = OvLimitModel;

// The end of a limit that states none, 30 GHz; its cell shows 30000, in MHz.
constexpr qint64 DefaultEndHertz = 30'000'000'000;

// The texts of the cells

QString frequencyText(const OvFrequency &frequency)
{
    // Seven decimals of a megahertz are tenths of a hertz, the step in which fineHertz() saves:
    // 100.0000001 MHz is 100000000.1 Hz.
    constexpr int FieldWidth = 15;
    constexpr int Decimals = 7;
    return frequency.formatString(QStringLiteral("%1"), OvFrequency::MHz, FieldWidth, 'f', Decimals);
}

// Six significant digits: 40.1234567 becomes 40.1235, and 1234567 becomes 1.23457e+06. Saving
// compares cells with this text to detect edits, so both sides must use the same format.
QString shortText(double number)
{
    constexpr int SignificantDigits = 6;
    return QString::number(number, 'g', SignificantDigits);
}

QString rangeText(qint64 hertz)
{
    // A negative edge is shown as 0, though rangeItem() keeps the number as it was read.
    return shortText(OvFrequency(std::max<qint64>(hertz, 0), OvFrequency::Hz).floatValue(OvFrequency::MHz));
}

bool holdsFrequency(int column)
{
    return column == Model::BeginColumn || column == Model::EndColumn || column == Model::BeginFrequencyColumn
           || column == Model::EndFrequencyColumn;
}

// Loading

QString attribute(const QDomElement &element, const char *name, const QString &fallback = QString())
{
    // The fallback stands in for a missing attribute, not for an empty one.
    return element.attribute(QLatin1String(name), fallback);
}

/// OvLimit::readAll() takes the first element whatever its tag, so saving must not drop one that sets levels.
QList<QDomElement> limitElements(const QDomElement &root)
{
    const QString tag = QStringLiteral("limit");
    QList<QDomElement> limits = childElements(root, tag);
    const QDomElement first = root.firstChildElement();
    const bool setsLevels = !first.firstChildElement(QStringLiteral("section")).isNull()
                            || !first.firstChildElement(QStringLiteral("level")).isNull();
    // A first element with the tag "limit" is in the list already and must not be added twice.
    // Another one goes to the front, where it stood in the file, and is saved as a "limit".
    if (first.tagName() != tag && setsLevels)
        limits.prepend(first);
    return limits;
}

QStandardItem *numberItem(const QString &text, Model::Role role, const QVariant &number)
{
    auto *item = new QStandardItem(text);
    item->setData(number, role);
    return item;
}

QStandardItem *rangeItem(const QDomElement &limit, const char *name, qint64 fallback)
{
    // Text that is not a whole number gives 0 here, not the fallback.
    const qint64 hertz = attribute(limit, name, QString::number(fallback)).toLongLong();
    return numberItem(rangeText(hertz), Model::FrequencyRole, hertz);
}

QStandardItem *valueItem(double value)
{
    return numberItem(shortText(value), Model::LoadedValueRole, value);
}

QStandardItem *interpolationItem(const QDomElement &element, OvLimitUserdefined::InterpolationMode fallback)
{
    return new QStandardItem(QString::number(attribute(element, "interpolation", QString::number(fallback)).toUInt()));
}

void appendSection(QStandardItem *limit, const QDomElement &section)
{
    const double begin = attribute(section, "beginFrequency").toDouble();
    const double end = attribute(section, "endFrequency").toDouble();
    // Kept as text so that it can serve as the fallback for the end value: a section with just
    // beginValue 40 is flat and ends at 40 too.
    const QString beginValue = attribute(section, "beginValue");

    const int row = limit->rowCount();
    limit->setChild(row, Model::BeginFrequencyColumn,
                    numberItem(frequencyText({begin, OvFrequency::Hz}), Model::FrequencyRole, begin));
    limit->setChild(row, Model::EndFrequencyColumn, new QStandardItem(frequencyText({end, OvFrequency::Hz})));
    limit->setChild(row, Model::BeginValueColumn, valueItem(beginValue.toDouble()));
    limit->setChild(row, Model::EndValueColumn, valueItem(attribute(section, "endValue", beginValue).toDouble()));
    limit->setChild(row, Model::InterpolationColumn,
                    interpolationItem(section, OvLimitUserdefined::LinearInterpolation));
}

void appendLevel(QStandardItem *limit, const QDomElement &level)
{
    // A number above the qint64 range is capped before the cast, which would otherwise make it
    // negative.
    const qint64 hertz =
        qint64(std::min<quint64>(attribute(level, "frequency").toULongLong(), std::numeric_limits<qint64>::max()));

    // The two begin cells stay without an item, which is how isLevel() later tells a level from a
    // section.
    const int row = limit->rowCount();
    limit->setChild(row, Model::EndFrequencyColumn,
                    numberItem(frequencyText({hertz, OvFrequency::Hz}), Model::FrequencyRole, hertz));
    limit->setChild(row, Model::EndValueColumn, valueItem(level.text().toDouble()));
    limit->setChild(row, Model::InterpolationColumn, interpolationItem(level, OvLimitUserdefined::NoInterpolation));
}

QList<QStandardItem *> limitRow(const QDomElement &limit)
{
    auto *name = new QStandardItem(attribute(limit, "name"));
    // Remembers that the attribute was missing rather than empty, so that isUnnamed() can keep it
    // out of the saved file.
    if (!limit.hasAttribute(QStringLiteral("name")))
        name->setData(true, Model::UnnamedRole);
    // The child rows hang on the name item, which would have no columns of its own if the limit
    // had no children.
    name->setColumnCount(Model::ColumnCount);
    // Sections come before levels, whatever their order in the file, and saving keeps this row
    // order.
    for (const QDomElement &section : childElements(limit, QStringLiteral("section")))
        appendSection(name, section);
    for (const QDomElement &level : childElements(limit, QStringLiteral("level")))
        appendLevel(name, level);

    // A description element takes precedence over the attribute, even if it is empty. writeLimit()
    // saves either one as the attribute.
    const QDomElement description = limit.firstChildElement(QStringLiteral("description"));
    return {name,
            rangeItem(limit, "begin", 0),
            rangeItem(limit, "end", DefaultEndHertz),
            new QStandardItem(attribute(limit, "measureunit", QString::number(EMU_VM))),
            new QStandardItem(description.isNull() ? attribute(limit, "description") : description.text()),
            new QStandardItem(attribute(limit, "color")),
            new QStandardItem,
            new QStandardItem};
}

// Saving

/// The cells of one row, as the texts that a limit file takes.
class SavedRow
{
public:
    SavedRow(const QStandardItem &parent, int row)
        : m_parent(parent)
        , m_row(row)
    {
    }

    // Both tests are needed: a section that begins at 0 Hz still has a text for its begin value,
    // because appendSection() writes at least "0" there.
    bool isLevel() const
    {
        return cell(Model::BeginFrequencyColumn).toDouble() <= 0.0 && text(Model::BeginValueColumn).isEmpty();
    }

    /// A limit without a name is read under a stand-in, which an empty name would replace.
    bool isUnnamed() const
    {
        return cell(Model::NameColumn, Model::UnnamedRole).toBool() && text(Model::NameColumn).isEmpty();
    }

    QString text(Model::Column column) const { return cell(column).toString(); }
    QString interpolation() const { return QString::number(cell(Model::InterpolationColumn).toUInt()); }
    QString wholeHertz(Model::Column column) const { return QString::number(frequency(column).roundedHertz()); }

    /// Plain decimals, to a tenth of a hertz.
    QString fineHertz(Model::Column column) const
    {
        // The fixed format avoids exponents, and a zero decimal is cut off: 100.5 MHz gives
        // 100500000, while 0.0000015 MHz gives 1.5.
        const QString hertz = QString::number(frequency(column).floatValue(), 'f', 1);
        return hertz.endsWith(QLatin1String(".0")) ? hertz.chopped(2) : hertz;
    }

    QString rangeEdge(Model::Column column) const
    {
        // An edit leaves the loaded number in its role, so that number counts only while the cell
        // still shows the text made from it. A loaded 433123456 is shown as 433.123 and saved in
        // full, whereas the text alone would give 433123000. Typing 433.123 again counts as an
        // edit, since setData() turns it into a text with seven decimals.
        const QVariant loaded = cell(column, Model::FrequencyRole);
        const bool unedited = loaded.isValid() && text(column) == rangeText(loaded.toLongLong());
        return unedited ? QString::number(loaded.toLongLong()) : wholeHertz(column);
    }

    QString value(Model::Column column) const
    {
        // A loaded 40.1234567 shows as 40.1235; as long as that text stands, the loaded number is
        // written with the fewest digits that read back as the same double. A typed 50.1234567
        // does not match and is saved as 50.1235. An empty cell is saved as 0.
        const double shown = cell(column).toDouble();
        const double loaded = cell(column, Model::LoadedValueRole).toDouble();
        const bool shortened = shown != loaded && text(column) == shortText(loaded);
        return shortened ? QString::number(loaded, 'g', QLocale::FloatingPointShortest) : shortText(shown);
    }

private:
    QVariant cell(Model::Column column, int role = Qt::DisplayRole) const
    {
        // A cell without an item reads as empty text and as 0, on which isLevel() relies.
        const QStandardItem *item = m_parent.child(m_row, column);
        return item ? item->data(role) : QVariant();
    }

    OvFrequency frequency(Model::Column column) const { return {cell(column).toDouble(), OvFrequency::MHz}; }

    // Held by reference, so the parent item must outlive this object.
    const QStandardItem &m_parent;
    int m_row;
};

void writeLevel(QXmlStreamWriter &xml, const SavedRow &level)
{
    xml.writeStartElement(QStringLiteral("level"));
    // A level keeps its frequency in the end column. Attributes have to be written before the text
    // of the element.
    xml.writeAttribute(QStringLiteral("frequency"), level.wholeHertz(Model::EndFrequencyColumn));
    xml.writeAttribute(QStringLiteral("interpolation"), level.interpolation());
    xml.writeCharacters(level.value(Model::EndValueColumn));
    xml.writeEndElement();
}

void writeSection(QXmlStreamWriter &xml, const SavedRow &section)
{
    // The attributes that follow still belong to this element, and it needs no end call.
    xml.writeEmptyElement(QStringLiteral("section"));
    xml.writeAttribute(QStringLiteral("beginFrequency"), section.fineHertz(Model::BeginFrequencyColumn));
    xml.writeAttribute(QStringLiteral("endFrequency"), section.fineHertz(Model::EndFrequencyColumn));
    xml.writeAttribute(QStringLiteral("beginValue"), section.value(Model::BeginValueColumn));
    xml.writeAttribute(QStringLiteral("endValue"), section.value(Model::EndValueColumn));
    xml.writeAttribute(QStringLiteral("interpolation"), section.interpolation());
}

void writeLimit(QXmlStreamWriter &xml, const QStandardItem &root, int row)
{
    const SavedRow limit(root, row);
    xml.writeStartElement(QStringLiteral("limit"));
    // What a person typed is written as XML can carry it.
    const auto typed = [&limit](Model::Column column) { return Ov::xmlSafeText(limit.text(column)); };
    if (!limit.isUnnamed())
        xml.writeAttribute(QStringLiteral("name"), typed(Model::NameColumn));
    xml.writeAttribute(QStringLiteral("begin"), limit.rangeEdge(Model::BeginColumn));
    xml.writeAttribute(QStringLiteral("end"), limit.rangeEdge(Model::EndColumn));
    xml.writeAttribute(QStringLiteral("measureunit"), typed(Model::UnitColumn));
    xml.writeAttribute(QStringLiteral("description"), typed(Model::DescriptionColumn));
    xml.writeAttribute(QStringLiteral("color"), typed(Model::ColorColumn));

    const QStandardItem *children = root.child(row, Model::NameColumn);
    for (int i = 0; children && i < children->rowCount(); ++i) {
        const SavedRow child(*children, i);
        // The kind of a row is not stored but judged by its cells, so filling in the begin value
        // of a level turns it into a section on saving.
        if (child.isLevel())
            writeLevel(xml, child);
        else
            writeSection(xml, child);
    }
    xml.writeEndElement();
}

/// Empty where the writer failed.
std::optional<QByteArray> limitFileContent(const QStandardItem &root)
{
    QByteArray content;
    QXmlStreamWriter xml(&content);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("data"));
    for (int row = 0; row < root.rowCount(); ++row)
        writeLimit(xml, root, row);
    // This also closes the "data" element, which is still open here.
    xml.writeEndDocument();
    if (xml.hasError())
        return std::nullopt;
    return content;
}

} // namespace

OvLimitModel::OvLimitModel(QObject *parent)
    : QStandardItemModel(parent)
    , m_headers({tr("Name"), tr("Begin"), tr("End"), tr("Unit"), tr("Description"), tr("Color"), tr("Begin Frequency"),
                 tr("End Frequency"), tr("Begin Value"), tr("End Value"), tr("Interpolation")})
{
    // Units are added in the order of their ids, so a position in unitLabels() is also the id of
    // that unit.
    for (int id = 0; id < EMU_COUNT; ++id)
        m_units.append(emu_find(id));
    setHorizontalHeaderLabels(m_headers);
}

QStringList OvLimitModel::unitLabels() const
{
    QStringList labels;
    for (const emu_entry *unit : m_units)
        labels.append(emu_symbol(unit));
    return labels;
}

bool OvLimitModel::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        Q_EMIT loadError(tr("File '%1' does not exist").arg(path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Q_EMIT loadError(tr("Could not read file '%1': %2").arg(path, file.errorString()));
        return false;
    }

    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // Parsing fills a local document, so the limits already in the model survive a file that
    // cannot be parsed.
    if (!Ov::setXmlContent(document, file.readAll(), &message, &line, &column)) {
        Q_EMIT loadError(tr("Could not parse file '%1': %2 (line %3, col %4)")
                             .arg(path, message, QString::number(line), QString::number(column)));
        return false;
    }

    // clear() removes the header labels along with the rows, so they are set again.
    clear();
    setHorizontalHeaderLabels(m_headers);
    for (const QDomElement &limit : limitElements(document.documentElement()))
        appendRow(limitRow(limit));
    return true;
}

bool OvLimitModel::saveToFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // If the content cannot be built, the method returns before an existing file at this path is
    // touched.
    const std::optional<QByteArray> content = limitFileContent(*invisibleRootItem());
    if (!content) {
        Q_EMIT saveError(tr("Could not write the limits of file '%1'").arg(path));
        return false;
    }
    QString reason;
    if (Ov::writeFileAtomically(path, *content, &reason))
        return true;
    Q_EMIT saveError(tr("Could not open file '%1': %2").arg(path, reason));
    return false;
}

bool OvLimitModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Input in these columns is taken as megahertz and brought into the fixed format, so 100
    // becomes 100.0000000 and text that is not a number becomes zero. Loading sets its items
    // directly and does not pass through here, which leaves the short range texts as they are.
    if (holdsFrequency(index.column()) && (role == Qt::DisplayRole || role == Qt::EditRole))
        return QStandardItemModel::setData(index, frequencyText({value.toDouble(), OvFrequency::MHz}), role);
    return QStandardItemModel::setData(index, value, role);
}

#include "moc_ovlimitmodel.cpp"

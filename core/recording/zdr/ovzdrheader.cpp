/*
 * Turns the settings of a recording into XML blocks and back. Writing puts three blocks ahead of
 * the sweeps and a short one with the stop time at the end. Reading works from a DOM tree or from
 * a stream; both reduce each child of a block to the same Entry, so one set of take functions
 * interprets them. Entries are applied in file order to the same fields, which lets blocks of the
 * same name add to each other.
 */
#include "core/recording/zdr/ovzdrheader_p.h"

#include "core/ovcorelogging_p.h"
#include "core/recording/zdr/ovzdrsweepelement_p.h"
#include "core/values/ovxml.h"

#include <QDomElement>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace OvZdr {

namespace {

const QLatin1String DocumentBlock("DocumentSettings");
const QLatin1String UserdataTag("Userdata");
const QLatin1String StartedTag("RecordingStarted");
const QLatin1String StoppedTag("RecordingStopped");

const QLatin1String DeviceBlock("DeviceSettings");
const QLatin1String InformationTag("InfoString");
const QLatin1String VariableTag("Variable");

const QLatin1String ProcessorBlock("ProcessorSettings");
const QLatin1String CurveTag("CalibrationData");
const QLatin1String ManualOffsetTag("CalibrationManual");
const QLatin1String ProfileTag("SweepProfile");
const QLatin1String SuppressionTag("SuppressionMode");

const QLatin1String NameAttribute("name");
const QLatin1String IndexAttribute("index");
const QLatin1String TypeAttribute("type");

// Devices have about ten information lines. The index comes from the file and sizes a list.
constexpr int MaxInformationLines = 4096;

// The texts come from people and devices, and are written as XML can carry them.
void writeEntry(QXmlStreamWriter &writer, const QString &tag, const QString &attribute, const QString &attributeValue,
                const QString &text)
{
    writer.writeStartElement(tag);
    writer.writeAttribute(attribute, Ov::xmlSafeText(attributeValue));
    writer.writeCharacters(Ov::xmlSafeText(text));
    writer.writeEndElement();
}

void writeText(QXmlStreamWriter &writer, const QString &tag, const QString &text)
{
    writer.writeTextElement(tag, Ov::xmlSafeText(text));
}

} // namespace

bool isBlock(QStringView name)
{
    return name == DocumentBlock || name == DeviceBlock || name == ProcessorBlock;
}

// Holds copies of the tag, attributes and text, so the take functions need not know which reader
// supplied them.
struct Header::Entry
{
    explicit Entry(const QDomElement &element)
        : tag(element.tagName())
        , text(element.text())
    {
        const QDomNamedNodeMap nodes = element.attributes();
        for (int i = 0; i < nodes.count(); ++i)
            attributes.insert(nodes.item(i).nodeName(), nodes.item(i).nodeValue());
    }

    explicit Entry(QXmlStreamReader &reader)
        : tag(reader.name().toString())
    {
        // The attributes belong to the start tag the reader stands at, so they are taken before
        // reading the text moves it on.
        const QXmlStreamAttributes list = reader.attributes();
        for (const QXmlStreamAttribute &attribute : list)
            attributes.insert(attribute.name().toString(), attribute.value().toString());
        // An entry lies one level below its block, at depth 3 with the root at 1. Text of nested
        // elements is included, as QDomElement::text() does for the other constructor.
        text = readElementText(reader, BlockDepth + 1, ChildText::Included);
    }

    QString tag;
    QMap<QString, QString> attributes;
    QString text;
};

void Header::writeOpeningBlocks(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(DocumentBlock);
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        writeEntry(writer, UserdataTag, NameAttribute, it.key(), it.value());
    writer.writeTextElement(StartedTag, started);
    writer.writeEndElement();

    writer.writeStartElement(DeviceBlock);
    // The setting's key becomes the tag itself, without attributes. takeDeviceEntry() relies on
    // that to tell settings from variables and information lines.
    for (auto it = deviceSettings.cbegin(); it != deviceSettings.cend(); ++it)
        writeText(writer, it.key(), it.value());
    // The index keeps each line at its position, so a reader restores the order and any empty
    // lines between.
    for (int i = 0; i < deviceInformation.size(); ++i)
        writeEntry(writer, InformationTag, IndexAttribute, QString::number(i), deviceInformation.at(i));
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        writeEntry(writer, VariableTag, NameAttribute, it.key(), realText(it.value()));
    writer.writeEndElement();

    writer.writeStartElement(ProcessorBlock);
    for (auto it = curves.cbegin(); it != curves.cend(); ++it) {
        // capture() stores all four kinds, whether or not a curve is in use. One without a label
        // could not be looked up again and is left out.
        if (!it->label().isEmpty())
            writeEntry(writer, CurveTag, TypeAttribute, it.key(), it->label());
    }
    writer.writeTextElement(ManualOffsetTag, realText(manualOffset));
    writeText(writer, ProfileTag, profile);
    // Stored as the number of the enumerator, which takeProcessorEntry() casts back. Renumbering
    // the enumeration would change the meaning of existing recordings.
    writer.writeTextElement(SuppressionTag, QString::number(suppressionMode));
    writer.writeEndElement();
}

void Header::writeClosingBlock(QXmlStreamWriter &writer) const
{
    // The stop time is known only after the last sweep, so it goes into a second block with the
    // same tag as the first. Reading it sets the stop time and leaves the start time and metadata
    // from the opening block as they are.
    writer.writeStartElement(DocumentBlock);
    writer.writeTextElement(StoppedTag, stopped);
    writer.writeEndElement();
}

void Header::read(const QDomNode &root, const CurveDatabases &databases)
{
    for (QDomElement block = root.firstChildElement(); !block.isNull(); block = block.nextSiblingElement()) {
        const QString name = block.tagName();
        for (QDomElement child = block.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            takeEntry(name, Entry(child), databases);
    }
    // Done last, so both keys exist even when the recording lacks the times, and they win over
    // user entries of the same name.
    metadata.insert(StartedTag, started);
    metadata.insert(StoppedTag, stopped);
}

void Header::readBlock(QXmlStreamReader &reader, const CurveDatabases &databases)
{
    const QString name = reader.name().toString();
    // Ends at the block's own end tag. This works because each Entry consumes its element, leaving
    // the reader between siblings.
    while (reader.readNextStartElement())
        takeEntry(name, Entry(reader), databases);
}

void Header::takeEntry(QStringView block, const Entry &entry, const CurveDatabases &databases)
{
    // Children of other elements match no branch and are dropped. The DOM path depends on this,
    // since read() hands over the children of everything below the root, sweeps included.
    if (block == DocumentBlock)
        takeDocumentEntry(entry);
    else if (block == DeviceBlock)
        takeDeviceEntry(entry);
    else if (block == ProcessorBlock)
        takeProcessorEntry(entry, databases);
}

void Header::takeDocumentEntry(const Entry &entry)
{
    if (entry.tag == UserdataTag) {
        metadata.insert(entry.attributes.value(NameAttribute), entry.text);
    } else if (entry.tag == StartedTag) {
        started = entry.text;
        metadata.insert(StartedTag, started);
    } else if (entry.tag == StoppedTag) {
        stopped = entry.text;
        metadata.insert(StoppedTag, stopped);
    }
}

void Header::takeDeviceEntry(const Entry &entry)
{
    // The order matters: variables and information lines are recognised by tag and attribute
    // first, then an element without attributes counts as a setting. One with attributes that fits
    // neither form is ignored.
    if (entry.tag == VariableTag && entry.attributes.contains(NameAttribute))
        variables.insert(entry.attributes.value(NameAttribute), entry.text.toDouble());
    else if (entry.tag == InformationTag && entry.attributes.contains(IndexAttribute))
        setInformationLine(entry.attributes.value(IndexAttribute).toInt(), entry.text);
    else if (entry.attributes.isEmpty())
        deviceSettings.insert(entry.tag, entry.text);
}

void Header::takeProcessorEntry(const Entry &entry, const CurveDatabases &databases)
{
    if (entry.tag == ProfileTag) {
        profile = entry.text;
    } else if (entry.tag == ManualOffsetTag) {
        // Text that is no number gives 0, which means no offset.
        manualOffset = entry.text.toDouble();
    } else if (entry.tag == SuppressionTag) {
        suppressionMode = static_cast<OvSweepProcessor::PeakSuppressionMode>(entry.text.toInt());
    } else if (entry.tag == CurveTag) {
        lookUpCurve(entry.attributes.value(TypeAttribute), entry.text, databases);
    }
}

void Header::lookUpCurve(const QString &kind, const QString &label, const CurveDatabases &databases)
{
    const QList<OvCalibrationData> known = databases.value(kind);
    // Searches from the back, so the curve added last wins when several in the list share a label.
    // A kind without a database gives an empty list and finds nothing.
    const auto curve = std::find_if(known.crbegin(), known.crend(), [&label](const OvCalibrationData &candidate) {
        return candidate.label() == label;
    });
    if (curve != known.crend()) {
        curves.insert(kind, *curve);
    } else if (!label.isEmpty()) {
        // An empty label names no curve and so is not reported as missing. For any other, the
        // label is kept for missingCalibrations() and reading goes on without the curve.
        unknownCurves.append(label);
        qCWarning(lcOvCore, "the recording's %s calibration '%s' is not loaded; its levels are not corrected for it",
                  qUtf8Printable(kind), qUtf8Printable(label));
    }
}

void Header::setInformationLine(int index, const QString &text)
{
    // Accepts 0 to 4095; a line outside is dropped without touching the list.
    if (index < 0 || index >= MaxInformationLines)
        return;
    // Fills gaps with empty lines: index 3 on a list of one line grows it to four, with 1 and 2
    // empty until their own entries arrive.
    while (deviceInformation.size() <= index)
        deviceInformation.append(QString());
    deviceInformation[index] = text;
}

} // namespace OvZdr

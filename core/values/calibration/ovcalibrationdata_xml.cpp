#include "core/values/calibration/ovcalibrationdata.h"

#include "core/values/ovfileio.h"
#include "core/values/ovxml.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

const QLatin1String ObjectTag("object");
const QLatin1String LevelTag("level");
const QLatin1String LabelAttribute("label");
const QLatin1String FrequencyAttribute("frequency");
const QLatin1String GainAttribute("gain");
const QLatin1String ValueAttribute("value");

/// A gain of this or less marks a point that was not measured.
constexpr double MissingGain = -100.0;

/// Attributes of a level beyond those that are read, by the level's frequency.
using LevelExtras = QMap<OvFrequency, QXmlStreamAttributes>;

void writeLevels(QXmlStreamWriter &writer, const OvCalibrationData &curve, const LevelExtras &extras = {})
{
    const auto points = curve.level();
    for (auto point = points.cbegin(); point != points.cend(); ++point) {
        writer.writeEmptyElement(LevelTag);
        writer.writeAttribute(FrequencyAttribute, QString::number(point.key().roundedHertz()));
        writer.writeAttribute(GainAttribute, QString::number(point.value(), 'f', 3));
        writer.writeAttributes(extras.value(point.key()));
    }
}

void writeCurve(QXmlStreamWriter &writer, const OvCalibrationData &curve)
{
    writer.writeStartElement(ObjectTag);
    writer.writeAttribute(LabelAttribute, curve.label());
    writeLevels(writer, curve);
    writer.writeEndElement();
}

QString attributeText(const QDomElement &element, const QString &name)
{
    return element.attribute(name);
}

QString attributeText(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.value(name).toString();
}

/// For these types a "value" attribute holds the correction, which is the negated gain.
bool valueIsCorrection(OvCalibrationData::CalibrationType type)
{
    return type == OvCalibrationData::Preamplifier || type == OvCalibrationData::Cable
           || type == OvCalibrationData::Attenuator;
}

/// Takes a QDomElement or a QXmlStreamAttributes.
template<typename Attributes>
double readGain(const Attributes &level, OvCalibrationData::CalibrationType type)
{
    if (level.hasAttribute(GainAttribute))
        return attributeText(level, GainAttribute).toDouble();
    if (!level.hasAttribute(ValueAttribute))
        return MissingGain;
    const double value = attributeText(level, ValueAttribute).toDouble();
    return valueIsCorrection(type) ? -value : value;
}

template<typename Attributes>
OvFrequency readFrequency(const Attributes &level)
{
    return OvFrequency(qMax(0.0, attributeText(level, FrequencyAttribute).toDouble()), OvFrequency::Hz);
}

OvCalibrationData readCurve(const QDomElement &object, OvCalibrationData::CalibrationType type)
{
    OvCalibrationData curve;
    curve.setLabel(object.attribute(LabelAttribute));
    curve.setType(type);
    for (auto level = object.firstChildElement(LevelTag); !level.isNull(); level = level.nextSiblingElement(LevelTag)) {
        const double gain = readGain(level, type);
        if (gain > MissingGain)
            curve.addLevel(readFrequency(level), gain);
    }
    return curve;
}

/// A node of a calibration file as it stood, whitespace and comments included, or one to be written anew.
struct XmlNode
{
    QXmlStreamReader::TokenType kind = QXmlStreamReader::NoToken;
    QString name; ///< Of an element, a processing instruction or an entity reference.
    QXmlStreamAttributes attributes;
    QString text; ///< Of characters, a comment, a processing instruction or a document type.
    bool isCdata = false;
    std::vector<XmlNode> children;
    std::function<void(QXmlStreamWriter &)> write; ///< Of a new node, which has nothing else.

    bool isElement(QLatin1String tag) const { return kind == QXmlStreamReader::StartElement && name == tag; }
    bool isWhitespace() const { return kind == QXmlStreamReader::Characters && text.trimmed().isEmpty(); }
};

XmlNode newNode(std::function<void(QXmlStreamWriter &)> write)
{
    XmlNode node;
    node.write = std::move(write);
    return node;
}

/// Reads the children of the element whose start \a reader has just read, or those of the document.
void readChildren(QXmlStreamReader &reader, XmlNode &parent)
{
    while (!reader.atEnd()) {
        XmlNode node;
        node.kind = reader.readNext();
        switch (node.kind) {
        case QXmlStreamReader::StartElement:
            node.name = reader.qualifiedName().toString();
            node.attributes = reader.attributes();
            readChildren(reader, node);
            break;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument:
            return;
        case QXmlStreamReader::Characters:
            node.text = reader.text().toString();
            node.isCdata = reader.isCDATA();
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::DTD:
            node.text = reader.text().toString();
            break;
        case QXmlStreamReader::ProcessingInstruction:
            node.name = reader.processingInstructionTarget().toString();
            node.text = reader.processingInstructionData().toString();
            break;
        case QXmlStreamReader::EntityReference:
            node.name = reader.name().toString();
            break;
        default:
            continue;
        }
        parent.children.push_back(std::move(node));
    }
}

void writeNode(QXmlStreamWriter &writer, const XmlNode &node)
{
    if (node.write) {
        node.write(writer);
        return;
    }
    switch (node.kind) {
    case QXmlStreamReader::StartElement:
        writer.writeStartElement(node.name);
        writer.writeAttributes(node.attributes);
        for (const XmlNode &child : node.children)
            writeNode(writer, child);
        writer.writeEndElement();
        break;
    case QXmlStreamReader::Characters:
        if (node.isCdata)
            writer.writeCDATA(node.text);
        else
            writer.writeCharacters(node.text);
        break;
    case QXmlStreamReader::Comment:
        writer.writeComment(node.text);
        break;
    case QXmlStreamReader::DTD:
        writer.writeDTD(node.text);
        break;
    case QXmlStreamReader::ProcessingInstruction:
        writer.writeProcessingInstruction(node.name, node.text);
        break;
    case QXmlStreamReader::EntityReference:
        writer.writeEntityReference(node.name);
        break;
    default:
        break;
    }
}

/// Puts curves into the objects of a calibration file as readAll() reads them, and leaves the rest.
class CurveMerger
{
public:
    CurveMerger(const QList<OvCalibrationData> &curves, OvCalibrationData::CalibrationType type)
        : m_curves(curves)
        , m_type(type)
        , m_taken(size_t(curves.size()), false)
    {
    }

    /// Objects are matched to curves by label, in order; the objects of curves that are gone are dropped.
    void merge(XmlNode &parent)
    {
        auto &children = parent.children;
        for (auto child = children.begin(); child != children.end();) {
            const bool isCurve = child->isElement(ObjectTag) && !child->attributes.value(LabelAttribute).isEmpty();
            const int curve = isCurve ? take(child->attributes.value(LabelAttribute).toString()) : -1;
            if (isCurve && curve < 0) {
                child = eraseWithIndent(children, child);
                continue;
            }
            if (isCurve)
                replaceLevels(*child, m_curves.at(curve));
            merge(*child++);
        }
    }

    /// Adds the curves that no object took behind the last child of \a root that is or holds an object, so that
    /// they are read last; without one at the end of \a root.
    void addRest(XmlNode &root) const
    {
        auto &children = root.children;
        const auto lastObject = std::find_if(children.rbegin(), children.rend(), holdsObject);
        std::ptrdiff_t place = children.rend() - lastObject; // behind it
        if (lastObject == children.rend())                   // before the line end of the root's end tag
            place = std::ptrdiff_t(children.size()) - (!children.empty() && children.back().isWhitespace() ? 1 : 0);
        for (int i = 0; i < m_curves.size(); ++i) {
            if (m_taken[size_t(i)])
                continue;
            const OvCalibrationData curve = m_curves.at(i);
            children.insert(children.begin() + place++,
                            newNode([curve](QXmlStreamWriter &writer) { writeCurve(writer, curve); }));
        }
    }

private:
    static bool holdsObject(const XmlNode &node)
    {
        return node.isElement(ObjectTag) || std::any_of(node.children.cbegin(), node.children.cend(), holdsObject);
    }

    int take(const QString &label)
    {
        for (int i = 0; i < m_curves.size(); ++i) {
            if (!m_taken[size_t(i)] && m_curves.at(i).label() == label) {
                m_taken[size_t(i)] = true;
                return i;
            }
        }
        return -1;
    }

    bool isRead(const XmlNode &node) const
    {
        return node.isElement(LevelTag) && readGain(node.attributes, m_type) > MissingGain;
    }

    /// The levels that were read give way to the curve's, which stand where the first of them stood. Their further
    /// attributes stay with their frequencies.
    void replaceLevels(XmlNode &object, const OvCalibrationData &curve) const
    {
        LevelExtras extras;
        for (const XmlNode &child : object.children) {
            if (!isRead(child))
                continue;
            QXmlStreamAttributes further;
            for (const QXmlStreamAttribute &attribute : child.attributes) {
                const QStringRef name = attribute.qualifiedName();
                if (name != FrequencyAttribute && name != GainAttribute && name != ValueAttribute)
                    further.append(attribute);
            }
            extras.insert(readFrequency(child.attributes), further);
        }

        auto levels = newNode([curve, extras](QXmlStreamWriter &writer) { writeLevels(writer, curve, extras); });
        auto &children = object.children;
        bool placed = false;
        for (auto child = children.begin(); child != children.end();) {
            if (!isRead(*child)) {
                ++child;
            } else if (placed) {
                child = eraseWithIndent(children, child);
            } else {
                *child++ = std::move(levels);
                placed = true;
            }
        }
        if (!placed)
            children.push_back(std::move(levels));
    }

    /// Takes the line of an indented element along with it.
    static std::vector<XmlNode>::iterator eraseWithIndent(std::vector<XmlNode> &nodes,
                                                          std::vector<XmlNode>::iterator node)
    {
        node = nodes.erase(node);
        if (node != nodes.begin() && node != nodes.end() && node->isWhitespace() && (node - 1)->isWhitespace())
            node = nodes.erase(node - 1);
        return node;
    }

    const QList<OvCalibrationData> m_curves;
    const OvCalibrationData::CalibrationType m_type;
    std::vector<bool> m_taken;
};

} // namespace

bool OvCalibrationData::serialize(QIODevice *device) const
{
    if (!device)
        return false;
    QXmlStreamWriter writer(device);
    writeCurve(writer, *this);
    return Ov::flushDevice(device) && !writer.hasError();
}

bool OvCalibrationData::saveAll(const QString &fileName, const QList<OvCalibrationData> &curves)
{
    QByteArray content;
    QXmlStreamWriter writer(&content);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("calibration"));
    writer.writeCharacters(QStringLiteral("\n"));
    for (const OvCalibrationData &curve : curves)
        writeCurve(writer, curve);
    writer.writeCharacters(QStringLiteral("\n"));
    writer.writeEndDocument();
    return Ov::writeFileAtomically(fileName, content);
}

bool OvCalibrationData::rewriteAll(const QString &fileName, const QList<OvCalibrationData> &curves,
                                   CalibrationType type)
{
    QFile file(fileName);
    if (file.size() == 0)
        return saveAll(fileName, curves);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    XmlNode document;
    readChildren(reader, document);
    const auto root = std::find_if(document.children.begin(), document.children.end(),
                                   [](const XmlNode &node) { return node.kind == QXmlStreamReader::StartElement; });
    if (reader.hasError() || root == document.children.end())
        return false;
    if (root->isElement(ObjectTag)) // a file of a single curve has nothing else to keep
        return saveAll(fileName, curves);

    CurveMerger merger(curves, type);
    merger.merge(document);
    merger.addRest(*root);

    QByteArray content;
    QXmlStreamWriter writer(&content);
    writer.writeStartDocument();
    for (const XmlNode &node : document.children) {
        if (!node.isWhitespace()) // the writer ends the document with its own line feed
            writeNode(writer, node);
    }
    writer.writeEndDocument();
    return !writer.hasError() && Ov::writeFileAtomically(fileName, content);
}

bool OvCalibrationData::readAll(const QString &fileName, QList<OvCalibrationData> &curves, CalibrationType type)
{
    QFile file(fileName);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !Ov::setXmlContent(document, &file))
        return false;

    for (const QDomElement &object : Ov::descendants(document, ObjectTag)) {
        const OvCalibrationData curve = readCurve(object, type);
        if (!curve.label().isEmpty())
            curves.append(curve);
    }
    return true;
}

#include "core/values/calibration/ovcalibrationdata.h"

#include "core/values/ovfileio.h"
#include "core/values/ovxml.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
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

/// Whether a level with \a gain is read as a point; one that is not a number is not.
bool isMeasured(double gain)
{
    return gain > MissingGain;
}

QString frequencyText(const OvFrequency &frequency)
{
    return QString::number(frequency.roundedHertz());
}

QString gainText(double gain)
{
    return QString::number(gain, 'f', 3);
}

void writeLevels(QXmlStreamWriter &writer, const OvCalibrationData &curve)
{
    const auto points = curve.level();
    for (auto point = points.cbegin(); point != points.cend(); ++point) {
        writer.writeEmptyElement(LevelTag);
        writer.writeAttribute(FrequencyAttribute, frequencyText(point.key()));
        writer.writeAttribute(GainAttribute, gainText(point.value()));
    }
}

void writeCurve(QXmlStreamWriter &writer, const OvCalibrationData &curve)
{
    writer.writeStartElement(ObjectTag);
    writer.writeAttribute(LabelAttribute, Ov::xmlSafeText(curve.label()));
    writeLevels(writer, curve);
    writer.writeEndElement();
}

/// For these types a "value" attribute holds the correction, which is the negated gain.
bool valueIsCorrection(OvCalibrationData::CalibrationType type)
{
    return type == OvCalibrationData::Preamplifier || type == OvCalibrationData::Cable
           || type == OvCalibrationData::Attenuator;
}

double readGain(const QDomElement &level, OvCalibrationData::CalibrationType type)
{
    if (level.hasAttribute(GainAttribute))
        return level.attribute(GainAttribute).toDouble();
    if (!level.hasAttribute(ValueAttribute))
        return MissingGain;
    const double value = level.attribute(ValueAttribute).toDouble();
    return valueIsCorrection(type) ? -value : value;
}

OvFrequency frequencyOf(const QString &text)
{
    return OvFrequency(qMax(0.0, text.toDouble()), OvFrequency::Hz);
}

OvFrequency readFrequency(const QDomElement &level)
{
    return frequencyOf(level.attribute(FrequencyAttribute));
}

OvCalibrationData readCurve(const QDomElement &object, OvCalibrationData::CalibrationType type)
{
    OvCalibrationData curve;
    curve.setLabel(object.attribute(LabelAttribute));
    curve.setType(type);
    for (auto level = object.firstChildElement(LevelTag); !level.isNull(); level = level.nextSiblingElement(LevelTag)) {
        const double gain = readGain(level, type);
        if (isMeasured(gain))
            curve.addLevel(readFrequency(level), gain);
    }
    return curve;
}

QList<OvCalibrationData> readCurves(const QDomDocument &document, OvCalibrationData::CalibrationType type)
{
    QList<OvCalibrationData> curves;
    for (const QDomElement &object : Ov::descendants(document, ObjectTag)) {
        const OvCalibrationData curve = readCurve(object, type);
        if (!curve.label().isEmpty())
            curves.append(curve);
    }
    return curves;
}

/// Whether \a read is what a file gives back for \a written: each point either as it was given, as a level that kept
/// its text gives it, or as a level written for it reads, in whole hertz and with three decimals.
bool readsBackAs(const OvCalibrationData &read, const OvCalibrationData &written)
{
    if (read.label() != written.label() && read.label() != Ov::xmlSafeText(written.label()))
        return false;
    const QMap<OvFrequency, double> got = read.level();
    const QMap<OvFrequency, double> wanted = written.level();
    if (got.size() != wanted.size())
        return false;
    QMap<OvFrequency, bool> found; // so that two points cannot both be one level
    for (auto point = wanted.cbegin(); point != wanted.cend(); ++point) {
        const auto readsAs = [&](const OvFrequency &frequency) {
            const auto level = got.constFind(frequency);
            return level != got.cend() && (*level == point.value() || *level == gainText(point.value()).toDouble());
        };
        OvFrequency frequency = point.key();
        if (!readsAs(frequency))
            frequency = frequencyOf(frequencyText(point.key()));
        if (!readsAs(frequency) || found.contains(frequency))
            return false;
        found.insert(frequency, true);
    }
    return true;
}

/// Why \a bytes, read as readAll() reads them with \a type, do not give \a curves; empty if they do. The curves of
/// one label must read back in their order; those of different labels keep the order of their objects in the file.
QString readBackProblem(const QByteArray &bytes, const QList<OvCalibrationData> &curves,
                        OvCalibrationData::CalibrationType type)
{
    QDomDocument document;
    QString parseError;
    if (!Ov::setXmlContent(document, bytes, &parseError))
        return QStringLiteral("its new text would not read: %1").arg(parseError);
    const QList<OvCalibrationData> read = readCurves(document, type);
    QHash<QString, QList<OvCalibrationData>> readByLabel;
    for (const OvCalibrationData &curve : read)
        readByLabel[curve.label()].append(curve);

    QHash<QString, int> readSoFar;
    for (const OvCalibrationData &curve : curves) {
        const QString label = readByLabel.contains(curve.label()) ? curve.label() : Ov::xmlSafeText(curve.label());
        const int index = readSoFar[label]++;
        if (!readsBackAs(readByLabel.value(label).value(index), curve))
            return QStringLiteral("the curve '%1' would not read back as written").arg(curve.label());
    }
    if (read.size() != curves.size())
        return QStringLiteral("it would hold %1 curves instead of %2").arg(read.size()).arg(curves.size());
    return QString();
}

bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

/// A calibration file as text, and the way back to bytes that are the same wherever the text is.
class FileText
{
public:
    /// False for bytes that the encoding of the file does not give back unchanged.
    bool decode(const QByteArray &bytes)
    {
        struct ByteOrderMark
        {
            QByteArray bytes;
            const char *codec;
        };
        const ByteOrderMark marks[] = {{QByteArray("\xEF\xBB\xBF"), "UTF-8"},
                                       {QByteArray("\xFF\xFE\0\0", 4), "UTF-32LE"},
                                       {QByteArray("\0\0\xFE\xFF", 4), "UTF-32BE"},
                                       {QByteArray("\xFF\xFE"), "UTF-16LE"},
                                       {QByteArray("\xFE\xFF"), "UTF-16BE"}};
        const auto mark = std::find_if(std::cbegin(marks), std::cend(marks),
                                       [&](const ByteOrderMark &mark) { return bytes.startsWith(mark.bytes); });
        if (mark != std::cend(marks)) {
            m_byteOrderMark = mark->bytes;
            m_codec = QTextCodec::codecForName(mark->codec);
        } else {
            QXmlStreamReader declaration(bytes);
            declaration.readNext();
            const QByteArray declared = declaration.documentEncoding().toLatin1();
            QTextCodec *const streamCodec = QTextCodec::codecForName(declared.isEmpty() ? "UTF-8" : declared);
            const QByteArray named = encodingNamedAhead(bytes);
            m_codec = named.isEmpty() ? streamCodec : QTextCodec::codecForName(named);
            // Text that the two readers would take differently is written in characters they both read alike.
            m_asciiOnly = m_codec && m_codec != streamCodec;
        }
        if (!m_codec)
            return false;

        const QByteArray content = bytes.mid(m_byteOrderMark.size());
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        text = m_codec->toUnicode(content.constData(), content.size(), &state);
        return state.invalidChars == 0 && encode(text) == bytes;
    }

    QByteArray encode(const QString &content) const
    {
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        return m_byteOrderMark + m_codec->fromUnicode(content.constData(), content.size(), &state);
    }

    /// \a value as an attribute value between \a quote characters. What XML cannot carry is replaced, and what the
    /// encoding cannot becomes a character reference. Nothing for a character beyond U+FFFF that the encoding cannot
    /// carry: QDomDocument keeps only the low 16 bits of a reference to one, and so would read another label.
    std::optional<QString> escaped(const QString &value, QChar quote = QLatin1Char('"')) const
    {
        const QString safe = Ov::xmlSafeText(value);
        const int mib = m_codec->mibEnum();
        const bool encodesAll = mib == UTF8Mib || (mib >= FirstUtf16Mib && mib <= LastUtf32Mib);
        QString result;
        result.reserve(safe.size());
        for (int i = 0; i < safe.size(); ++i) {
            const QChar c = safe.at(i);
            switch (c.unicode()) {
            case '&':
                result += QLatin1String("&amp;");
                continue;
            case '<':
                result += QLatin1String("&lt;");
                continue;
            case '>':
                result += QLatin1String("&gt;");
                continue;
            case '\t':
                result += QLatin1String("&#9;");
                continue;
            case '\n':
                result += QLatin1String("&#10;");
                continue;
            case '\r':
                result += QLatin1String("&#13;");
                continue;
            case '"':
            case '\'':
                result += c != quote              ? QString(c)
                          : c == QLatin1Char('"') ? QStringLiteral("&quot;")
                                                  : QStringLiteral("&apos;");
                continue;
            default:
                break;
            }
            // Only pairs of surrogates are left.
            const QString character = safe.mid(i, c.isHighSurrogate() ? 2 : 1);
            i += character.size() - 1;
            if (m_asciiOnly ? c.unicode() < 0x80
                            : encodesAll || m_codec->toUnicode(m_codec->fromUnicode(character)) == character)
                result += character;
            else if (character.size() == 1)
                result += QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
            else
                return std::nullopt;
        }
        return result;
    }

    QString encodingName() const { return QString::fromLatin1(m_codec->name()); }

    QString text;

private:
    static constexpr int UTF8Mib = 106;
    static constexpr int FirstUtf16Mib = 1013;
    static constexpr int LastUtf32Mib = 1019;

    /// The encoding that QDomDocument, and so readAll(), takes from \a bytes without a byte order mark: what stands
    /// between the quotes after "encoding" before the first '>' of a text that begins "<?xml", even where that is a
    /// processing instruction of another name, which the stream reader does not take for a declaration.
    static QByteArray encodingNamedAhead(const QByteArray &bytes)
    {
        const int end = bytes.indexOf('>');
        int at = bytes.indexOf("encoding");
        if (!bytes.startsWith("<?xml") || end < 0 || at < 0 || at > end)
            return {};
        const auto isQuote = [](char c) { return c == '"' || c == '\''; };
        while (at < end && !isQuote(bytes.at(at)))
            ++at;
        const int begin = ++at;
        while (at < end && !isQuote(bytes.at(at)))
            ++at;
        return begin < end ? bytes.mid(begin, at - begin) : QByteArray();
    }

    QByteArray m_byteOrderMark;
    QTextCodec *m_codec = nullptr;
    bool m_asciiOnly = false;
};

/// An element of a file and where its text lies, in characters of the file's text.
struct ElementSpan
{
    QString name;
    QDomElement read;     ///< as readAll() reads it, with its attribute values
    int begin = 0;        ///< at the '<' of its start tag
    int contentBegin = 0; ///< behind its start tag
    int contentEnd = 0;   ///< at its end tag
    int end = 0;          ///< behind its end tag
    int parent = -1;      ///< among the elements; -1 for the root
    bool followsSibling = false;

    bool isElement(QLatin1String tag) const { return name == tag; }
    /// Written as <name/>.
    bool isEmptyTag() const { return contentBegin == end; }
};

/// The value of an attribute in a start tag, without its quotes.
struct AttributeSpan
{
    int nameBegin = -1;
    int valueBegin = 0;
    int valueEnd = 0;
    QChar quote;

    bool isFound() const { return nameBegin >= 0; }
};

/// A change of a file's text: what lies from \a begin to \a end gives way to \a text.
struct TextEdit
{
    int begin;
    int end;
    QString text;
};

/// \a text with \a edits made; nothing if two of them overlap, which would copy or lose text between them.
std::optional<QString> withEdits(const QString &text, std::vector<TextEdit> edits)
{
    // At one place, what is inserted comes before what is replaced, and insertions keep their order.
    std::stable_sort(edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end == a.begin && b.end != b.begin;
    });
    QString result;
    int position = 0;
    for (const TextEdit &edit : edits) {
        if (edit.begin < position || edit.end < edit.begin)
            return std::nullopt;
        result += text.midRef(position, edit.begin - position);
        result += edit.text;
        position = edit.end;
    }
    result += text.midRef(position);
    return result;
}

/// Pairs \a curves curves with the \a objects objects of one label in a file by the fewest changes, where
/// \a same(curve, object) says that a curve reads as an object already. Such a curve keeps its object wherever it
/// stands among its namesakes; the others take the objects between in order, objects left over leave and curves left
/// over are added behind all objects, since that is where new objects go. Returns the curve of each object, or -1.
template<typename Same>
std::vector<int> pairNamesakes(int curves, int objects, const Same &same)
{
    std::vector<int> partner(size_t(objects), -1);
    int head = 0;
    for (; head < curves && head < objects && same(head, head); ++head)
        partner[size_t(head)] = head;
    // With more curves than objects the last curves are the added ones, so the ends of both do not meet.
    int tail = 0;
    for (; curves <= objects && tail < curves - head && same(curves - 1 - tail, objects - 1 - tail); ++tail)
        partner[size_t(objects - 1 - tail)] = curves - 1 - tail;

    // What lies between is the edit: an alignment by the fewest changes, each pairing of a curve with an object
    // that it does not read as, each object left and each curve added counting one.
    const int n = curves - head - tail;
    const int m = objects - head - tail;
    constexpr qint64 MostCells = 1 << 16;
    if (qint64(n + 1) * (m + 1) > MostCells) { // too many to align: in order
        for (int k = 0; k < qMin(n, m); ++k)
            partner[size_t(head + k)] = head + k;
        return partner;
    }
    constexpr int Impossible = std::numeric_limits<int>::max() / 2;
    // cost[i * (m + 1) + j]: the fewest changes that turn the objects from j on into the curves from i on.
    std::vector<int> cost(size_t((n + 1) * (m + 1)));
    const auto at = [&](int i, int j) -> int & { return cost[size_t(i * (m + 1) + j)]; };
    const auto pairing = [&](int i, int j) { return (same(head + i, head + j) ? 0 : 1) + at(i + 1, j + 1); };
    for (int j = 0; j <= m; ++j)
        at(n, j) = m - j;
    for (int i = n - 1; i >= 0; --i) {
        at(i, m) = tail == 0 ? n - i : Impossible;
        for (int j = m - 1; j >= 0; --j)
            at(i, j) = qMin(pairing(i, j), 1 + at(i, j + 1));
    }
    // Where both cost the same, an object takes a curve rather than leave: so the rest pair in order.
    for (int i = 0, j = 0; i < n && j < m; ++j) {
        if (at(i, j) == pairing(i, j)) {
            partner[size_t(head + j)] = head + i;
            ++i;
        }
    }
    return partner;
}

/// Puts curves into the objects of a calibration file as readAll() reads them, and keeps every other character of
/// the file: an object changes only where its curve does, and one whose curve is gone leaves with its line.
class CurveSplicer
{
public:
    /// SingleObject: the file is one object, which can neither leave nor take another curve beside it.
    /// Unwritable: the curves cannot be written into the file so that it reads back; see problem().
    enum Outcome { Spliced, NotReadable, SingleObject, Unwritable };

    /// \a document is the file as readAll() reads it, which is how objects and their levels are known.
    CurveSplicer(const FileText &file, const QDomDocument &document, const QList<OvCalibrationData> &curves,
                 OvCalibrationData::CalibrationType type, const QHash<QString, QString> &previousLabels)
        : m_file(file)
        , m_document(document)
        , m_text(file.text)
        , m_curves(curves)
        , m_type(type)
        , m_taken(size_t(curves.size()), false)
    {
        for (const OvCalibrationData &curve : curves)
            m_labelsInFile.append(previousLabels.value(curve.label(), curve.label()));
    }

    /// Objects take the curves of their labels, as pairNamesakes() pairs them; curves that no object takes follow the
    /// last object.
    Outcome splice(QString *result)
    {
        if (!readElements())
            return NotReadable;
        pairObjects();
        m_removed.assign(m_elements.size(), false);
        std::vector<int> removed; // the outermost of the objects that leave
        for (int i = 0; i < int(m_elements.size()); ++i) {
            const ElementSpan &element = m_elements[size_t(i)];
            if (const int curve = m_curveOf[size_t(i)]; curve >= 0) {
                // Also inside an object that leaves: its text stays.
                if (const Outcome updated = updateObject(i, m_curves.at(curve)); updated != Spliced)
                    return updated;
            } else if (element.parent >= 0 && m_removed[size_t(element.parent)]) {
                m_removed[size_t(i)] = true;
            } else if (isCurveObject(i)) {
                if (i == 0) // the root cannot leave
                    return singleObject();
                m_removed[size_t(i)] = true;
                removed.push_back(i);
            }
        }
        for (const int object : removed)
            removeAllBut(object, survivorsIn(object));
        if (const Outcome added = addRest(); added != Spliced)
            return added;
        const std::optional<QString> edited = withEdits(m_text, m_edits);
        if (!edited) {
            m_problem = QStringLiteral("its changes would overlap");
            return Unwritable;
        }
        *result = *edited;
        return Spliced;
    }

    /// Why the outcome was Unwritable.
    QString problem() const { return m_problem; }

private:
    /// False if the text is not well-formed, nests more deeply than any calibration file, declares entities, whose
    /// elements would have no place of their own in the text, or has other elements than the document read.
    bool readElements()
    {
        QXmlStreamReader reader(m_text);
        reader.setNamespaceProcessing(false);
        std::vector<int> open;
        std::vector<int> lastChild{-1};
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::DTD && !reader.entityDeclarations().isEmpty())
                return false;
            if (token == QXmlStreamReader::StartElement) {
                if (open.size() >= size_t(Ov::MaxXmlDepth))
                    return false;
                ElementSpan element;
                element.name = reader.qualifiedName().toString();
                element.contentBegin = int(reader.characterOffset());
                // Attribute values hold no '<', so the last one is that of the tag.
                element.begin = m_text.lastIndexOf(QLatin1Char('<'), element.contentBegin - 1);
                if (element.begin < 0 || !m_text.midRef(element.begin + 1).startsWith(element.name))
                    return false;
                element.parent = open.empty() ? -1 : open.back();
                element.followsSibling = lastChild.back() >= 0;
                element.read = element.followsSibling ? span(lastChild.back()).read.nextSiblingElement()
                               : open.empty()         ? m_document.documentElement()
                                                      : span(open.back()).read.firstChildElement();
                if (element.read.tagName() != element.name)
                    return false;
                lastChild.back() = int(m_elements.size());
                open.push_back(int(m_elements.size()));
                lastChild.push_back(-1);
                m_elements.push_back(element);
            } else if (token == QXmlStreamReader::EndElement) {
                ElementSpan &element = m_elements[size_t(open.back())];
                open.pop_back();
                lastChild.pop_back();
                element.end = int(reader.characterOffset());
                element.contentEnd =
                    element.isEmptyTag() ? element.end : m_text.lastIndexOf(QLatin1Char('<'), element.end - 1);
            }
        }
        return !reader.hasError() && !m_elements.empty();
    }

    /// An object that readAll() takes a curve from.
    bool isCurveObject(int element) const
    {
        return span(element).isElement(ObjectTag) && !span(element).read.attribute(LabelAttribute).isEmpty();
    }

    void pairObjects()
    {
        m_curveOf.assign(m_elements.size(), -1);
        QHash<QString, std::vector<int>> objectsByLabel;
        std::vector<OvCalibrationData> read(m_elements.size());
        for (int i = 0; i < int(m_elements.size()); ++i) {
            if (isCurveObject(i)) {
                read[size_t(i)] = readCurve(span(i).read, m_type);
                objectsByLabel[read[size_t(i)].label()].push_back(i);
            }
        }
        QHash<QString, std::vector<int>> curvesByLabel;
        for (int i = 0; i < m_curves.size(); ++i)
            curvesByLabel[m_labelsInFile.at(i)].push_back(i);

        for (auto group = objectsByLabel.cbegin(); group != objectsByLabel.cend(); ++group) {
            const std::vector<int> &objects = *group;
            const std::vector<int> curves = curvesByLabel.value(group.key());
            const auto same = [&](int curve, int object) {
                const OvCalibrationData &given = m_curves.at(curves[size_t(curve)]);
                const OvCalibrationData &inFile = read[size_t(objects[size_t(object)])];
                return given.label() == inFile.label() && given.level() == inFile.level();
            };
            const std::vector<int> partner = pairNamesakes(int(curves.size()), int(objects.size()), same);
            for (size_t object = 0; object < objects.size(); ++object) {
                if (partner[object] >= 0) {
                    m_curveOf[size_t(objects[object])] = curves[size_t(partner[object])];
                    m_taken[size_t(curves[size_t(partner[object])])] = true;
                }
            }
        }
    }

    /// SingleObject, unless the root object holds others that keep their curves, which saveAll() would write anew.
    Outcome singleObject()
    {
        if (std::none_of(m_curveOf.cbegin() + 1, m_curveOf.cend(), [](int curve) { return curve >= 0; }))
            return SingleObject;
        m_problem = QStringLiteral("its objects lie in one object, which would have to be written anew");
        return Unwritable;
    }

    Outcome updateObject(int object, const OvCalibrationData &curve)
    {
        if (curve.label() != span(object).read.attribute(LabelAttribute)) {
            const AttributeSpan label = attribute(object, LabelAttribute);
            if (!label.isFound())
                return NotReadable;
            const std::optional<QString> text = escapedLabel(curve, label.quote);
            if (!text)
                return Unwritable;
            m_edits.push_back({label.valueBegin, label.valueEnd, *text});
        }
        return updateLevels(object, curve) ? Spliced : NotReadable;
    }

    /// The label of \a curve as the file can carry it, or nothing, with the problem() noted.
    std::optional<QString> escapedLabel(const OvCalibrationData &curve, QChar quote = QLatin1Char('"'))
    {
        std::optional<QString> text = m_file.escaped(curve.label(), quote);
        if (!text) {
            m_problem = QStringLiteral("a file in %1 cannot carry the label '%2' so that it reads back")
                            .arg(m_file.encodingName(), curve.label());
        }
        return text;
    }

    /// Leaves the levels that the curve has, changes the gains that it changed, drops the points that it dropped
    /// and puts in its new points in the order of frequency.
    bool updateLevels(int object, const OvCalibrationData &curve)
    {
        struct ReadLevel
        {
            int element;
            OvFrequency frequency;
            double gain;
            bool kept;
        };
        std::vector<ReadLevel> levels;
        QMap<OvFrequency, double> inFile;
        QMap<OvFrequency, int> readAt; // the last level of a frequency is the one that counts
        bool onlyReadLevels = true;
        for (const int child : children(object)) {
            const ElementSpan &element = m_elements[size_t(child)];
            const double gain = element.isElement(LevelTag) ? readGain(element.read, m_type) : MissingGain;
            if (!isMeasured(gain)) {
                onlyReadLevels = false;
                continue;
            }
            const OvFrequency frequency = readFrequency(element.read);
            readAt.insert(frequency, int(levels.size()));
            inFile.insert(frequency, gain);
            levels.push_back({child, frequency, gain, true});
        }
        const QMap<OvFrequency, double> wanted = curve.level();
        if (inFile == wanted)
            return true;

        const ElementSpan &element = m_elements[size_t(object)];
        if (wanted.isEmpty() && onlyReadLevels && isBlank(element.contentBegin, element.contentEnd, levels)) {
            // What saveAll() writes for a curve without points.
            m_edits.push_back({element.contentBegin - 1, element.end, QStringLiteral("/>")});
            return true;
        }

        for (size_t i = 0; i < levels.size(); ++i) {
            ReadLevel &level = levels[i];
            level.kept = wanted.contains(level.frequency);
            if (!level.kept)
                remove(level.element);
            else if (readAt.value(level.frequency) == int(i) && wanted.value(level.frequency) != level.gain
                     && !setGain(level.element, wanted.value(level.frequency)))
                return false;
        }

        const auto firstKept = std::find_if(levels.cbegin(), levels.cend(), [](const ReadLevel &l) { return l.kept; });
        const auto lastKept = std::find_if(levels.crbegin(), levels.crend(), [](const ReadLevel &l) { return l.kept; });
        QString content; // for an object without levels, which takes them in one edit
        for (auto point = wanted.cbegin(); point != wanted.cend(); ++point) {
            if (inFile.contains(point.key()))
                continue;
            const QString level = levelText(point.key(), point.value());
            const auto above = std::find_if(firstKept, levels.cend(),
                                            [&](const ReadLevel &l) { return l.kept && point.key() < l.frequency; });
            if (above != levels.cend())
                m_edits.push_back(
                    {span(above->element).begin, span(above->element).begin, level + indentOf(above->element)});
            else if (lastKept != levels.crend())
                m_edits.push_back(
                    {span(lastKept->element).end, span(lastKept->element).end, indentOf(lastKept->element) + level});
            else if (!levels.empty())
                m_edits.push_back({span(levels.front().element).end, span(levels.front().element).end,
                                   indentOf(levels.front().element) + level});
            else
                content += level;
        }
        if (!content.isEmpty())
            appendContent(object, content);
        return true;
    }

    /// Whether the text from \a begin to \a end holds nothing but \a levels and white space.
    template<typename Levels>
    bool isBlank(int begin, int end, const Levels &levels) const
    {
        int position = begin;
        for (const auto &level : levels) {
            if (!m_text.midRef(position, span(level.element).begin - position).trimmed().isEmpty())
                return false;
            position = span(level.element).end;
        }
        return m_text.midRef(position, end - position).trimmed().isEmpty();
    }

    bool setGain(int level, double gain)
    {
        const QString text = gainText(gain);
        if (const AttributeSpan value = attribute(level, GainAttribute); value.isFound()) {
            m_edits.push_back({value.valueBegin, value.valueEnd, text});
            return true;
        }
        // A correction in "value" gives way to the gain.
        const AttributeSpan value = attribute(level, ValueAttribute);
        if (value.isFound())
            m_edits.push_back(
                {value.nameBegin, value.valueEnd + 1, QStringLiteral("%1=\"%2\"").arg(GainAttribute, text)});
        return value.isFound();
    }

    /// Adds \a text at the end of what \a element holds, before the white space in front of its end tag.
    void appendContent(int element, const QString &text)
    {
        const ElementSpan &parent = span(element);
        if (parent.isEmptyTag()) {
            m_edits.push_back(
                {parent.contentBegin - 2, parent.contentBegin, QStringLiteral(">%1</%2>").arg(text, parent.name)});
            return;
        }
        const std::vector<int> inside = children(element);
        const QString indent = inside.empty() ? QString() : indentOf(inside.front());
        const int end = whitespaceBefore(parent.contentEnd);
        m_edits.push_back({end, end, indent + text});
    }

    /// The outermost elements in \a element that stay although it leaves: objects that keep their curves.
    std::vector<int> survivorsIn(int element) const
    {
        std::vector<int> found;
        for (int i = element + 1; i < int(m_elements.size()) && span(i).begin < span(element).end;) {
            if (m_curveOf[size_t(i)] < 0) {
                ++i;
                continue;
            }
            found.push_back(i);
            const int end = span(i).end;
            while (i < int(m_elements.size()) && span(i).begin < end)
                ++i;
        }
        return found;
    }

    /// Takes out \a element but for the text of \a survivors, which then stand where it stood.
    void removeAllBut(int element, const std::vector<int> &survivors)
    {
        if (survivors.empty()) {
            remove(element);
            return;
        }
        int position = span(element).begin;
        for (const int survivor : survivors) {
            // Survivors after the first keep the white space that sets them apart.
            const int end = position == span(element).begin ? span(survivor).begin
                                                            : qMax(position, whitespaceBefore(span(survivor).begin));
            m_edits.push_back({position, end, QString()});
            position = span(survivor).end;
        }
        m_edits.push_back({position, span(element).end, QString()});
    }

    void remove(int element)
    {
        const ElementSpan &removed = span(element);
        const int before = whitespaceBefore(removed.begin);
        const bool onALineOfItsOwn = before < removed.begin && whitespaceAfter(removed.end) > removed.end;
        m_edits.push_back({onALineOfItsOwn ? before : removed.begin, removed.end, QString()});
        m_removed[size_t(element)] = true;
    }

    /// Adds the curves that no object took behind the last child of the root that is or holds an object, so that
    /// they are read last; without one at the end of the root. SingleObject if the root is an object itself.
    Outcome addRest()
    {
        QString objects;
        const auto anchor = lastObjectHolder();
        for (int i = 0; i < m_curves.size(); ++i) {
            if (m_taken[size_t(i)])
                continue;
            const std::optional<QString> object = objectText(m_curves.at(i));
            if (!object)
                return Unwritable;
            objects += (anchor >= 0 ? indentOf(anchor) : QString()) + *object;
        }
        if (objects.isEmpty())
            return Spliced;
        if (m_elements.front().isElement(ObjectTag))
            return singleObject();
        if (anchor >= 0)
            m_edits.push_back({span(anchor).end, span(anchor).end, objects});
        else
            appendContent(0, objects);
        return Spliced;
    }

    int lastObjectHolder() const
    {
        std::vector<bool> holds(m_elements.size(), false);
        for (int i = int(m_elements.size()) - 1; i > 0; --i) {
            const ElementSpan &element = m_elements[size_t(i)];
            if (!m_removed[size_t(i)] && (holds[size_t(i)] || element.isElement(ObjectTag)))
                holds[size_t(element.parent)] = holds[size_t(i)] = true;
        }
        int last = -1;
        for (int i = 1; i < int(m_elements.size()); ++i) {
            if (m_elements[size_t(i)].parent == 0 && holds[size_t(i)])
                last = i;
        }
        return last;
    }

    std::vector<int> children(int element) const
    {
        std::vector<int> found;
        for (int i = element + 1; i < int(m_elements.size()) && m_elements[size_t(i)].begin < span(element).end; ++i) {
            if (m_elements[size_t(i)].parent == element)
                found.push_back(i);
        }
        return found;
    }

    const ElementSpan &span(int element) const { return m_elements[size_t(element)]; }

    AttributeSpan attribute(int element, QLatin1String name) const
    {
        const int tagEnd = span(element).contentBegin - 1;
        int i = span(element).begin + 1;
        while (i < tagEnd && !isXmlSpace(m_text.at(i)))
            ++i;
        while (i < tagEnd) {
            while (i < tagEnd && isXmlSpace(m_text.at(i)))
                ++i;
            const int nameBegin = i;
            while (i < tagEnd && m_text.at(i) != QLatin1Char('=') && !isXmlSpace(m_text.at(i)))
                ++i;
            const QStringRef found = m_text.midRef(nameBegin, i - nameBegin);
            while (i < tagEnd && (isXmlSpace(m_text.at(i)) || m_text.at(i) == QLatin1Char('=')))
                ++i;
            if (i >= tagEnd)
                break;
            const QChar quote = m_text.at(i);
            const int valueEnd = m_text.indexOf(quote, i + 1);
            if (valueEnd < 0 || valueEnd >= tagEnd)
                break;
            if (found == name)
                return {nameBegin, i + 1, valueEnd, quote};
            i = valueEnd + 1;
        }
        return {};
    }

    /// Where the white space between markup that ends at \a position begins; \a position if there is none.
    int whitespaceBefore(int position) const
    {
        int start = position;
        while (start > 0 && isXmlSpace(m_text.at(start - 1)))
            --start;
        return start > 0 && m_text.at(start - 1) == QLatin1Char('>') ? start : position;
    }

    int whitespaceAfter(int position) const
    {
        int end = position;
        while (end < m_text.size() && isXmlSpace(m_text.at(end)))
            ++end;
        return end < m_text.size() && m_text.at(end) == QLatin1Char('<') ? end : position;
    }

    /// The white space that sets \a element apart from what comes before it: empty where it only ends the line of
    /// a parent's start tag, as in the files that saveAll() writes.
    QString indentOf(int element) const
    {
        const int begin = whitespaceBefore(span(element).begin);
        const QString space = m_text.mid(begin, span(element).begin - begin);
        const bool indents = space.contains(QLatin1Char(' ')) || space.contains(QLatin1Char('\t'));
        return span(element).followsSibling || indents ? space : QString();
    }

    QString levelText(const OvFrequency &frequency, double gain) const
    {
        return QStringLiteral("<%1 %2=\"%3\" %4=\"%5\"/>")
            .arg(LevelTag, FrequencyAttribute, frequencyText(frequency), GainAttribute, gainText(gain));
    }

    std::optional<QString> objectText(const OvCalibrationData &curve)
    {
        const std::optional<QString> label = escapedLabel(curve);
        if (!label)
            return std::nullopt;
        QString levels;
        const auto points = curve.level();
        for (auto point = points.cbegin(); point != points.cend(); ++point)
            levels += levelText(point.key(), point.value());
        const QString start = QStringLiteral("<%1 %2=\"%3\"").arg(ObjectTag, LabelAttribute, *label);
        return levels.isEmpty() ? start + QStringLiteral("/>")
                                : QStringLiteral("%1>%2</%3>").arg(start, levels, ObjectTag);
    }

    const FileText &m_file;
    const QDomDocument &m_document;
    const QString &m_text;
    const QList<OvCalibrationData> m_curves;
    const OvCalibrationData::CalibrationType m_type;
    QStringList m_labelsInFile; ///< of each curve
    std::vector<bool> m_taken;
    std::vector<ElementSpan> m_elements; ///< in document order, the root first
    std::vector<int> m_curveOf;          ///< of each element: the curve it takes, or -1
    std::vector<bool> m_removed;
    std::vector<TextEdit> m_edits;
    QString m_problem;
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

namespace {

/// What saveAll() writes; empty if the writer fails.
QByteArray savedText(const QList<OvCalibrationData> &curves)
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
    return writer.hasError() ? QByteArray() : content;
}

} // namespace

bool OvCalibrationData::saveAll(const QString &fileName, const QList<OvCalibrationData> &curves)
{
    const QByteArray content = savedText(curves);
    return !content.isEmpty() && Ov::writeFileAtomically(fileName, content);
}

bool OvCalibrationData::rewriteAll(const QString &fileName, const QList<OvCalibrationData> &curves,
                                   CalibrationType type, const QHash<QString, QString> &previousLabels,
                                   QString *errorMessage)
{
    const auto fail = [errorMessage](const QString &message) {
        if (errorMessage)
            *errorMessage = message;
        return false;
    };
    // Nothing replaces the file that does not read back as the curves.
    const auto replace = [&](const QByteArray &content, const QByteArray &before) {
        if (content.isEmpty())
            return fail(QStringLiteral("the curves cannot be written"));
        if (const QString problem = readBackProblem(content, curves, type); !problem.isEmpty())
            return fail(problem);
        QString writeError;
        return content == before || Ov::writeFileAtomically(fileName, content, &writeError) || fail(writeError);
    };
    QFile file(fileName);
    if (file.size() == 0)
        return replace(savedText(curves), QByteArray());
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();
    FileText text;
    if (!text.decode(bytes))
        return fail(QStringLiteral("its bytes do not read back in its encoding"));
    QDomDocument document;
    QString parseError;
    if (!Ov::setXmlContent(document, bytes, &parseError))
        return fail(parseError);

    QString spliced;
    CurveSplicer splicer(text, document, curves, type, previousLabels);
    switch (splicer.splice(&spliced)) {
    case CurveSplicer::NotReadable:
        return fail(QStringLiteral("its elements cannot be told apart in its text"));
    case CurveSplicer::Unwritable:
        return fail(splicer.problem());
    case CurveSplicer::SingleObject: // which has nothing else to keep
        return replace(savedText(curves), bytes);
    case CurveSplicer::Spliced:
        break;
    }
    return replace(text.encode(spliced), bytes);
}

bool OvCalibrationData::readAll(const QString &fileName, QList<OvCalibrationData> &curves, CalibrationType type)
{
    QFile file(fileName);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !Ov::setXmlContent(document, &file))
        return false;
    curves += readCurves(document, type);
    return true;
}

// Reads a calibration file for each kind of curve, writes the curves back over it as they were and with one of them
// edited, and reads them again. Each input is taken as a file, and also as the plan of a file that the harness
// writes itself, with the shapes that hand-made files have: empty objects, repeated labels, objects inside objects,
// text and instructions before the first object, Latin-1 and non-ASCII labels.

#include "core/values/calibration/ovcalibrationdata.h"
#include "core/values/ovxml.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QDomDocument>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

using OvFuzz::require;

bool sameCurve(const OvCalibrationData &read, const OvCalibrationData &written)
{
    const auto a = read.level();
    const auto b = written.level();
    if (read.label() != written.label() || a.keys() != b.keys())
        return false;
    for (auto point = a.cbegin(); point != a.cend(); ++point) {
        if (!OvFuzz::sameBits(point.value(), b.value(point.key())))
            return false;
    }
    return true;
}

/// The curves of each label in their order; the order of different labels is the file's.
QMap<QString, QList<OvCalibrationData>> byLabel(const QList<OvCalibrationData> &curves)
{
    QMap<QString, QList<OvCalibrationData>> labelled;
    for (const OvCalibrationData &curve : curves)
        labelled[curve.label()].append(curve);
    return labelled;
}

bool sameCurves(const QList<OvCalibrationData> &read, const QList<OvCalibrationData> &written)
{
    const auto a = byLabel(read);
    const auto b = byLabel(written);
    return a.keys() == b.keys() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](const auto &x, const auto &y) {
               return x.size() == y.size() && std::equal(x.cbegin(), x.cend(), y.cbegin(), sameCurve);
           });
}

bool isStreamReadable(const QByteArray &xml, bool namespaceProcessing)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(namespaceProcessing);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

/// Where each object that readAll() takes a curve from lies in \a bytes, from the '<' of its start tag to behind its
/// end tag, in the order of the curves. The text is taken as UTF-8 or as Latin-1, whichever gives the stream reader
/// the labels of the DOM; empty where neither does.
std::vector<std::pair<int, int>> objectSpans(const QByteArray &bytes)
{
    QDomDocument document;
    if (!Ov::setXmlContent(document, bytes))
        return {};
    const QList<QDomElement> read = Ov::descendants(document, QStringLiteral("object"));

    const QByteArray byteOrderMark("\xEF\xBB\xBF");
    constexpr int Utf8Mib = 106;
    constexpr int Latin1Mib = 4;
    for (const int mib : {Utf8Mib, Latin1Mib}) {
        const int head = mib == Utf8Mib && bytes.startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
        const QTextCodec *codec = QTextCodec::codecForMib(mib);
        const QString text = codec->toUnicode(bytes.mid(head));
        if (codec->fromUnicode(text) != bytes.mid(head))
            continue;

        // The byte at which each character of the text begins.
        std::vector<int> byteAt{head};
        for (const QChar c : text) {
            const ushort unit = c.unicode();
            const int size = mib == Latin1Mib               ? 1
                             : unit < 0x80                  ? 1
                             : unit < 0x800                 ? 2
                             : QChar::isHighSurrogate(unit) ? 4
                             : QChar::isLowSurrogate(unit)  ? 0
                                                            : 3;
            byteAt.push_back(byteAt.back() + size);
        }

        std::vector<std::pair<int, int>> objects; // of every "object" element, in document order
        QStringList labels;
        std::vector<int> open; // indexes into objects, or -1 for other elements
        QXmlStreamReader reader(text);
        reader.setNamespaceProcessing(false);
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const bool object = reader.qualifiedName() == QLatin1String("object");
                const int begin = text.lastIndexOf(QLatin1Char('<'), int(reader.characterOffset()) - 1);
                open.push_back(object ? int(objects.size()) : -1);
                if (object) {
                    objects.emplace_back(byteAt[size_t(begin)], 0);
                    labels.append(reader.attributes().value(QLatin1String("label")).toString());
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (open.back() >= 0)
                    objects[size_t(open.back())].second = byteAt[size_t(reader.characterOffset())];
                open.pop_back();
            }
        }
        if (reader.hasError() || read.size() != int(objects.size()))
            continue;
        std::vector<std::pair<int, int>> labelled;
        bool sameLabels = true;
        for (int i = 0; i < read.size(); ++i) {
            const QString label = read[i].attribute(QStringLiteral("label"));
            sameLabels = sameLabels && label == labels[i];
            if (!label.isEmpty())
                labelled.push_back(objects[size_t(i)]);
        }
        if (sameLabels)
            return labelled;
    }
    return {};
}

/// The bytes of a plan, handed out one at a time; zeros once they run out.
class Plan
{
public:
    Plan(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    /// A number below \a n.
    int pick(int n) { return m_at < m_size ? m_data[m_at++] % n : 0; }
    bool chance(int oneIn) { return pick(oneIn) == 0; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

/// A calibration file made after \a plan, in UTF-8 or Latin-1, whose root may be an object.
QByteArray plannedFile(Plan &plan)
{
    struct Head
    {
        const char *text;
        const char *codec;
    };
    const Head heads[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "UTF-8"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>\n", "ISO-8859-1"},
        {"", "UTF-8"},
        // An instruction, not a declaration, but the DOM takes its encoding.
        {"<?xmlutf7 version=\"1.0\" encoding=\"ISO-8859-1\"?>", "ISO-8859-1"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n", "UTF-8"},
    };
    const Head &head = heads[plan.pick(int(std::size(heads)))];
    const QString labels[] = {QStringLiteral("A"),
                              QStringLiteral("A"),
                              QStringLiteral("B"),
                              QString::fromUtf16(u"Z\u00fcrich"),
                              QString::fromUtf16(u"Sonde \u03a9"),
                              QStringLiteral("R&amp;D &#xe9;"),
                              QStringLiteral("")};
    const QString spaces[] = {QString(), QStringLiteral("\n"), QStringLiteral("\n  "), QStringLiteral(" "),
                              QStringLiteral("\r\n\t")};
    const QString asides[] = {QStringLiteral("<!-- by hand -->"), QStringLiteral("<?note x?>"), QStringLiteral("notes"),
                              QStringLiteral("<meta by=\"me\"/>")};

    QString text;
    const auto space = [&] { text += spaces[plan.pick(int(std::size(spaces)))]; };
    const auto level = [&](int index) {
        const int form = plan.pick(8);
        const QString frequency = QString::number(1000 * (plan.pick(5) + 1) + (form == 7 ? 0.4 : 0));
        text += QStringLiteral("<level frequency=\"%1\"").arg(frequency);
        switch (form) {
        case 0:
            text += QStringLiteral(" value=\"%1\"").arg(index);
            break;
        case 1:
            text += QStringLiteral(" gain=\"-100\"");
            break;
        case 2:
            break; // no gain at all
        default:
            text += QStringLiteral(" gain=\"%1\" note=\"n\"").arg(0.125 * index);
        }
        text += plan.chance(3) ? QStringLiteral("></level>") : QStringLiteral("/>");
    };
    // An object with its levels and, while \a depth allows, objects inside it.
    std::function<void(int)> object = [&](int depth) {
        const QString label = labels[plan.pick(int(std::size(labels)))];
        text += QStringLiteral("<object label=\"%1\" serial=\"%2\"").arg(label).arg(plan.pick(100));
        const int levels = plan.pick(4);
        const bool inner = depth > 0 && plan.chance(3);
        if (levels == 0 && !inner && plan.chance(2)) {
            text += QStringLiteral("/>");
            return;
        }
        text += QLatin1Char('>');
        for (int i = 0; i < levels; ++i) {
            space();
            if (plan.chance(6))
                text += asides[plan.pick(2)];
            level(i);
        }
        if (inner) {
            space();
            const bool grouped = plan.chance(2);
            if (grouped)
                text += QStringLiteral("<group>");
            object(depth - 1);
            if (grouped)
                text += QStringLiteral("</group>");
        }
        space();
        text += QStringLiteral("</object>");
    };

    if (plan.chance(6))
        text += asides[plan.pick(2)];
    if (plan.chance(8)) {
        object(2); // the whole file
    } else {
        text += QStringLiteral("<calibration>");
        if (plan.chance(3))
            text += asides[plan.pick(int(std::size(asides)))];
        for (int count = plan.pick(6); count > 0; --count) {
            space();
            const bool grouped = plan.chance(5);
            if (grouped)
                text += QStringLiteral("<group>");
            object(2);
            if (grouped)
                text += QStringLiteral("</group>");
        }
        space();
        text += QStringLiteral("</calibration>\n");
    }
    // What Latin-1 cannot carry becomes a reference.
    const QTextCodec *codec = QTextCodec::codecForName(head.codec);
    QString encodable;
    for (const QChar c : qAsConst(text))
        encodable += codec->canEncode(c) ? QString(c) : QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
    return head.text + codec->fromUnicode(encodable);
}

enum class Edit { Reshape, AddPoints, Remove, Empty, Add, Rename, Count };

/// \a curves with the one at \a index edited, and the label that a renamed curve had. Gains are those that three
/// decimals write exactly, and a new label is given as it reads back.
QList<OvCalibrationData> edited(QList<OvCalibrationData> curves, int index, Edit edit, const QString &suffix,
                                QHash<QString, QString> *previousLabels)
{
    OvCalibrationData &curve = curves[index];
    const auto points = curve.level();
    const auto addPoint = [&](double gain) {
        for (qint64 hertz = 123456789;; hertz += 1000) {
            const OvFrequency frequency(double(hertz), OvFrequency::Hz);
            if (!curve.level().contains(frequency)) {
                curve.addLevel(frequency, gain);
                return;
            }
        }
    };
    const auto rename = [&] {
        const QString label = Ov::xmlSafeText(curve.label() + suffix);
        const bool unique = std::none_of(curves.cbegin(), curves.cend(),
                                         [&](const OvCalibrationData &other) { return other.label() == label; });
        if (!suffix.isEmpty() && unique) {
            previousLabels->insert(label, curve.label());
            curve.setLabel(label);
        }
    };

    switch (edit) {
    case Edit::Reshape:
        rename();
        if (!points.isEmpty())
            curve.addLevel(points.firstKey(), points.first() == 2.25 ? -3.5 : 2.25);
        if (points.size() >= 3)
            curve.removeLevel(points.lastKey());
        addPoint(-1.5);
        break;
    case Edit::AddPoints:
        // Also below and between what is there, so that they go in at several places.
        curve.addLevel(OvFrequency(1.0, OvFrequency::Hz), 0.5);
        addPoint(1.25);
        addPoint(-7.125);
        break;
    case Edit::Remove:
        curves.removeAt(index);
        break;
    case Edit::Empty:
        curve.setLevel({});
        break;
    case Edit::Add: {
        OvCalibrationData added = curve;
        added.setLevel({{OvFrequency(2000.0, OvFrequency::Hz), 0.75}, {OvFrequency(1.0, OvFrequency::Hz), -2.5}});
        curves.append(added); // a namesake, as often as not
        break;
    }
    case Edit::Rename:
    case Edit::Count:
        rename();
        break;
    }
    return curves;
}

/// Whether the file is one object, which no other can join.
bool isAnObject(const QByteArray &bytes)
{
    QDomDocument document;
    Ov::setXmlContent(document, bytes);
    return document.documentElement().tagName() == QLatin1String("object");
}

/// Where \a after differs from \a before: how many bytes they begin with alike, and how many they end with alike.
std::pair<int, int> sameEnds(const QByteArray &before, const QByteArray &after)
{
    int prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < before.size() && suffix < after.size()
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, suffix};
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void rewrite(const QByteArray &bytes, size_t variant, Edit edit, bool planned)
{
    const QString suffixes[] = {QString(), QStringLiteral(" 2"), QStringLiteral("\n\t&<>\"'\r"),
                                QString::fromUtf16(u" \U0001F4E1"), QString::fromUtf16(u" \u00e9\u03a9")};
    for (const auto type : {OvCalibrationData::Preamplifier, OvCalibrationData::Antenna, OvCalibrationData::Cable,
                            OvCalibrationData::Attenuator, OvCalibrationData::Probe}) {
        const QString path = OvFuzz::writeFile(QStringLiteral("calibration.xml"), bytes);
        QList<OvCalibrationData> curves;
        if (!OvCalibrationData::readAll(path, curves, type)) {
            require(!planned, "a planned file reads");
            continue;
        }
        // A file whose text the rewrite cannot reproduce, such as one in an unknown encoding, is refused whole.
        const bool rewritten = OvCalibrationData::rewriteAll(path, curves, type);
        require(OvFuzz::readFile(path) == bytes, "rewriting the curves that were read changes nothing");
        require(rewritten || !planned, "a planned file rewrites");
        if (!rewritten || curves.isEmpty())
            continue;

        const int index = int(variant % size_t(curves.size()));
        const QString suffix = suffixes[variant % std::size(suffixes)];
        QHash<QString, QString> previousLabels;
        const auto changed = edited(curves, index, edit, suffix, &previousLabels);
        QString reason;
        if (!OvCalibrationData::rewriteAll(path, changed, type, previousLabels, &reason)) {
            require(OvFuzz::readFile(path) == bytes, "a refused edit leaves the file as it was");
            require(!reason.isEmpty(), "a refused edit says why");
            require(!planned || reason.contains(QLatin1String("cannot carry")) || isAnObject(bytes),
                    "a planned file takes the edit");
            continue;
        }
        const QByteArray after = OvFuzz::readFile(path);
        // Prefixes that no namespace declares are the file's own affair, and so is a text that only the DOM reads.
        require(!isStreamReadable(bytes, false) || isStreamReadable(after, false), "an edited file reads where it did");
        require(!isStreamReadable(bytes, true) || isStreamReadable(after, true),
                "an edited file reads with namespaces where it did");
        QList<OvCalibrationData> again;
        require(OvCalibrationData::readAll(path, again, type), "an edited file reads again");
        require(sameCurves(again, changed), "the curves read back are the curves written");

        const auto spans = objectSpans(bytes);
        if (spans.size() == size_t(curves.size()) && !isAnObject(bytes)) {
            // Whether only the bytes from begin to end changed.
            const auto [prefix, suffix] = sameEnds(bytes, after);
            const auto changesOnly = [&, prefix = prefix, suffix = suffix](int begin, int end) {
                return prefix >= begin && suffix >= bytes.size() - end && after.size() >= begin + bytes.size() - end;
            };
            if (edit == Edit::Add) {
                // Behind every object, and not into the middle of one.
                const int lastEnd = std::max_element(spans.cbegin(), spans.cend(), [](auto a, auto b) {
                                        return a.second < b.second;
                                    })->second;
                require(prefix >= lastEnd && changesOnly(prefix, prefix), "a new curve follows every object");
            } else {
                // An object that leaves takes its line, and may be any that reads as its curve did.
                bool within = false;
                for (int i = 0; i < curves.size() && !within; ++i) {
                    if (i != index && (edit != Edit::Remove || !sameCurve(curves[i], curves[index])))
                        continue;
                    auto [begin, end] = spans[size_t(i)];
                    while (edit == Edit::Remove && begin > 0 && isSpace(bytes[begin - 1]))
                        --begin;
                    within = changesOnly(begin, end);
                }
                require(within, "no byte outside the edited object changes");
            }
        }

        require(OvCalibrationData::rewriteAll(path, again, type), "an edited file rewrites");
        require(OvFuzz::readFile(path) == after, "rewriting the same curves changes nothing");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    const QByteArray bytes = OvFuzz::bytesOf(data, size);
    rewrite(bytes, size, Edit::Reshape, false);
    if (const Edit edit = Edit(size % size_t(Edit::Count)); edit != Edit::Reshape)
        rewrite(bytes, size / size_t(Edit::Count), edit, false);

    Plan plan(data, size);
    const Edit edit = Edit(plan.pick(int(Edit::Count)));
    const size_t variant = size_t(plan.pick(256));
    rewrite(plannedFile(plan), variant, edit, true);
    return 0;
}

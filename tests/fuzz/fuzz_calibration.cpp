// Reads a calibration file for each kind of curve, writes the curves back over it as they were and with one of them
// edited, and reads them again.

#include "core/values/calibration/ovcalibrationdata.h"
#include "core/values/ovxml.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QDomDocument>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using OvFuzz::require;

bool sameCurves(const QList<OvCalibrationData> &read, const QList<OvCalibrationData> &written)
{
    if (read.size() != written.size())
        return false;
    for (int i = 0; i < read.size(); ++i) {
        const auto a = read[i].level();
        const auto b = written[i].level();
        if (read[i].label() != written[i].label() || a.keys() != b.keys())
            return false;
        for (auto point = a.cbegin(); point != a.cend(); ++point) {
            if (!OvFuzz::sameBits(point.value(), b.value(point.key())))
                return false;
        }
    }
    return true;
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
/// end tag, in the order of the curves. Empty where that cannot be told: for other encodings than UTF-8 and
/// Latin-1, or text that the stream reader does not read to its end.
std::vector<std::pair<int, int>> objectSpans(const QByteArray &bytes)
{
    const QByteArray byteOrderMark("\xEF\xBB\xBF");
    const int head = bytes.startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
    QXmlStreamReader declaration(bytes);
    declaration.readNext();
    const QString encoding = declaration.documentEncoding().toString();
    const QTextCodec *codec = QTextCodec::codecForName(encoding.isEmpty() ? QByteArray("UTF-8") : encoding.toLatin1());
    constexpr int Utf8Mib = 106;
    constexpr int Latin1Mib = 4;
    if (!codec || (codec->mibEnum() != Utf8Mib && codec->mibEnum() != Latin1Mib)
        || (head > 0 && codec->mibEnum() != Utf8Mib))
        return {};
    const QString text = codec->toUnicode(bytes.mid(head));
    if (codec->fromUnicode(text) != bytes.mid(head))
        return {};

    // The byte at which each character of the text begins.
    std::vector<int> byteAt{head};
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        const int size = codec->mibEnum() == Latin1Mib  ? 1
                         : unit < 0x80                  ? 1
                         : unit < 0x800                 ? 2
                         : QChar::isHighSurrogate(unit) ? 4
                         : QChar::isLowSurrogate(unit)  ? 0
                                                        : 3;
        byteAt.push_back(byteAt.back() + size);
    }

    std::vector<std::pair<int, int>> objects; // of every "object" element, in document order
    std::vector<int> open;                    // indexes into objects, or -1 for other elements
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const bool object = reader.qualifiedName() == QLatin1String("object");
            const int begin = text.lastIndexOf(QLatin1Char('<'), int(reader.characterOffset()) - 1);
            open.push_back(object ? int(objects.size()) : -1);
            if (object)
                objects.emplace_back(byteAt[size_t(begin)], 0);
        } else if (token == QXmlStreamReader::EndElement) {
            if (open.back() >= 0)
                objects[size_t(open.back())].second = byteAt[size_t(reader.characterOffset())];
            open.pop_back();
        }
    }
    QDomDocument document;
    if (reader.hasError() || !Ov::setXmlContent(document, bytes))
        return {};
    const QList<QDomElement> read = Ov::descendants(document, QStringLiteral("object"));
    if (read.size() != int(objects.size()))
        return {};
    std::vector<std::pair<int, int>> labelled;
    for (int i = 0; i < read.size(); ++i) {
        if (!read[i].attribute(QStringLiteral("label")).isEmpty())
            labelled.push_back(objects[size_t(i)]);
    }
    return labelled;
}

/// \a curves with the one at \a index renamed by \a suffix, one gain changed, a point added and one removed. The
/// gains are those that three decimals write exactly, and the new label is given as it reads back. Gives the previous
/// label of the renamed curve.
QList<OvCalibrationData> edited(QList<OvCalibrationData> curves, int index, const QString &suffix,
                                QHash<QString, QString> *previousLabels)
{
    OvCalibrationData &curve = curves[index];
    const QString label = Ov::xmlSafeText(curve.label() + suffix);
    const bool unique = std::none_of(curves.cbegin(), curves.cend(),
                                     [&](const OvCalibrationData &other) { return other.label() == label; });
    if (!suffix.isEmpty() && unique) {
        previousLabels->insert(label, curve.label());
        curve.setLabel(label);
    }
    const auto points = curve.level();
    if (!points.isEmpty())
        curve.addLevel(points.firstKey(), points.first() == 2.25 ? -3.5 : 2.25);
    if (points.size() >= 3)
        curve.removeLevel(points.lastKey());
    for (qint64 hertz = 123456789;; ++hertz) {
        const OvFrequency frequency(double(hertz), OvFrequency::Hz);
        if (!points.contains(frequency)) {
            curve.addLevel(frequency, -1.5);
            break;
        }
    }
    return curves;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    const QByteArray bytes = OvFuzz::bytesOf(data, size);
    const QString suffixes[] = {QString(), QStringLiteral(" 2"), QStringLiteral("\n\t&<>\"'\r"),
                                QString::fromUtf16(u" \U0001F4E1"), QString::fromUtf16(u" \u00e9\u03a9")};
    for (const auto type : {OvCalibrationData::Preamplifier, OvCalibrationData::Antenna, OvCalibrationData::Cable,
                            OvCalibrationData::Attenuator, OvCalibrationData::Probe}) {
        const QString path = OvFuzz::writeFile(QStringLiteral("calibration.xml"), bytes);
        QList<OvCalibrationData> curves;
        if (!OvCalibrationData::readAll(path, curves, type))
            continue;
        // A file whose text the rewrite cannot reproduce, such as one in an unknown encoding, is refused whole.
        const bool rewritten = OvCalibrationData::rewriteAll(path, curves, type);
        require(OvFuzz::readFile(path) == bytes, "rewriting the curves that were read changes nothing");
        if (!rewritten || curves.isEmpty())
            continue;

        const int index = int(size % size_t(curves.size()));
        QHash<QString, QString> previousLabels;
        const auto changed = edited(curves, index, suffixes[size % std::size(suffixes)], &previousLabels);
        if (!OvCalibrationData::rewriteAll(path, changed, type, previousLabels)) {
            require(OvFuzz::readFile(path) == bytes, "a refused edit leaves the file as it was");
            continue;
        }
        const QByteArray after = OvFuzz::readFile(path);
        // Prefixes that no namespace declares are the file's own affair.
        require(isStreamReadable(after, false), "an edited file reads without error");
        require(!isStreamReadable(bytes, true) || isStreamReadable(after, true),
                "an edited file reads with namespaces where it did");
        QList<OvCalibrationData> again;
        require(OvCalibrationData::readAll(path, again, type), "an edited file reads again");
        require(sameCurves(again, changed), "the curves read back are the curves written");

        const auto spans = objectSpans(bytes);
        if (spans.size() == size_t(curves.size())) {
            int prefix = 0;
            while (prefix < bytes.size() && prefix < after.size() && bytes[prefix] == after[prefix])
                ++prefix;
            int suffix = 0;
            while (suffix < bytes.size() - prefix && suffix < after.size() - prefix
                   && bytes[bytes.size() - 1 - suffix] == after[after.size() - 1 - suffix])
                ++suffix;
            const auto [begin, end] = spans[size_t(index)];
            require(begin <= prefix && bytes.size() - suffix <= end, "no byte outside the edited object changes");
        }

        require(OvCalibrationData::rewriteAll(path, again, type), "an edited file rewrites");
        require(OvFuzz::readFile(path) == after, "rewriting the same curves changes nothing");
    }
    return 0;
}

// Cuts a GPS logger's byte stream into sentences, whole and in two pieces, and parses each sentence.
// Cuts the same bytes as a stored file, whose lines may end in CR LF, LF or CR: each form of its line
// ends gives the same sentences, and CR LF gives those of a stream. Then reads the bytes as the recipe
// of a log with whole, cut, repeated and empty lines, which a logger must read to the same records
// whatever its line ends. No sentence gives a valid position beyond the pole or the date line.

#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/device/gps/ovnmea_p.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QFile>

#include <cmath>

namespace {

using OvFuzz::require;

/// Whether \a record gives no position, or one on the globe.
bool isNowhereOrOnTheGlobe(const OvGeoData &record)
{
    return !record.hasPosition()
           || (std::abs(OvGeoData::convertNmeaLatLonToDecimal(record.latitude)) <= OvGeoData::LargestLatitude
               && std::abs(OvGeoData::convertNmeaLatLonToDecimal(record.longitude)) <= OvGeoData::LargestLongitude);
}

/// The sentences that \a pieces give, one after the other, without the noise between them.
QByteArrayList cut(const QByteArrayList &pieces)
{
    OvNmea::SentenceCutter cutter;
    QByteArrayList sentences;
    for (const QByteArray &piece : pieces) {
        for (const QByteArray &sentence : cutter.feed(piece).sentences) {
            require(sentence.startsWith(OvNmea::SentenceStart), "every piece begins at a start");
            if (sentence.endsWith(OvNmea::LineEnd))
                sentences += sentence;
            else
                require(!sentence.contains(OvNmea::LineEnd), "noise holds no line end");
        }
    }
    return sentences;
}

void parseEach(const QByteArrayList &sentences)
{
    for (const QByteArray &sentence : sentences) {
        require(sentence.lastIndexOf(OvNmea::SentenceStart) == 0, "a sentence holds one start");
        require(sentence.indexOf(OvNmea::LineEnd) == sentence.size() - 2, "a sentence holds one line end");

        using Parser = int (*)(const QByteArray &, OvGeoData &);
        for (Parser parse : {&OvNmea::parseRmc, &OvNmea::parseGga, &OvNmea::parseSensorData}) {
            OvGeoData record;
            const int result = parse(sentence, record);
            require(result <= 0 || result == sentence.size(), "a parsed sentence is taken whole");
            require(isNowhereOrOnTheGlobe(record), "no position beyond the globe is valid");
        }
        OvNmea::Versions versions;
        OvNmea::parseVersions(sentence, versions);
        OvNmea::FileStatus status;
        OvNmea::parseFileStatus(sentence, status);
        OvNmea::FileList list;
        OvNmea::parseFileList(sentence, list);
        std::optional<OvNmea::Setting> setting;
        OvNmea::parseSetting(sentence, setting);
    }
}

bool isLineEnd(char byte)
{
    return byte == '\r' || byte == '\n';
}

/// Whether every CR of \a bytes begins a CR LF and every LF ends one.
bool hasOnlyCrLf(const QByteArray &bytes)
{
    return bytes.count('\r') == bytes.count(OvNmea::LineEnd) && bytes.count('\n') == bytes.count(OvNmea::LineEnd);
}

void checkStoredFile(const QByteArray &bytes)
{
    const OvNmea::SentenceCutter::Result stored = OvNmea::cutStoredSentences(bytes);
    for (const QByteArray &piece : stored.sentences) {
        require(piece.startsWith(OvNmea::SentenceStart), "every stored piece begins at a start");
        const QByteArray line = piece.endsWith(OvNmea::LineEnd) ? piece.chopped(2) : piece;
        require(std::none_of(line.cbegin(), line.cend(), isLineEnd), "a stored piece holds no line inside");
    }
    require(stored.unframed.isEmpty() || !bytes.contains(OvNmea::SentenceStart), "unframed only without a start");

    // Every line end is a line end, however it is written.
    const QByteArray crLf = OvNmea::LineEnd;
    for (const QByteArray &form : {QByteArray(bytes).replace(crLf, "\n"), QByteArray(bytes).replace('\r', '\n'),
                                   QByteArray(bytes).replace('\n', crLf), QByteArray(bytes).replace('\n', '\r')}) {
        const OvNmea::SentenceCutter::Result other = OvNmea::cutStoredSentences(form);
        require(other.sentences == stored.sentences, "the line ends of a file do not change its sentences");
        require(other.unframed.isEmpty() == stored.unframed.isEmpty(), "nor whether it is noise");
    }

    // With CR LF alone a file is cut as a stream is, apart from the last line, which a stream keeps.
    if (!hasOnlyCrLf(bytes))
        return;
    const QByteArrayList streamed = OvNmea::SentenceCutter().feed(bytes).sentences;
    const int lastLineEnd = bytes.lastIndexOf(crLf);
    const bool tail = bytes.indexOf(OvNmea::SentenceStart, lastLineEnd < 0 ? 0 : lastLineEnd) >= 0;
    require(stored.sentences.size() == streamed.size() + (tail ? 1 : 0)
                && stored.sentences.mid(0, streamed.size()) == streamed,
            "a file with CR LF gives the pieces of a stream");
}

/// A log that \a recipe describes, one line for each byte, and the number of records in it.
struct Log
{
    explicit Log(const QByteArray &recipe)
    {
        static const QByteArrayList whole = {
            OvNmea::frame({"GPRMC", "101500.00", "A", "4807.038", "N", "01131.000", "E", "022.4", "084.4", "230394",
                           "003.1", "W", "A"}),
            OvNmea::frame({"GPGGA", "101501.00", "4807.038", "S", "01131.000", "W", "1", "08", "0.9", "545.4", "M",
                           "46.9", "M", "", ""}),
            OvNmea::frame({"GPRMC", "101502.00", "V", "", "", "", "", "", "", "230394", "", "", "N"}),
            OvNmea::frame({"PQVX", "DATA", "T", "101502", "8192", "0", "-8192", "A"}),
            OvNmea::frame(
                {"GPRMC", "101503.00", "A", "9100.0000", "N", "18030.0000", "W", "0.0", "0.0", "230394", "", "", "A"}),
            OvNmea::frame({"GPGGA", "101504.00", "8959.9999", "N", "18000.0100", "E", "1", "08", "0.9", "545.4", "M",
                           "46.9", "M", "", ""}),
        };
        enum Shape { Whole, Repeat = 4, Empty, Cut, Noise };

        for (const char byte : recipe) {
            const auto value = uchar(byte);
            const QByteArray &sentence = whole.at((value >> 3) % whole.size());
            switch (value & 7) {
            case Repeat:
                add(lines.isEmpty() ? QByteArray() : lines.constLast(), !lines.isEmpty() && lastGivesRecord);
                break;
            case Empty:
                add(QByteArray(), false);
                break;
            case Cut:
                // Before its last field, so that too few are left.
                add(sentence.left(1 + (value >> 3) % sentence.lastIndexOf(',')), false);
                break;
            case Noise:
                add(QByteArray::number(value, 16) + " junk", false);
                break;
            default:
                add(sentence.chopped(2), sentence.startsWith("$GPRMC") || sentence.startsWith("$GPGGA"));
            }
        }
    }

    void add(const QByteArray &line, bool givesRecord)
    {
        lines += line;
        records += givesRecord ? 1 : 0;
        lastGivesRecord = givesRecord;
    }

    /// The log with \a lineEnds, one after the other for its lines.
    QByteArray written(const QByteArrayList &lineEnds, bool endsLastLine) const
    {
        QByteArray bytes;
        for (int i = 0; i < lines.size(); ++i)
            bytes += lines.at(i) + (i + 1 < lines.size() || endsLastLine ? lineEnds.at(i % lineEnds.size()) : "");
        return bytes;
    }

    QByteArrayList lines; ///< without line ends
    int records = 0;
    bool lastGivesRecord = false; ///< the last line is a whole sentence with a position
};

/// What a logger reads from a file of \a bytes, a line for each record.
QStringList recordsOf(const QByteArray &bytes)
{
    OvGpsLoggerDevice logger(nullptr, new QFile(OvFuzz::writeFile(QStringLiteral("log.nmea"), bytes)));
    QStringList records;
    QObject::connect(&logger, &OvGpsLoggerDevice::gpsRecordRead, [&](const OvGeoData &record) {
        require(isNowhereOrOnTheGlobe(record), "no position of a log lies beyond the globe");
        records += QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(record.time.toString(Qt::ISODateWithMs))
                       .arg(double(record.latitude))
                       .arg(double(record.longitude))
                       .arg(double(record.elevation))
                       .arg(double(record.tiltX))
                       .arg(record.flags);
    });
    require(logger.init(), "the log opens");
    logger.setStreaming(true);
    return records;
}

void checkLog(const QByteArray &recipe)
{
    const Log log(recipe.left(64));
    if (log.lines.isEmpty())
        return;
    // A whole last sentence is read without its line end, since its checksum shows it whole.
    const bool endsLastLine = !(uchar(recipe.at(0)) & 0x80) || !log.lastGivesRecord;
    const QStringList records = recordsOf(log.written({"\r\n"}, endsLastLine));
    require(records.size() == log.records, "every whole sentence of a log gives a record, and nothing else does");
    for (const QByteArrayList &lineEnds : {QByteArrayList{"\n"}, QByteArrayList{"\r"}, QByteArrayList{"\n", "\r\n"}})
        require(recordsOf(log.written(lineEnds, endsLastLine)) == records, "line ends do not change the records");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    const QByteArray bytes = OvFuzz::bytesOf(data, size);
    const QByteArrayList sentences = cut({bytes});
    const int middle = bytes.size() / 2;
    require(cut({bytes.left(middle), bytes.mid(middle)}) == sentences, "a stream cut in two gives the same sentences");
    parseEach(sentences);

    checkStoredFile(bytes);
    QByteArrayList stored;
    for (const QByteArray &piece : OvNmea::cutStoredSentences(bytes).sentences) {
        if (piece.endsWith(OvNmea::LineEnd))
            stored += piece;
    }
    parseEach(stored);
    checkLog(bytes);
    return 0;
}

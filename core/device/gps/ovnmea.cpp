#include "core/device/gps/ovnmea_p.h"

#include "core/values/ovrealtext_p.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace OvNmea {
namespace {

constexpr int LineEndLength = 2;
/// The bytes that a sentence may have before its line end.
constexpr int LongestSentence = 80;
/// An unfinished line of this size is noise, not the start of a sentence.
constexpr int LongestPendingLine = 4096;

constexpr float TiltCountsPerG = 8192.0f;
constexpr int SecondsPerDay = 24 * 60 * 60;
/// A sensor's clock may be this many seconds off the record's without being flagged.
constexpr int ToleratedTimeOffset = 3;

constexpr const char *Keywords[] = {"DATARATE", "FILTERFREQ", "FILTERDIV", "ACCRANGE"};

/// The second that UTC adds to the end of a day now and then.
constexpr char LeapSecond[] = "235960";
/// The fix quality of a position that is not valid.
constexpr char NoFix[] = "0";

/// Played fixes give their milliseconds as a fraction without trailing zeros.
const QLatin1String FixTimeFormat("hhmmss.z");

/// A sensor with three axes.
struct Sensor
{
    const char *letter;
    OvGeoData::DataSource source;
    float OvGeoData::*axes[3];
    float countsPerUnit;
};

constexpr Sensor Sensors[] = {
    {"T", OvGeoData::SourceTilt, {&OvGeoData::tiltX, &OvGeoData::tiltY, &OvGeoData::tiltZ}, TiltCountsPerG},
    {"C", OvGeoData::SourceCompass, {&OvGeoData::compassX, &OvGeoData::compassY, &OvGeoData::compassZ}, 1.0f},
    {"G", OvGeoData::SourceGyro, {&OvGeoData::gyroX, &OvGeoData::gyroY, &OvGeoData::gyroZ}, 1.0f},
};
constexpr char BarometerLetter[] = "B";

/// A number that is not finite counts as unreadable, and an unreadable one as 0.
float readNumber(const QByteArray &field, bool *ok = nullptr)
{
    bool read = false;
    float value = field.toFloat(&read);
    read = read && std::isfinite(value);
    if (ok)
        *ok = read;
    return read ? value : 0.0f;
}

int checksumOf(const QByteArray &bytes)
{
    signed char sum = 0;
    for (const char byte : bytes)
        sum ^= byte;
    return sum;
}

QByteArray withoutChecksum(const QByteArray &field)
{
    const int star = field.indexOf('*');
    return star < 0 ? field : field.left(star);
}

/// The fields that follow a sentence's prefix.
struct Fields
{
    Fields(const QByteArray &sentence, const QByteArray &prefix, int least, int most)
    {
        const int end = sentence.indexOf(LineEnd);
        if (!sentence.startsWith(prefix)) {
            result = OvGpsLoggerDevice::WrongPrefix;
        } else if (end < 0) {
            result = OvGpsLoggerDevice::NoLineEnd;
        } else if (end > LongestSentence) {
            result = OvGpsLoggerDevice::SentenceTooLong;
        } else {
            values = sentence.mid(prefix.size(), end - prefix.size()).split(',');
            checksumOk = hasValidChecksum(sentence.mid(1, end - 1));
            result = end + LineEndLength;
            if (values.size() < least)
                result = OvGpsLoggerDevice::TooFewFields;
            else if (values.size() > most)
                result = OvGpsLoggerDevice::TooManyFields;
        }
    }

    bool failed() const { return result < 0; }
    const QByteArray &operator[](int index) const { return values.at(index); }
    void dropChecksum() { values.last() = withoutChecksum(values.last()); }

    int result = 0;
    QByteArrayList values;
    bool checksumOk = false;
};

/// Writes the fields of one sentence into a record and keeps the flags of its source.
class RecordWriter
{
public:
    RecordWriter(OvGeoData &record, OvGeoData::DataSource source)
        : m_record(record)
        , m_source(source)
    {
        setFlag(OvGeoData::FlagReceived, true);
    }

    void setFlag(OvGeoData::FlagGroupPos group, bool on) { m_record.setFlag(group, m_source, on, !on); }

    /// One bad field makes the whole sentence invalid, whatever follows it.
    void judge(bool valid)
    {
        m_valid = m_valid && valid;
        setFlag(OvGeoData::FlagValid, m_valid);
    }

    float number(const QByteArray &field)
    {
        bool ok = false;
        const float value = readNumber(field, &ok);
        judge(ok);
        return value;
    }

    /// Reads latitude, N/S, longitude and E/W from the field \a first onwards.
    void readPosition(const Fields &fields, int first)
    {
        readCoordinate(m_record.latitude, fields[first], fields[first + 1] == "S", OvGeoData::LargestLatitude);
        readCoordinate(m_record.longitude, fields[first + 2], fields[first + 3] == "W", OvGeoData::LargestLongitude);
    }

    void readMode(const QByteArray &field, bool checksumOk)
    {
        if (field.startsWith('N'))
            judge(false);
        setFlag(OvGeoData::FlagChecksumOk, checksumOk);
    }

private:
    // The hemisphere of a coordinate that was not sent says nothing about the one kept. One beyond the pole
    // or the date line is no place, and is taken as a number that cannot be read.
    void readCoordinate(float &coordinate, const QByteArray &field, bool negative, double largestDegrees)
    {
        if (field.isEmpty())
            return;
        bool ok = false;
        const float value = readNumber(field, &ok);
        ok = ok && std::abs(OvGeoData::convertNmeaLatLonToDecimal(value)) <= largestDegrees;
        judge(ok);
        coordinate = ok ? value : 0.0f;
        if (negative)
            coordinate = -std::abs(coordinate);
    }

    OvGeoData &m_record;
    OvGeoData::DataSource m_source;
    bool m_valid = true;
};

QTime readTime(const QByteArray &field, const QString &format)
{
    return QTime::fromString(QString::fromLatin1(field), format);
}

bool isDigits(const QByteArray &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Reads the time of a fix, "hhmmss" with or without a fraction of any length; null when it is no such time.
/// A leap second, which UTC inserts at the end of a day, becomes the last millisecond of that day.
QTime readFixTime(const QByteArray &field)
{
    constexpr int clockDigits = 6;
    constexpr int millisecondDigits = 3;
    const int point = field.indexOf('.');
    const QByteArray whole = point < 0 ? field : field.left(point);
    const QByteArray fraction = point < 0 ? QByteArray() : field.mid(point + 1);
    // Qt's "hh" would also take a sign or a single digit, and so read "+23519" as 02:35:19.
    if (whole.size() != clockDigits || !isDigits(whole) || (point >= 0 && fraction.isEmpty()) || !isDigits(fraction))
        return QTime();
    if (whole == LeapSecond)
        return QTime(23, 59, 59, 999);

    const QTime time = readTime(whole, QStringLiteral("hhmmss"));
    return time.isValid() ? time.addMSecs(fraction.leftJustified(millisecondDigits, '0', true).toInt()) : time;
}

/// Reads a date whose \a format ends in "yy", which means 2000 to 2099.
QDate readDate(const QByteArray &field, const QString &format)
{
    const QByteArray withCentury = field.left(field.size() - 2) + "20" + field.right(2);
    return QDate::fromString(QString::fromLatin1(withCentury), format + QLatin1String("yy"));
}

const Sensor *findSensor(const QByteArray &letter)
{
    for (const Sensor &sensor : Sensors) {
        if (letter == sensor.letter)
            return &sensor;
    }
    return nullptr;
}

bool clocksDiffer(const QTime &a, const QTime &b)
{
    const int offset = std::abs(a.secsTo(b));
    return offset > ToleratedTimeOffset && offset < SecondsPerDay - ToleratedTimeOffset;
}

/// \a coordinate, degrees x 100 + minutes, without its sign. Minutes that the float rounded up to 60, as the 8960
/// that holds 89°59.9999', are carried into the degrees: a minutes field ends below 60.
float sentCoordinate(float coordinate)
{
    constexpr double degreeFactor = 100.0;
    constexpr double minutesPerDegree = 60.0;
    const double magnitude = std::abs(double(coordinate));
    const double degrees = std::trunc(magnitude / degreeFactor);
    const double minutes = magnitude - degrees * degreeFactor;
    return minutes >= minutesPerDegree ? float((degrees + 1.0) * degreeFactor + (minutes - minutesPerDegree))
                                       : float(magnitude);
}

bool isLineEnd(char byte)
{
    return byte == '\r' || byte == '\n';
}

bool isBlank(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char byte) { return isLineEnd(byte) || byte == ' '; });
}

/// Adds the pieces of one stored \a line, without its line end, to \a pieces.
void cutStoredLine(const QByteArray &line, bool ended, QByteArrayList &pieces)
{
    const int first = line.indexOf(SentenceStart);
    if (first < 0)
        return;
    const int last = line.lastIndexOf(SentenceStart);
    if (last > first)
        pieces += line.mid(first, last - first);
    const QByteArray sentence = line.mid(last);
    // A file may end in the middle of a sentence, or just after one.
    if (ended || hasValidChecksum(sentence.mid(1)))
        pieces += sentence + LineEnd;
    else
        pieces += sentence;
}

} // namespace

SentenceCutter::Result SentenceCutter::feed(const QByteArray &bytes)
{
    m_pending += bytes;

    Result result;
    int start = m_pending.indexOf(SentenceStart);
    const int lastLineEnd = m_pending.lastIndexOf(LineEnd);
    if (start < 0 && lastLineEnd >= 0)
        result.unframed = m_pending;

    while (start >= 0) {
        // No "$" occurs inside a sentence, so the last before a line end begins the sentence, and
        // what lies before it on that line is noise, which comes out as one piece without a line end.
        const int lineEnd = m_pending.indexOf(LineEnd, start);
        const int lastStart = m_pending.lastIndexOf(SentenceStart, lineEnd < 0 ? -1 : lineEnd);
        if (lastStart > start) {
            result.sentences += m_pending.mid(start, lastStart - start);
            start = lastStart;
        }
        if (lineEnd < 0)
            break;
        const int end = lineEnd + LineEndLength;
        result.sentences += m_pending.mid(start, end - start);
        start = m_pending.indexOf(SentenceStart, end);
    }

    if (start >= 0)
        m_pending.remove(0, start);
    else if (lastLineEnd >= 0)
        m_pending.remove(0, lastLineEnd + LineEndLength);
    if (m_pending.size() > LongestPendingLine)
        m_pending.clear();
    return result;
}

SentenceCutter::Result cutStoredSentences(const QByteArray &content)
{
    SentenceCutter::Result result;
    if (!content.contains(SentenceStart)) {
        if (!isBlank(content))
            result.unframed = content;
        return result;
    }

    const char *const bytes = content.constData();
    const int size = content.size();
    for (int start = 0; start < size;) {
        int end = start;
        while (end < size && !isLineEnd(bytes[end]))
            ++end;
        if (end > start)
            cutStoredLine(content.mid(start, end - start), end < size, result.sentences);
        start = end + 1;
    }
    return result;
}

bool hasValidChecksum(const QByteArray &body)
{
    constexpr int digitCount = 2;
    const int star = body.indexOf('*');
    if (star < 0 || body.size() - star <= digitCount)
        return false;
    bool ok = false;
    const uint stated = body.mid(star + 1, digitCount).toUInt(&ok, 16);
    return ok && int(stated) == checksumOf(body.left(star));
}

int parseRmc(const QByteArray &sentence, OvGeoData &record)
{
    enum { Time, Status, Position, Speed = 6, Course, Date, Mode = 11, Count };
    const Fields fields(sentence, "$GPRMC,", Count, Count);
    if (fields.failed())
        return fields.result;

    // A fix at an invented time would move the record to another place in the track.
    const QTime time = readFixTime(fields[Time]);
    if (!fields[Time].isEmpty() && !time.isValid())
        return OvGpsLoggerDevice::UnreadableField;

    RecordWriter writer(record, OvGeoData::SourceGps);
    record.time.setTimeSpec(Qt::UTC);
    if (time.isValid())
        record.time.setTime(time);
    if (fields[Status] == "A" || fields[Status] == "V")
        writer.judge(fields[Status] == "A");
    writer.readPosition(fields, Position);
    if (!fields[Speed].isEmpty())
        record.speed = readNumber(fields[Speed]);
    if (!fields[Course].isEmpty())
        record.course = readNumber(fields[Course]);
    if (!fields[Date].isEmpty())
        record.time.setDate(readDate(fields[Date], QStringLiteral("ddMMyy")));
    if (!fields[Mode].isEmpty())
        writer.readMode(fields[Mode], fields.checksumOk);
    return fields.result;
}

int parseGga(const QByteArray &sentence, OvGeoData &record)
{
    enum { Time, Position, Quality = 5, Satellites, Altitude = 8, SeparationUnit = 11, Count = 14 };
    const Fields fields(sentence, "$GPGGA,", Count, Count);
    if (fields.failed())
        return fields.result;

    RecordWriter writer(record, OvGeoData::SourceGps);
    const QTime time = readFixTime(fields[Time]);
    if (time.isValid() && record.time.time() <= time)
        record.time.setTime(time);
    writer.readPosition(fields, Position);
    // Before its first fix a receiver sends no position, and after losing one the last it had.
    if (fields[Quality] == NoFix)
        writer.judge(false);
    if (!fields[Satellites].isEmpty())
        record.satellites = quint8(fields[Satellites].toInt());
    if (!fields[Altitude].isEmpty())
        record.elevation = writer.number(fields[Altitude]);
    if (!fields[SeparationUnit].isEmpty())
        writer.readMode(fields[SeparationUnit], fields.checksumOk);
    return fields.result;
}

int parseSensorData(const QByteArray &sentence, OvGeoData &record)
{
    enum { Letter, Time, FirstValue, Status = 5, Count };
    const Fields fields(sentence, "$PQVX,DATA,", Count, Count);
    if (fields.failed())
        return fields.result;

    const Sensor *sensor = findSensor(fields[Letter]);
    const bool isBarometer = fields[Letter] == BarometerLetter;
    const auto otherSource = isBarometer ? OvGeoData::SourceBarometer : OvGeoData::SourceGyro;
    RecordWriter writer(record, sensor ? sensor->source : otherSource);

    // The fraction is not kept. A time that cannot be read leaves the record's own, rather than one it does not say.
    const QTime time = readFixTime(fields[Time].split('.').constFirst());
    if (time.isValid()) {
        if (clocksDiffer(time, record.time.time()))
            writer.setFlag(OvGeoData::FlagTimeOffset, true);
        record.time.setTimeSpec(Qt::UTC);
        record.time.setTime(time);
    }

    if (sensor) {
        int field = FirstValue;
        for (const auto axis : sensor->axes)
            record.*axis = writer.number(fields[field++]) / sensor->countsPerUnit;
    } else if (isBarometer) {
        record.barometer = writer.number(fields[FirstValue]);
    }

    if (fields[Status].startsWith('X'))
        writer.setFlag(OvGeoData::FlagStatusX, true);
    writer.readMode(fields[Status], fields.checksumOk);
    return fields.result;
}

int parseVersions(const QByteArray &sentence, Versions &versions)
{
    enum { Hardware, Firmware, Protocol, Count };
    const Fields fields(sentence, "$PQVX,ID,", Count, Count);
    if (!fields.failed() && fields.checksumOk)
        versions = {fields[Hardware].toInt(), fields[Firmware].toInt(), withoutChecksum(fields[Protocol]).toInt()};
    return fields.result;
}

int parseFileStatus(const QByteArray &sentence, FileStatus &status)
{
    enum { Id, Size, Date, Time, MostFields };
    Fields fields(sentence, "$PQVX,FILE,STAT,", 1, MostFields);
    if (fields.failed())
        return fields.result;

    // The shorter forms leave out the time, and then the size.
    fields.dropChecksum();
    const bool hasTime = fields.values.size() > Time;
    const bool hasSize = fields.values.size() > Date;
    status.id = fields[Id].toUInt();
    status.size = hasSize ? fields[Size].toInt() : -1;
    status.date = QDateTime(readDate(hasTime ? fields[Date] : fields.values.constLast(), QStringLiteral("dd.MM.yy")),
                            hasTime ? readTime(fields[Time], QStringLiteral("hh:mm")) : QTime());
    return fields.result;
}

int parseFileList(const QByteArray &sentence, FileList &list)
{
    enum { NextId, FirstId, MostIds = 8, MostFields = 10 };
    Fields fields(sentence, "$PQVX,FILELIST,", 1, MostFields);
    if (fields.failed())
        return fields.result;

    fields.dropChecksum();
    list.nextId = fields[NextId].toInt();
    const QByteArrayList ids = fields.values.mid(FirstId, MostIds);
    for (const QByteArray &id : ids) {
        if (!id.isEmpty())
            list.ids += id.toInt();
    }
    return fields.result;
}

int parseSetting(const QByteArray &sentence, std::optional<Setting> &setting)
{
    enum { Name, Value, Count };
    const Fields fields(sentence, "$PQVX,VAR,", Count, Count);
    if (fields.failed())
        return fields.result;

    bool ok = false;
    const int value = withoutChecksum(fields[Value]).toInt(&ok);
    const auto known = std::find(std::begin(Keywords), std::end(Keywords), fields[Name]);
    if (ok && known != std::end(Keywords))
        setting = Setting{OvGpsLoggerSetting(known - Keywords), value};
    return fields.result;
}

const char *keyword(OvGpsLoggerSetting key)
{
    return key >= 0 && key < int(std::size(Keywords)) ? Keywords[key] : nullptr;
}

QByteArray frame(const QStringList &fields)
{
    const QByteArray body = fields.join(QLatin1Char(',')).toLatin1();
    return SentenceStart + body + '*' + QByteArray(1, char(checksumOf(body))).toHex() + LineEnd;
}

QList<QStringList> sentencesFor(const OvGeoData &record)
{
    // With all the digits that give the value back: six would move a ddmm.mmmm position by up to 90 m.
    const auto number = [](float value) { return Ov::exactRealText(value); };
    const QLocale c = QLocale::c();
    const QString fixTime = c.toString(record.time.time(), FixTimeFormat);
    const QString sensorTime = c.toString(record.time.time(), QStringLiteral("hhmmss.zzz"));
    const QString date = c.toString(record.time.date(), QStringLiteral("ddMMyy"));
    const QStringList position = {number(sentCoordinate(record.latitude)), record.latitude < 0.0f ? "S" : "N",
                                  number(sentCoordinate(record.longitude)), record.longitude < 0.0f ? "W" : "E"};
    const QString valid = QStringLiteral("A");
    const QString none;

    QList<QStringList> sentences;
    sentences += QStringList{"GPRMC", fixTime, valid} + position
                 + QStringList{number(record.speed), number(record.course), date, none, none, none};
    for (const Sensor &sensor : Sensors) {
        QStringList fields = {"PQVX", "DATA", sensor.letter, sensorTime};
        for (const auto axis : sensor.axes)
            fields += number(record.*axis * sensor.countsPerUnit);
        sentences += fields << valid;
    }
    sentences += QStringList{"PQVX", "DATA", BarometerLetter, sensorTime, number(record.barometer), none, none, valid};
    sentences +=
        QStringList{"GPGGA", fixTime} + position
        + QStringList{none, QString::number(record.satellites), none, number(record.elevation), none, none, none, none,
                      none};
    return sentences;
}

} // namespace OvNmea

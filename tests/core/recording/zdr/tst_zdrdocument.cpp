/*
 * Checks that recordings written by OvZdrDocument come back unchanged, and that damaged, cut,
 * oversized or oddly encoded ones are read as far as they are whole or refused with a telling
 * error. Most tests build a recording as text, alter it with the helpers at the top and read it
 * through several readers, which must agree on sweeps, settings and lastError(). Content that
 * could exhaust stack, memory or time is read in a child process, for which main() doubles as a
 * small reading program. Calibration databases are shared between documents, so cleanup() empties
 * them after each test.
 */
#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/recording/replay/ovreplaydevice.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/sweep/profiles/ovprofile.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrecording.h"

#include <QBuffer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextCodec>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <tuple>

using OvTest::recordedSweep;
using Document = std::unique_ptr<OvZdrDocument>;

namespace {

// The ways to open a document. Tree passes a seekable device to fromXml(), which streams it after
// all when it is larger than ten megabytes; Stream constructs the document on the device directly;
// Sequential passes fromXml() a device that says it cannot seek.
enum class Reader { Tree, Stream, Sequential };

/// Sweeps of a recording that a stream reads in its turn.
constexpr int Sweeps = 300;

/// A buffer that can pose as a pipe, and that counts how often it is rewound.
class Input : public QBuffer
{
public:
    explicit Input(const QByteArray &content, Reader reader = Reader::Stream)
        : m_reader(reader)
    {
        setData(content);
    }

    // Gives null where fromXml() refuses the content. With Reader::Stream there is always a
    // document, so tests recognise a refusal there by its having no sweeps. A document that
    // streams goes on reading from this object, which must therefore outlive it.
    Document read()
    {
        return Document(m_reader == Reader::Stream ? new OvZdrDocument(this) : OvZdrDocument::fromXml(this));
    }

    bool isSequential() const override { return m_reader == Reader::Sequential; }
    bool seek(qint64 position) override
    {
        // Counts only jumps to the very beginning, by adding the comparison as 0 or 1. Seeks to
        // other places leave the counter alone.
        rewinds += position == 0;
        return QBuffer::seek(position);
    }

    int rewinds = 0;
    /// The most that a pipe gives in one read.
    int pieceSize = 1 << 30;

protected:
    // A pipe is played without the buffer's own position: m_consumed only moves forward, so the
    // content can be read once. Each call gives at most pieceSize bytes; with a size of 3, a
    // request for 8 bytes gets 3. Past the end the piece is empty and the result is 0.
    qint64 readData(char *target, qint64 size) override
    {
        if (!isSequential())
            return QBuffer::readData(target, size);
        const QByteArray piece = data().mid(m_consumed, int(std::min<qint64>(size, pieceSize)));
        std::copy(piece.cbegin(), piece.cend(), target);
        m_consumed += piece.size();
        return piece.size();
    }

private:
    Reader m_reader;
    int m_consumed = 0;
};

// A curve of one level at 1 GHz. Curves of the same label but different gain serve to tell whether
// the right one was looked up.
OvCalibrationData curve(const QString &label, double gain)
{
    OvCalibrationData data;
    data.setLabel(label);
    data.addLevel(OvFrequency(1, OvFrequency::GHz), gain);
    return data;
}

QByteArray beyondTreeLimit(const QByteArray &content)
{
    // XML allows white space after the root, so the spaces change the size of the file and not its
    // meaning. Ten megabytes of them take any content that is not empty over the limit.
    return content + QByteArray(10 * 1024 * 1024, ' ');
}

/// A recording of \a count sweeps of \a points points at levels -50, -51, ..., made by repeating the text of one.
QByteArray manySweeps(int count, int points)
{
    // The second sweep is the one to repeat, because it takes its frequencies from the first and
    // carries no list of its own. The copies keep its times and differ in their levels alone.
    const QByteArray text = OvTest::zdrRecording({recordedSweep(0, points), recordedSweep(1, points)});
    const int second = text.indexOf("<Sweep>", text.indexOf("<Sweep>") + 1);
    const int end = text.indexOf("</Sweep>", second) + int(std::strlen("</Sweep>"));
    const QByteArray sweep = text.mid(second, end - second);
    QByteArray recording = text.left(second);
    // Starts at 1, as the text up to the second sweep already holds sweep 0. Each "-51" in the
    // copy is replaced, so sweep 299 gets the level -349; nothing else in the text of a sweep may
    // contain these characters.
    for (int i = 1; i < count; ++i)
        recording += QByteArray(sweep).replace("-51", QByteArray::number(-50 - i));
    return recording + text.mid(end);
}

/// Where the text of the levels of sweep \a index of \a recording begins.
int levelsOfSweep(const QByteArray &recording, int index)
{
    // Starting at -1 makes the first search begin at position 0. Sweeps are counted by their start
    // tags, so one nested inside another counts as well, and an index behind it is one higher than
    // that of the sweep in the document.
    int at = -1;
    for (int i = 0; i <= index; ++i)
        at = recording.indexOf("<Sweep>", at + 1);
    return recording.indexOf('>', recording.indexOf("<Values", at)) + 1;
}

int lineAt(const QByteArray &text, int position)
{
    // Counted from 1, as the error messages count. Only the text before the position matters, so
    // something inserted at that position does not change the result.
    return text.left(position).count('\n') + 1;
}

/// Each sweep of \a document, as "frequency=level" for each of its points.
QStringList pointTexts(OvZdrDocument &document)
{
    QStringList sweeps;
    // A sweep without points gives an empty string, so the list is as long as the document has
    // sweeps.
    for (int i = 0; i < document.sweepCount(); ++i) {
        QStringList points;
        for (const OvMeasurementValue &point : document.sweepAt(i))
            points.append(QString("%1=%2").arg(point.frequency.toString()).arg(point.value));
        sweeps.append(points.join(' '));
    }
    return sweeps;
}

/// What \a document read: each sweep as pointTexts() gives it, with its user text and start time where it has them,
/// then the settings that it holds, a line each.
QStringList readingTexts(OvZdrDocument &document)
{
    QStringList texts = pointTexts(document);
    for (int i = 0; i < document.sweepCount(); ++i) {
        const OvSweep sweep = document.sweepAt(i);
        if (!sweep.userData().isEmpty())
            texts[i] += QString(" '%1'").arg(sweep.userData());
        if (sweep.startTime().isValid())
            texts[i] += " from " + sweep.startTime().toString(Qt::ISODateWithMs);
    }
    // A generic lambda, since the settings map to texts and the variables to numbers. The maps are
    // walked in the order of their keys, which makes the lines come in a fixed order.
    const auto add = [&texts](const char *what, const auto &map) {
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            texts.append(QString("%1 %2=%3").arg(what, it.key()).arg(it.value()));
    };
    // These two keys are there even when a recording gives no times, as toleratesABareSweep()
    // shows, and would only clutter each expected list.
    QMap<QString, QString> metadata = document.recordingMetadata();
    metadata.remove("RecordingStarted");
    metadata.remove("RecordingStopped");
    add("metadata", metadata);
    add("setting", document.settings());
    add("variable", document.variables());
    for (int i = 0; i < document.deviceInformation().size(); ++i)
        texts.append(QString("information %1=%2").arg(i).arg(document.deviceInformation().at(i)));
    // The label comes back only if the calibration databases know the curve, so a test that
    // expects this line has to set them first.
    if (const QString label = document.calibration("antenna").label(); !label.isEmpty())
        texts.append("antenna " + label);
    if (!document.profile().isEmpty())
        texts.append("profile " + document.profile());
    return texts;
}

/// The argument with which the test program reads a file in a child process of its own.
const char ChildReading[] = "--read-in-child";

/// Reads the recording at \a path, as a file, through a pipe or from bytes (\a way), and writes to the standard
/// output the number of sweeps (or "null"), lastError() and the last level of each sweep, a line each.
int readInChild(const QString &path, const QString &way)
{
    // Stands outside the branches because a large file is streamed: the document still reads from
    // it when the sweeps are fetched below.
    QFile file(path);
    Document document;
    if (way == "file") {
        document.reset(OvZdrDocument::fromXml(&file));
    } else if (way == "pipe") {
        // This file object ends with its block, before the sweeps are fetched, so fromXml() must
        // have taken in the whole pipe by the time it returns. The same holds for the byte array
        // in the last branch.
        QFile input;
        input.open(stdin, QIODevice::ReadOnly);
        document.reset(OvZdrDocument::fromXml(&input));
    } else {
        QByteArray content = OvTest::readFile(path);
        document.reset(OvZdrDocument::fromXml(&content));
    }
    QStringList levels;
    // Without a document the loop does not run and the third line stays empty. A sweep without
    // points must not occur in these files, since constLast() needs one.
    for (int i = 0; document && i < document->sweepCount(); ++i)
        levels.append(QString::number(document->sweepAt(i).constLast().value));
    // Three lines are written whatever the outcome, so that the parent can tell an empty error
    // text from a child that died.
    std::printf("%s\n%s\n%s\n", document ? qPrintable(QString::number(document->sweepCount())) : "null",
                qUtf8Printable(OvZdrDocument::lastError()), qPrintable(levels.join(' ')));
    return 0;
}

/// What readInChild() writes, a line each, for the recording \a content at \a path, read \a way in a child process
/// that ends within \a timeoutMs; empty where it does not.
QStringList readInChildProcess(const QString &path, const QByteArray &content, const QString &way, int timeoutMs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this very test program again; main() recognises the argument and calls readInChild()
    // instead of running the tests.
    child.start(QCoreApplication::applicationFilePath(), {ChildReading, path, way});
    if (way == "pipe") {
        child.write(content);
        // Closing the channel is what gives the child the end of its input. Without it a reader
        // that waits for more would run into the timeout.
        child.closeWriteChannel();
    }
    // Runs on each way out of the function, so that a child that is still working is ended before
    // its QProcess is destroyed.
    const auto killChild = qScopeGuard([&child] { child.kill(), child.waitForFinished(); });
    // A timeout, a crash such as a stack overflow, and an exit code other than 0 all lead to the
    // empty list. The caller then fails on the number of lines while the test program itself goes
    // on.
    if (!child.waitForFinished(timeoutMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    return QString::fromUtf8(child.readAllStandardOutput()).split('\n');
}

/// An element of \a attributes attributes; of a megabyte by default.
QByteArray wideElement(int attributes = 87'000)
{
    // The attributes are named a0, a1 and so on, because XML forbids two of the same name in one
    // element. At 87,000 of them the element has about 946,000 bytes.
    QByteArray element = "<a";
    for (int i = 0; i < attributes; ++i)
        element += " a" + QByteArray::number(i) + "='1'";
    return element + "/>";
}

/// \a recording, a text in UTF-8, with the document type \a subset before its root ("" for a bare one) and \a head
/// at the start of the root.
QByteArray withDocumentType(QByteArray recording, const QByteArray &subset, const QByteArray &head = {})
{
    // Both texts are placed by searching for known tags, so the recording must contain its
    // document settings block and its root. An empty subset leaves the brackets out altogether.
    recording.insert(recording.indexOf("<DocumentSettings>"), head);
    const QByteArray type =
        "<!DOCTYPE ZynDataRecording" + (subset.isEmpty() ? QByteArray() : " [" + subset + ']') + '>';
    return recording.insert(recording.indexOf("<ZynDataRecording"), type);
}

/// A list of \a count attributes of the element \a element, each declared with \a declaration: a default value,
/// "#IMPLIED" or the like.
QByteArray attributeList(const QByteArray &element, int count, const QByteArray &declaration)
{
    // All definitions go into a single declaration, unlike the many short ones that megabyteOf()
    // makes. A count of 2 defines a0 and a1.
    QByteArray list = "<!ATTLIST " + element;
    for (int i = 0; i < count; ++i)
        list += " a" + QByteArray::number(i) + " CDATA " + declaration;
    return list + '>';
}

/// Declarations made from \a pattern, in which "%1" becomes a number, to a megabyte.
QByteArray megabyteOf(const QByteArray &pattern)
{
    QByteArray declarations;
    // Numbering each copy keeps the declared names distinct. The loop stops with the first copy
    // that brings the text to 1,048,576 bytes, so the result may be a little longer than that.
    for (int i = 0; declarations.size() < (1 << 20); ++i)
        declarations += QByteArray(pattern).replace("%1", QByteArray::number(i));
    return declarations;
}

/// \a recording, a text in UTF-8, written in \a encoding and declaring it; in an encoding that does not write ASCII
/// as ASCII, such as EBCDIC, the declaration stays in ASCII, as the reader reads it. \a declared, if given, is the
/// name that the declaration gives instead.
QByteArray inEncoding(const QByteArray &recording, const QByteArray &encoding, const QByteArray &declared = {})
{
    // The recording must hold exactly this text, since its position tells where the declaration
    // ends and the content begins.
    const QByteArray utf8Declaration = "encoding=\"UTF-8\"?>";
    const int end = recording.indexOf(utf8Declaration) + utf8Declaration.size();
    const QByteArray declaration = recording.left(end).replace("UTF-8", declared.isEmpty() ? encoding : declared);
    QTextCodec *const codec = QTextCodec::codecForName(encoding);
    // In these encodings the declaration is written like the rest, in units of two or four bytes.
    // In all others it is left as it is and only what follows it goes through the codec.
    if (encoding.startsWith("UTF-16") || encoding.startsWith("UTF-32"))
        return codec->fromUnicode(QString::fromUtf8(declaration + recording.mid(end)));
    return declaration + codec->fromUnicode(QString::fromUtf8(recording.mid(end)));
}

void addReaderRows()
{
    // The enumeration travels as an int, which QTest can store in a column without further
    // registration; the tests turn it back into a Reader.
    QTest::addColumn<int>("reader");
    QTest::newRow("tree") << int(Reader::Tree);
    QTest::newRow("stream") << int(Reader::Stream);
    QTest::newRow("sequential") << int(Reader::Sequential);
}

} // namespace

class ZdrDocumentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each test function and each of its data rows. The databases belong to
    // no single document, so clearing a fresh one empties them for the next test.
    void cleanup() { OvZdrDocument().clear(); }

    void settingsSurvive_data() { addReaderRows(); }
    void settingsSurvive();
    void namesTheLineOfASimulatedDevice_data();
    void namesTheLineOfASimulatedDevice();
    void listsAreWrittenWhenTheyChange_data() { addReaderRows(); }
    void listsAreWrittenWhenTheyChange();
    void writesHeldSweepsAgain();
    void keepsEveryText_data();
    void keepsEveryText();
    void tellsOfAWriteError();
    void keepsEveryDigitOfAPosition();
    void ignoresWildInformationIndices_data() { addReaderRows(); }
    void ignoresWildInformationIndices();
    void refusesWhatIsNoRecording_data();
    void refusesWhatIsNoRecording();
    void refusesFilesThatBuildTooMuch();
    void boundsTheDocumentTypeInEveryEncoding();
    void toleratesABareSweep();
    void largeByteArrayOutlivesTheCall();
    void opensACutRecording_data();
    void opensACutRecording();
    void readsAsFarAsItIsWhole_data();
    void readsAsFarAsItIsWhole();
    void leavesOutSweepsWhoseListsDisagree_data();
    void leavesOutSweepsWhoseListsDisagree();
    void recoversACutFileInItsEncoding_data();
    void recoversACutFileInItsEncoding();
    void readsAPipeThatGivesLittleAtATime_data();
    void readsAPipeThatGivesLittleAtATime();
    void countsTheAttributesOfStartTagsOnly_data();
    void countsTheAttributesOfStartTagsOnly();
    void readersAgree_data();
    void readersAgree();
    void streamRewindsOnlyForEvictedSweeps();
    void streamDeliversASweepTooLargeToCache();
    void streamLeavesTheSweepsItHandedOutAlone();
    void streamGivesEveryCallerTheSameSweeps_data();
    void streamGivesEveryCallerTheSameSweeps();
    void pointTimesFollowTheZone_data();
    void pointTimesFollowTheZone();
    void readsEveryFormOfANumber_data();
    void readsEveryFormOfANumber();
    void readsAListGivenInFragments_data() { addReaderRows(); }
    void readsAListGivenInFragments();
};

void ZdrDocumentTest::settingsSurvive()
{
    QFETCH(int, reader);
    // Position 0 comes back as the setting Model and position 6 as Serial. The empty text at
    // position 3 must keep its place, or those behind it would move up.
    const QStringList information = {"Model <&>", "1", "2", "", "4", "5", "S-6"};
    OvReplayDevice device("OvZLVorantixDevice", {{"StartFrequency", 1.5}, {"StopFrequency", 20}}, FeaturePreamplifier,
                          information, OvFrequency(30, OvFrequency::MHz));
    device.lock();
    OvSweepProcessor processor;
    processor.setDevice(&device);
    processor.setAntenna(curve("horn", 6));
    // No database below contains this curve, so reading has to report it as one that could not be
    // found.
    processor.setCable(curve("unknown to the reader", 1));
    processor.setManualCalibration(-2.5);
    processor.setPeakSuppression(OvSweepProcessor::SuppressZLPeaks);

    QBuffer output;
    {
        // The block ends the life of the writer before the output is examined. Its destructor has
        // to finish the file, as closeWriter() is not called here and a stop date is expected
        // further down.
        OvZdrDocument writer;
        writer.addMetadata({{"Title", "first"}, {"Location", QString::fromUtf8("Küche")}});
        // The second call replaces the title but must leave the location from the first in place.
        writer.addMetadata({{"Title", "second"}});
        QVERIFY(writer.setOutputDevice(&output));
        writer.addSettings(&processor);
        writer.startWriter();
    }
    QCOMPARE(output.data().count("<CalibrationData"), 2);

    // Two curves are called "horn", and the one with gain 6 is expected back, so a match by label
    // alone would not do. The separate call for cables must leave the antennas in place.
    OvZdrDocument::setCalibrationDatabases({{"antenna", {curve("horn", 5), curve("horn", 6), curve("rod", 0)}}});
    OvZdrDocument::setCalibrationDatabases({{"cable", {curve("short", 1)}}});
    Input input(output.data(), Reader(reader));
    const Document document = input.read();
    QVERIFY(document);

    // The upper limit of 30 MHz that the device was given appears as a whole number of hertz.
    const QMap<QString, QString> settings = {{"CalibratedFrequencyMax", "30000000"},
                                             {"Class", "OvZLVorantixDevice"},
                                             {"Model", "Model <&>"},
                                             {"Options", "0000000000000100"},
                                             {"Serial", "S-6"}};
    QCOMPARE(document->settings(), settings);
    QCOMPARE(document->deviceInformation(), information);
    QCOMPARE(document->variables(), (QMap<QString, double>{{"StartFrequency", 1.5}, {"StopFrequency", 20}}));
    QCOMPARE(document->calibration("antenna").level(), curve("horn", 6).level());
    QVERIFY(document->calibration("cable").isEmpty());
    QCOMPARE(document->missingCalibrations().size(), 1);
    QCOMPARE(document->manualCalibrationOffset(), -2.5);
    QCOMPARE(document->suppressionMode(), OvSweepProcessor::SuppressZLPeaks);
    QCOMPARE(document->recordingMetadata().keys(),
             (QStringList{"Location", "RecordingStarted", "RecordingStopped", "Title"}));
    QCOMPARE(document->recordingMetadata().value("Title"), "second");
    QCOMPARE(document->recordingMetadata().value("Location"), QString::fromUtf8("Küche"));
    QVERIFY(document->recordingStartDate().isValid() && document->recordingStopDate().isValid());
    QCOMPARE(document->sweepCount(), 0);

    // Clearing one document also empties the shared databases: the same file, read anew, no longer
    // finds its antenna.
    document->clear();
    QVERIFY(document->settings().isEmpty());
    QVERIFY(Input(output.data(), Reader(reader)).read()->calibration("antenna").isEmpty());
}

void ZdrDocumentTest::namesTheLineOfASimulatedDevice_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("className");
    QTest::newRow("ZL") << int(VorantixZL) << "OvZLVorantixDevice";
    QTest::newRow("ZU") << int(VorantixZU) << "OvZUVorantixDevice";
    QTest::newRow("ZUK4") << int(VorantixZUK4) << "OvZUK4VorantixDevice";
    QTest::newRow("K5") << int(VorantixK5) << "OvK5VorantixDevice";
}

void ZdrDocumentTest::namesTheLineOfASimulatedDevice()
{
    QFETCH(int, line);
    // The braces matter: with parentheses this line would declare a function that takes a
    // parameter named line.
    OvPreviewVorantixDevice device{VorantixDeviceType(line)};
    OvSweepProcessor processor;
    processor.setDevice(&device);
    OvZdrDocument document;
    // No output device is set, so the settings are looked up in the document itself, without a
    // file in between.
    document.addSettings(&processor);
    QTEST(document.settings().value("Class"), "className");
}

void ZdrDocumentTest::listsAreWrittenWhenTheyChange()
{
    QFETCH(int, reader);
    // Sweep 1 repeats the frequencies of sweep 0. Sweep 2 changes its last frequency, sweep 3
    // keeps that but changes the extra value of a point, and sweep 4 has three points instead of
    // four. A change of any of these brings the list of frequencies back, hence four lists for
    // five sweeps.
    QList<OvSweep> sweeps = {recordedSweep(0), recordedSweep(1), recordedSweep(2), recordedSweep(3),
                             recordedSweep(4, 3)};
    sweeps[2].last().frequency = OvFrequency(2400, OvFrequency::MHz);
    sweeps[3].last().frequency = OvFrequency(2400, OvFrequency::MHz);
    sweeps[3][1].extra = 4.5;
    const QByteArray text = OvTest::zdrRecording(sweeps);
    QCOMPARE(text.count("<Frequencies"), 4);

    Input input(text, Reader(reader));
    const Document document = input.read();
    QCOMPARE(document->sweepCount(), sweeps.size());
    // The order jumps back and forth. Sweep 1 has no frequencies of its own, so after sweep 4 it
    // must get those of sweep 0 and not the ones read last.
    for (int index : {4, 1, 0, 3, 2}) {
        OvSweep read = document->sweepAt(index);
        QCOMPARE(read.stopTime(), sweeps.at(index).stopTime());
        // The reader works out a time for each point from the start and stop of the sweep, while
        // the original points have none. Setting it to 0 allows the comparison of whole sweeps.
        for (OvMeasurementValue &point : read)
            point.timestamp = 0;
        QVERIFY(read == sweeps.at(index));
    }
    // An index outside the recording, on either side, gives an empty sweep and no error.
    QVERIFY(document->sweepAt(-1).isEmpty());
    QVERIFY(document->sweepAt(5).isEmpty());
}

void ZdrDocumentTest::writesHeldSweepsAgain()
{
    OvZdrDocument document;
    // Without a device the document does not write but holds the sweeps that it is given.
    QVERIFY(!document.setOutputDevice(nullptr));
    for (int i = 0; i < 15; ++i)
        document.writeSweep(recordedSweep(i));

    QBuffer output;
    document.setOutputDevice(&output);
    // Of the fifteen sweeps given before there was a device, writeSweeps() writes eleven. The one
    // written directly afterwards makes twelve.
    QCOMPARE(document.writeSweeps(), 11);
    document.writeSweep(recordedSweep(15));
    document.closeWriter();
    QCOMPARE(output.data().count("<Sweep>"), 12);
    // The first sweep written must carry the frequencies even though earlier ones had the same,
    // because the file would otherwise never state them.
    QCOMPARE(output.data().count("<Frequencies"), 1);
    // Neither addSettings() nor startWriter() was called, so the output is sweeps without a head.
    QVERIFY(!output.data().contains("DocumentSettings"));
}

void ZdrDocumentTest::keepsEveryText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    // XML 1.0 has no place for lone surrogates, for most control characters or for U+FFFE and
    // U+FFFF, not even as references. Each such unit is expected back as one replacement
    // character, so that the file stays readable.
    const QString replaced = QStringLiteral("a\uFFFDb");
    const auto between = [](char16_t unit) { return QLatin1Char('a') + QChar(unit) + QLatin1Char('b'); };
    QTest::newRow("lone high surrogate") << between(0xD83D) << replaced;
    QTest::newRow("lone low surrogate") << between(0xDD1E) << replaced;
    // A low surrogate before a high one makes no pair, so two replacement characters come back.
    QTest::newRow("surrogates swapped") << QString(QChar(0xDD1E)) + QChar(0xD834) << QStringLiteral("\uFFFD\uFFFD");
    QTest::newRow("start of heading") << between(0x01) << replaced;
    QTest::newRow("unit separator") << between(0x1F) << replaced;
    QTest::newRow("U+FFFE") << between(0xFFFE) << replaced;
    QTest::newRow("U+FFFF") << between(0xFFFF) << replaced;
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows it: the c of "che" would otherwise become part of the escape. The same split appears
    // wherever this word is used.
    const QString typed = QString::fromUtf8("K\xc3\xbc"
                                            "che \xf0\x9d\x84\x9e\ttab <&>");
    QTest::newRow("what XML carries") << typed << typed;
}

void ZdrDocumentTest::keepsEveryText()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    // Every text of a recording that a person or a device chooses.
    OvReplayDevice device("OvZLVorantixDevice", {}, 0, {"Model", text, "2", "3", "4", "5", "S-6"}, OvFrequency());
    device.lock();
    OvProfile profile(QByteArray("<profile id='p'/>"));
    // The identifier is set afterwards, as some of these texts could not stand in the XML from
    // which the profile is built.
    profile.setProfileID(text);
    OvSweepProcessor processor;
    processor.setDevice(&device);
    processor.setProfile(&profile, false);
    processor.setAntenna(curve(text, 6));
    OvSweep first = recordedSweep(0);
    first.setUserData(text);

    QBuffer output;
    {
        OvZdrDocument writer;
        // The text serves once as a value and once as a key, since both end up in the file.
        writer.addMetadata({{"Title", text}, {text, "named"}});
        QVERIFY(writer.setOutputDevice(&output));
        writer.addSettings(&processor);
        writer.startWriter();
        writer.writeSweep(first);
        writer.writeSweep(recordedSweep(1));
        writer.closeWriter();
        QVERIFY(!writer.hasWriteError());
    }

    // The recorded label already has its replacement characters, so the database must know the
    // curve under that form for the look-up to succeed.
    OvZdrDocument::setCalibrationDatabases({{"antenna", {curve(readBack, 6)}}});
    for (const Reader reader : {Reader::Tree, Reader::Stream, Reader::Sequential}) {
        Input input(output.data(), reader);
        const Document document = input.read();
        QVERIFY2(document, qPrintable(OvZdrDocument::lastError()));
        QCOMPARE(document->sweepCount(), 2);
        QCOMPARE(document->sweepAt(0).userData(), readBack);
        // Shows that an unusual text in the first sweep does not spoil the one after it.
        QCOMPARE(document->sweepAt(1).constLast().value, -51.0);
        QCOMPARE(document->recordingMetadata().value("Title"), readBack);
        QCOMPARE(document->recordingMetadata().value(readBack), "named");
        QCOMPARE(document->deviceInformation().value(1), readBack);
        QCOMPARE(document->profile(), readBack);
        QCOMPARE(document->calibration("antenna").label(), readBack);
        QVERIFY(document->recordingStopDate().isValid());
    }
}

void ZdrDocumentTest::tellsOfAWriteError()
{
    // On Linux each write to this device fails as if the disk were full. It is opened unbuffered
    // so that the failure shows at the write and not at some later flush.
    QFile full("/dev/full");
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    OvZdrDocument document;
    QVERIFY(document.setOutputDevice(&full));
    // Setting the device must not count as a failure yet; the first sweep is what meets the full
    // disk.
    QVERIFY(!document.hasWriteError());
    document.writeSweep(recordedSweep(0));
    QVERIFY(document.hasWriteError());
}

void ZdrDocumentTest::keepsEveryDigitOfAPosition()
{
    OvGeoData position = OvTest::recordedPosition(0);
    position.latitude = -3351.5678f;
    position.longitude = 15112.3456f;
    position.elevation = 48.1173f;
    position.speed = 1.2345678e-3f;
    position.tiltX = 0.123456789f;
    position.compassZ = -412.34567f;
    position.barometer = 1013.2546f;
    OvSweep sweep = recordedSweep(0);
    sweep.setGeoData(position);
    // Has more digits than are stored for a level: the file is expected to hold -50.1235.
    sweep[0].value = -50.1234567;
    // A quarter of a hertz must survive although the number already has nine digits before the
    // point.
    sweep[1].frequency = OvFrequency(101000000.25, OvFrequency::Hz);
    const QByteArray text = OvTest::zdrRecording({sweep});
    // The shortest digits that give the float back, and levels and whole hertz as they always were.
    for (const char *written :
         {"<Latitude>-3351.5679</Latitude>", "<Longitude>15112.346</Longitude>", "<Elevation>48.1173</Elevation>",
          "<Speed>0.0012345678</Speed>", "<Frequencies count=\"4\">100000000; 101000000.25; 102000000; ",
          "<Values count=\"4\" unit=\"0\">-50.1235; -50; "})
        QVERIFY2(text.contains(written), written);

    // Nine significant digits tell any two floats apart, so equal texts mean equal values, and a
    // failure prints both numbers.
    const auto digits = [](float value) { return QString::number(value, 'g', 9); };
    for (const Reader reader : {Reader::Tree, Reader::Stream, Reader::Sequential}) {
        Input input(text, reader);
        const OvSweep read = input.read()->sweepAt(0);
        QCOMPARE(read.at(1).frequency, sweep.at(1).frequency);
        const OvGeoData geo = read.geoData();
        for (const auto field : {&OvGeoData::latitude, &OvGeoData::longitude, &OvGeoData::elevation, &OvGeoData::speed,
                                 &OvGeoData::tiltX, &OvGeoData::compassZ, &OvGeoData::barometer})
            QCOMPARE(digits(geo.*field), digits(position.*field));
    }
}

void ZdrDocumentTest::ignoresWildInformationIndices()
{
    QFETCH(int, reader);
    // A list sized by its highest index would try to make two billion entries here. The indices -1
    // and 2000000000 are dropped, while index 2 yields a list of three with empty texts at 0 and
    // 1.
    Input input("<ZynDataRecording><DeviceSettings><InfoString index='-1'>a</InfoString>"
                "<InfoString index='2000000000'>b</InfoString><InfoString index='2'>c</InfoString>"
                "<Other odd='1'>d</Other></DeviceSettings></ZynDataRecording>",
                Reader(reader));
    const Document document = input.read();
    QCOMPARE(document->deviceInformation(), (QStringList{"", "", "c"}));
    // The element Other, which has an attribute, does not turn into a device setting.
    QVERIFY(document->settings().isEmpty());
    // The mode that a document reports when its recording names none.
    QCOMPARE(document->suppressionMode(), OvSweepProcessor::Suppress10MHzPeaks);
}

void ZdrDocumentTest::refusesWhatIsNoRecording_data()
{
    QTest::addColumn<QByteArray>("content");
    // The beginning of the expected lastError(), as the rest is the wording of the XML parser.
    QTest::addColumn<QString>("error");
    QTest::newRow("no XML") << QByteArray("hello") << "can't set xml content: ";
    QTest::newRow("other XML") << QByteArray("<Sweep/>") << "no ZynDataRecording element";
    // Cut files are normally opened as far as they go, but this one is no recording to begin with
    // and must not pass for an unfinished one.
    QTest::newRow("other XML, cut") << QByteArray("<Sweep><Values>-5") << "can't set xml content: ";
    // The end tag is misspelt. Damage ahead of the first sweep refuses the whole file, whereas
    // later damage keeps the sweeps before it.
    QTest::newRow("damaged before the first sweep")
        << QByteArray("<ZynDataRecording><DeviceSettings></DeviceSetings>") << "can't set xml content: ";
    QTest::newRow("cut in the declaration") << QByteArray("<?xml vers") << "can't set xml content: ";
    // A streamed file says why it is no recording as one read in memory does.
    QTest::newRow("large, no XML") << beyondTreeLimit("hello") << "can't set xml content: Start tag expected";
    QTest::newRow("large, other XML") << beyondTreeLimit("<a><ZynDataRecording/></a>") << "no ZynDataRecording element";
}

void ZdrDocumentTest::refusesWhatIsNoRecording()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    // The large rows go through the same call: fromXml() itself turns to streaming because of
    // their size.
    QVERIFY(!Input(content, Reader::Tree).read());
    QVERIFY2(OvZdrDocument::lastError().startsWith(error), qPrintable(OvZdrDocument::lastError()));

    QFile missing("/no/such/file.zdr");
    QVERIFY(!OvZdrDocument::fromXml(&missing));
    QCOMPARE(OvZdrDocument::lastError(), "can't read from input device");

    // A successful read must wipe the error that the failed one just before it left behind.
    QVERIFY(Input("<ZynDataRecording/>", Reader::Tree).read());
    QCOMPARE(OvZdrDocument::lastError(), QString());
}

void ZdrDocumentTest::refusesFilesThatBuildTooMuch()
{
    // In the parent this only starts the same test function again in a child process and reports
    // its result. The child gets past the block and does the work, so its memory limit and a
    // possible crash do not touch the other tests.
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("refusesFilesThatBuildTooMuch", OvTest::HostileFilesTimeoutMs));
        return;
    }
    OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
    // No recording declares entities, and no DOM parser reads one before the stream reader, which would expand
    // every use of them; nor does a recording have an element of thousands of attributes, which the stream reader
    // checks each against all before it.
    for (const auto &[name, xml] : OvTest::filesThatBuildTooMuch("ZynDataRecording")) {
        const char *const why = xml.startsWith("<!DOCTYPE") ? "a document type that declares entities"
                                                            : "an element with more than 1024 attributes";
        // A refusal may show as no document or as a document without sweeps, and the start date
        // must be empty too, since nothing of such a file may be taken over. The text of the error
        // is checked where fromXml() was used.
        for (const Reader reader : {Reader::Tree, Reader::Stream, Reader::Sequential}) {
            Input input(xml, reader);
            const Document document = input.read();
            QVERIFY2(!document || document->sweepCount() == 0, name);
            QVERIFY2(!document || document->recordingMetadata().value("RecordingStarted").isEmpty(), name);
            if (reader != Reader::Stream)
                QVERIFY2(OvZdrDocument::lastError().contains(why), qPrintable(OvZdrDocument::lastError()));
        }
    }
    // The counterpart: a document type that declares nothing is no reason to refuse a recording.
    QVERIFY(Input("<!DOCTYPE ZynDataRecording><ZynDataRecording/>", Reader::Tree).read());
}

void ZdrDocumentTest::boundsTheDocumentTypeInEveryEncoding()
{
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("boundsTheDocumentTypeInEveryEncoding", OvTest::HostileFilesTimeoutMs));
        return;
    }
    OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
    // The same 300 sweeps of four points underlie the cases below, so one expectation serves each
    // file that is to be read whole.
    const QByteArray recording = manySweeps(Sweeps, 4);
    const QByteArray defaults = "a document type that declares default values of attributes";
    // Each attribute in a list counts as a declaration, and so does a notation, but element
    // declarations do not. Lists of 63 attributes and one notation make 64 and are accepted; with
    // 64 attributes it is 65 and the file is refused.
    const QByteArray declarations = "a document type with more than 64 declarations";
    const QByteArray wide = "an element with more than 1024 attributes";
    const QByteArray wrongEncoding = "the declared encoding ";
    // A megabyte of the shortest elements, each of which would get the listed attributes. With
    // 1,000 defaults that would come to 250 million attributes from a small file.
    QByteArray elements = "<x/>";
    elements = elements.repeated(250'000);
    // The stream reader gives every start tag of an element the defaults that a document type lists for it, and
    // checks each attribute of a list against all before it; nor does the byte of '<' or '=' tell a start tag or an
    // attribute in EBCDIC.
    struct Case
    {
        const char *name;
        QByteArray content;
        QByteArray refusal; ///< empty for a file that reads whole
    };
    // Cases that are to be refused stand beside close relatives that must be read, so that a check
    // that is too strict shows as well as one that is too lax.
    const Case cases[] = {
        {"a bare document type", withDocumentType(recording, {}), {}},
        {"element declarations",
         withDocumentType(recording, "<!ELEMENT ZynDataRecording ANY><!ELEMENT Sweep ANY>"),
         {}},
        {"a megabyte of element declarations", withDocumentType(recording, megabyteOf("<!ELEMENT x%1 ANY>")), {}},
        {"a list of attributes without defaults",
         withDocumentType(recording, "<!ATTLIST Sweep id CDATA #IMPLIED kind (a|b) #IMPLIED>"),
         {}},
        {"30,000 defaults on every sweep", withDocumentType(recording, attributeList("Sweep", 30'000, "'v'")),
         defaults},
        {"1,100 defaults on every sweep", withDocumentType(recording, attributeList("Sweep", 1100, "#FIXED 'v'")),
         defaults},
        {"1,000 defaults on each of 250,000 elements",
         withDocumentType(recording, attributeList("x", 1000, "\"v\""), elements), defaults},
        {"a megabyte of lists with defaults", withDocumentType(recording, megabyteOf("<!ATTLIST x%1 a CDATA 'v'>")),
         defaults},
        {"a megabyte of lists without defaults",
         withDocumentType(recording, megabyteOf("<!ATTLIST x%1 a CDATA #IMPLIED>")), declarations},
        {"30,000 attributes in one list", withDocumentType(recording, attributeList("Sweep", 30'000, "#IMPLIED")),
         declarations},
        {"1,000 attributes without defaults listed for each of 250,000 elements",
         withDocumentType(recording, attributeList("x", 1000, "#IMPLIED"), elements), declarations},
        {"as many attributes without defaults as a document type may list",
         withDocumentType(recording, attributeList("Sweep", 63, "#IMPLIED") + "<!NOTATION n SYSTEM 'n'>"),
         {}},
        {"one more", withDocumentType(recording, attributeList("Sweep", 64, "#IMPLIED") + "<!NOTATION n SYSTEM 'n'>"),
         declarations},
        {"a megabyte of notations", withDocumentType(recording, megabyteOf("<!NOTATION n%1 SYSTEM 'n'>")),
         declarations},
        {"an entity that stands for lists",
         withDocumentType(recording, "<!ENTITY % list \"" + attributeList("Sweep", 1000, "#IMPLIED") + "\">"
                                         + QByteArray("%list;").repeated(1000)),
         "a document type that declares entities"},
        {"ISO-8859-1", inEncoding(recording, "ISO-8859-1"), {}},
        {"Shift_JIS", inEncoding(recording, "Shift_JIS"), {}},
        {"IBM037", inEncoding(recording, "IBM037"), {}},
        {"IBM500", inEncoding(recording, "IBM500"), {}},
        {"UTF-16 with a byte order mark", inEncoding(recording, "UTF-16"), {}},
        {"UTF-16BE without", inEncoding(recording, "UTF-16BE"), {}},
        {"UTF-16LE without, declared UTF-16", inEncoding(recording, "UTF-16LE", "UTF-16"), {}},
        {"UTF-32 with a byte order mark", inEncoding(recording, "UTF-32"), {}},
        {"UTF-32LE without", inEncoding(recording, "UTF-32LE"), {}},
        {"IBM037, 2,000 attributes on each of 20 elements",
         inEncoding(withDocumentType(recording, {}, wideElement(2000).repeated(20)), "IBM037"), wide},
        {"IBM037, an element of 87,000 attributes",
         inEncoding(withDocumentType(recording, {}, wideElement()), "IBM037"), wide},
        {"IBM500, defaults", inEncoding(withDocumentType(recording, attributeList("Sweep", 30'000, "'v'")), "IBM500"),
         defaults},
        {"UTF-16, an element of 87,000 attributes",
         inEncoding(withDocumentType(recording, {}, wideElement()), "UTF-16"), wide},
        {"UTF-16 declared ISO-8859-1", inEncoding(recording, "UTF-16", "ISO-8859-1"), wrongEncoding},
        {"UTF-16LE declared UTF-16BE", inEncoding(recording, "UTF-16LE", "UTF-16BE"), wrongEncoding},
        {"UTF-8 declared UTF-16", inEncoding(recording, "UTF-8", "UTF-16"), wrongEncoding},
        // A pipe that gives a few bytes at a time would give the encoding after the sweeps that it hides.
        {"IBM037 behind a declaration of 5,000 bytes",
         inEncoding(recording, "IBM037").replace("?>", QByteArray(5000, ' ') + "?>"),
         "an XML declaration longer than 4096 bytes"},
    };
    // Pieces that cut characters of UTF-8 and the other encodings, but no code unit of UTF-32, which the parser's
    // decoder loses across reads.
    constexpr int PieceBytes = 8;
    QTemporaryDir folder;
    for (const Case &row : cases) {
        const QString path = OvTest::writeFile(folder.filePath("recording.zdr"), row.content);
        // The first four ways differ in how the document gets at the content; the last is the pipe
        // again, giving a few bytes per read.
        for (const char *way : {"bytes", "file", "stream", "pipe", "pipe in pieces"}) {
            const QString what = QString("%1, %2").arg(row.name, way);
            // The file, the bytes and the pipe are made anew for each way and declared before the
            // document, so they outlive it and a pipe used up by one reading does not serve
            // another.
            QFile file(path);
            QByteArray bytes = row.content;
            Input pipe(row.content, Reader::Sequential);
            pipe.pieceSize = std::strcmp(way, "pipe in pieces") == 0 ? PieceBytes : pipe.pieceSize;
            const bool stream = std::strcmp(way, "stream") == 0;
            const Document document(std::strcmp(way, "bytes") == 0  ? OvZdrDocument::fromXml(&bytes)
                                    : std::strcmp(way, "file") == 0 ? OvZdrDocument::fromXml(&file)
                                    : stream                        ? new OvZdrDocument(&file)
                                                                    : OvZdrDocument::fromXml(&pipe));
            const QString error = OvZdrDocument::lastError();
            if (!row.refusal.isEmpty()) {
                // The constructor used for streaming always yields a document, so there a refusal
                // means no sweeps and the error text is not looked at. The other ways must give
                // null and name the reason.
                QVERIFY2(stream ? document->sweepCount() == 0 : !document, qPrintable(what));
                QVERIFY2(stream || error.contains(row.refusal), qPrintable(what + ": " + error));
                continue;
            }
            QVERIFY2(document && error.isEmpty(), qPrintable(what + ": " + error));
            QVERIFY2(document->sweepCount() == Sweeps, qPrintable(what));
            // Sweep 299 has the level -349. Reaching it with the right value shows that nothing
            // was lost or shifted on the way.
            QCOMPARE(document->sweepAt(Sweeps - 1).constLast().value, -50.0 - (Sweeps - 1));
        }
    }
}

void ZdrDocumentTest::toleratesABareSweep()
{
    QBuffer output;
    recordedSweep(0).serialize(&output);
    // The second argument makes the reader tolerant: a sweep without the enclosing root is
    // otherwise refused, as a row of refusesWhatIsNoRecording() shows.
    const Document document(OvZdrDocument::fromXml(&output.buffer(), true));
    QVERIFY(document);
    QCOMPARE(document->sweepCount(), 1);
    QCOMPARE(document->sweepAt(0).size(), 4);
    QCOMPARE(document->recordingMetadata(),
             (QMap<QString, QString>{{"RecordingStarted", ""}, {"RecordingStopped", ""}}));
}

void ZdrDocumentTest::largeByteArrayOutlivesTheCall()
{
    QByteArray text = beyondTreeLimit(OvTest::zdrRecording({recordedSweep(0)}));
    // Content of this size would be streamed from a file. Given as bytes it must be in the
    // document's own keeping when the call returns, as the array is emptied right after it.
    const Document document(OvZdrDocument::fromXml(&text));
    text.clear();
    QCOMPARE(document->sweepAt(0).size(), 4);
}

void ZdrDocumentTest::opensACutRecording_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("wholeSweeps");
    // Characters beyond ASCII, one of them beyond 16 bits, come before every cut.
    OvSweep first = recordedSweep(0);
    first.setUserData(QString::fromUtf8("K\xc3\xbc"
                                        "che \xf0\x9d\x84\x9e"));
    const QByteArray text = OvTest::zdrRecording({first, recordedSweep(1), recordedSweep(2)});
    const int lastEnd = text.lastIndexOf("</Sweep>");
    // In the middle of the last number: the count still fits, but "-5" must not pass for "-52".
    QTest::newRow("in a number") << text.left(text.lastIndexOf("-52") + 2) << 2;
    // Five characters of the end tag leave the third sweep unfinished, while all eight of them, in
    // the next row, make it whole.
    QTest::newRow("in an end tag") << text.left(lastEnd + 5) << 2;
    QTest::newRow("after a sweep") << text.left(lastEnd + 8) << 3;
    // All sweeps lie before this cut, so they stay, and what is lost is the stop date.
    QTest::newRow("in the closing block") << text.left(text.lastIndexOf("<RecordingStopped>") + 4) << 3;
    // The head is whole and the first sweep is not, so the document opens without sweeps but with
    // its settings.
    QTest::newRow("in the first sweep") << text.left(text.indexOf("<Sweep>") + 20) << 0;
}

void ZdrDocumentTest::opensACutRecording()
{
    QFETCH(QByteArray, content);
    QFETCH(int, wholeSweeps);
    // The buffer is gone when the lambda returns, so the documents made here must hold all that
    // the checks ask of them.
    const auto inMemory = [&](bool tolerant) {
        QBuffer buffer(&content);
        return Document(OvZdrDocument::fromXml(&buffer, tolerant));
    };
    // A stream document reads its device for as long as it lives.
    Input large(beyondTreeLimit(content), Reader::Tree);
    Input pipe(content, Reader::Sequential);
    // Five ways to read the same content, each called when its turn comes, because lastError()
    // tells of the latest reading only.
    const std::pair<const char *, std::function<Document()>> readers[] = {
        {"tree", [&] { return inMemory(false); }},
        {"tolerant tree", [&] { return inMemory(true); }},
        {"bytes", [&] { return Document(OvZdrDocument::fromXml(&content)); }},
        {"stream", [&] { return large.read(); }},
        {"sequential", [&] { return pipe.read(); }},
    };
    for (const auto &[name, read] : readers) {
        const Document document = read();
        QVERIFY2(document, name);
        QVERIFY2(OvZdrDocument::lastError().startsWith("unfinished recording: it stops at line "),
                 qPrintable(OvZdrDocument::lastError()));
        QVERIFY2(document->sweepCount() == wholeSweeps, name);
        // The last level of sweep i is -50 - i, so a number cut short or a sweep taken twice would
        // show.
        for (int i = 0; i < wholeSweeps; ++i)
            QCOMPARE(document->sweepAt(i).constLast().value, -50.0 - i);
        if (wholeSweeps > 0)
            QCOMPARE(document->sweepAt(0).userData(), QString::fromUtf8("K\xc3\xbc"
                                                                        "che \xf0\x9d\x84\x9e"));
        // Settings stand before the sweeps and survive each of the cuts, whereas the stop date is
        // written at the very end and is absent.
        QCOMPARE(document->settings().value("Class"), "OvZUK4VorantixDevice");
        QVERIFY(!document->recordingStopDate().isValid());
    }
}

void ZdrDocumentTest::readsAsFarAsItIsWhole_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("wholeSweeps"); // -1: the file does not open
    QTest::addColumn<QString>("error");
    // The line that the error has to name, or 0 where none is checked.
    QTest::addColumn<int>("errorLine");

    // The elements are properly closed, so the text is well-formed and its depth is the one thing
    // wrong with it.
    const QByteArray deepNesting = QByteArray("<a>").repeated(30'000) + QByteArray("</a>").repeated(30'000);
    // Both sizes use the same cases: ten short sweeps are read in memory, and 2,200 sweeps of
    // 1,000 points exceed the ten megabytes from which a file is streamed.
    for (const auto &[size, count, points] : {std::make_tuple("", 10, 4), std::make_tuple(", large", 2200, 1000)}) {
        const QByteArray whole = manySweeps(count, points);
        QVERIFY(count < 100 || whole.size() > 10 * 1024 * 1024);
        // Damage goes into the levels of sweep 5, so sweeps 0 to 4 must stay, which is where the
        // expected number five comes from.
        const int inSweep = levelsOfSweep(whole, 5);
        const int line = lineAt(whole, inSweep);
        // The size gets a capture of its own because a lambda cannot capture a structured binding
        // in C++17. The row is returned so that the caller can go on filling it with the stream
        // operator.
        const auto row = [&size = size](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString(name) + size));
        };
        row("whole") << whole << count << QString() << 0;
        row("cut in a sweep") << whole.left(inSweep + 2) << 5 << "unfinished recording: it stops at line " << 0;
        row("stray ampersand in a sweep")
            << QByteArray(whole).insert(inSweep, "& ") << 5 << "damaged recording: " << line;
        // The parser refuses a whole block of text for one such byte; the sweeps before it in that block stay.
        row("bad byte in a sweep") << QByteArray(whole).insert(inSweep, "\xff") << 5
                                   << "damaged recording: Encountered incorrectly encoded content at " << line;
        // The sweep inside the third is none of its own.
        QByteArray nested = whole;
        nested.insert(nested.indexOf("</Sweep>", levelsOfSweep(whole, 2)), "<Sweep><Values>-9; </Values></Sweep>");
        // Index 6 and not 5, since the nested sweep has a start tag too and comes fourth in the
        // count. The damage therefore lies in the sixth sweep that the document would count.
        const int inSixthSweep = levelsOfSweep(nested, 6);
        row("a sweep inside another, then a stray ampersand")
            << nested.insert(inSixthSweep, "& ") << 5 << "damaged recording: " << lineAt(nested, inSixthSweep);
        // The cases below do not depend on the size of the recording, so they run once, with the
        // small one.
        if (count > 100)
            continue;
        // The reader would run out of stack on these, so each is read in a child process.
        row("nested too deep in a sweep") << QByteArray(whole).insert(inSweep, deepNesting) << 5
                                          << "damaged recording: elements nested deeper than 64 at line " << line;
        // Just inside the device settings, before any sweep. Damage here makes the file unreadable
        // as a whole, so these rows expect -1.
        const int inHead = whole.indexOf("<DeviceSettings>") + int(std::strlen("<DeviceSettings>"));
        row("nested too deep in the head")
            << QByteArray(whole).insert(inHead, deepNesting) << -1
            << "can't set xml content: elements nested deeper than 64 (" << lineAt(whole, inHead);
        row("nested too deep in the head, cut")
            << whole.left(inHead) + QByteArray("<a>").repeated(100'000) << -1
            << "can't set xml content: elements nested deeper than 64 (" << lineAt(whole, inHead);
        row("stray ampersand in the head")
            << QByteArray(whole).insert(inHead, "& ") << -1 << "can't set xml content: " << lineAt(whole, inHead);
        // The stream reader checks each attribute against all before it, for half a minute on a megabyte of them.
        row("an element of too many attributes in a sweep")
            << QByteArray(whole).insert(inSweep, wideElement()) << 5
            << "damaged recording: an element with more than 1024 attributes at line " << line;
        row("an element of too many attributes in the head")
            << QByteArray(whole).insert(inHead, wideElement()) << -1
            << "can't set xml content: an element with more than 1024 attributes (" << lineAt(whole, inHead);
        row("a root of too many attributes")
            << "<ZynDataRecording" + wideElement().mid(2) << -1
            << "can't set xml content: an element with more than 1024 attributes (" << 1;
    }
}

void ZdrDocumentTest::readsAsFarAsItIsWhole()
{
    QFETCH(QByteArray, content);
    QFETCH(int, wholeSweeps);
    QFETCH(QString, error);
    QFETCH(int, errorLine);
    QTemporaryDir folder;
    const QString path = OvTest::writeFile(folder.filePath("recording.zdr"), content);

    // Large files are streamed from a file, and every file from a pipe; bytes are always read into memory. No file
    // of a megabyte or two takes more than a few seconds, even one that asks a reader to work beyond measure.
    const int timeoutMs = content.size() <= (2 << 20) ? OvTest::HostileFilesTimeoutMs : 120'000;
    for (const QString way : {"file", "pipe", "bytes"}) {
        const QStringList lines = readInChildProcess(path, content, way, timeoutMs);
        // Three lines, each with a line break after it, split into four parts of which the last is
        // empty. An empty list here means that the child crashed, failed or ran out of time.
        QVERIFY2(lines.size() == 4, qPrintable(way));
        QCOMPARE(lines.at(0), wholeSweeps < 0 ? QString("null") : QString::number(wholeSweeps));
        const QString &said = lines.at(1);
        QVERIFY2(error.isEmpty() ? said.isEmpty() : said.startsWith(error), qPrintable(way + ": " + said));
        if (errorLine > 0) {
            // The messages give the place in two forms: a refused file as an opening parenthesis,
            // the line and a colon, a damaged one as the word line, the number and a comma.
            const QString where = wholeSweeps < 0 ? QString("(%1:").arg(errorLine) : QString("line %1,").arg(errorLine);
            QVERIFY2(said.contains(where), qPrintable(way + ": " + said));
        }
        QStringList levels;
        // A file that does not open is marked with -1, for which the child prints an empty third
        // line; taking at least 0 makes both lists empty.
        for (int i = 0; i < std::max(wholeSweeps, 0); ++i)
            levels.append(QString::number(-50 - i));
        QCOMPARE(lines.at(2), levels.join(' '));
    }
}

void ZdrDocumentTest::leavesOutSweepsWhoseListsDisagree_data()
{
    QTest::addColumn<QByteArray>("sweeps");
    QTest::addColumn<QStringList>("kept"); // as pointTexts() gives them
    QTest::addColumn<QString>("error");
    // The first and the second sweep bring lists of their own, while the inheriting one has levels
    // only and depends on the sweep before it.
    const QByteArray first = "<Sweep><Frequencies count='2'>1; 2; </Frequencies><Values count='2'>-1; -1; </Values>"
                             "<AntennaGain count='2'>0; 0; </AntennaGain></Sweep>";
    const QByteArray second = "<Sweep><Frequencies count='2'>7; 8; </Frequencies><Values count='2'>-4; -4; </Values>"
                              "<AntennaGain count='2'>0; 0; </AntennaGain></Sweep>";
    const QByteArray inheriting = "<Sweep><Values count='2'>-3; -3; </Values></Sweep>";
    // The faulty sweep claims three frequencies and gives two. The sweep that would take them over
    // has none to rely on and goes as well, which makes two; the last one starts afresh with its
    // own list.
    QTest::newRow("frequencies, and the sweep that takes them")
        << first + "<Sweep><Frequencies count='3'>5; 6; </Frequencies><Values count='2'>-2; -2; </Values></Sweep>"
               + inheriting + second
        << QStringList{"1=-1 2=-1", "7=-4 8=-4"} << "2 sweeps left out, whose lists disagree with their counts";
    QTest::newRow("antenna gains")
        << first + "<Sweep><Values count='2'>-2; -2; </Values><AntennaGain count='1'>1; 1; </AntennaGain></Sweep>"
               + inheriting + second
        << QStringList{"1=-1 2=-1", "7=-4 8=-4"} << "2 sweeps left out, whose lists disagree with their counts";
    // Levels are not passed on, so the fault stays with its own sweep. The next one still finds
    // the frequencies 1 and 2 of the first.
    QTest::newRow("levels") << first + "<Sweep><Values count='3'>-2; -2; </Values></Sweep>" + inheriting
                            << QStringList{"1=-1 2=-1", "1=-3 2=-3"}
                            << "1 sweep left out, whose lists disagree with their counts";
    // Trusting the count would reserve room for two billion numbers before the first is read.
    QTest::newRow("a huge count") << first + "<Sweep><Values count='2000000000'>-2; -2; </Values></Sweep>"
                                  << QStringList{"1=-1 2=-1"}
                                  << "1 sweep left out, whose lists disagree with their counts";
    // The count is optional, and a list without it is taken at its actual length.
    QTest::newRow("no count") << first + "<Sweep><Values>-2; -2; </Values></Sweep>"
                              << QStringList{"1=-1 2=-1", "1=-2 2=-2"} << QString();
}

void ZdrDocumentTest::leavesOutSweepsWhoseListsDisagree()
{
    QFETCH(QByteArray, sweeps);
    QFETCH(QStringList, kept);
    QFETCH(QString, error);
    const QByteArray text = "<ZynDataRecording>" + sweeps + "</ZynDataRecording>";
    // Padding the same text beyond the limit sends the Tree reader down the streaming path, so the
    // rule is checked in both implementations.
    for (const auto &[name, input] : {std::make_pair("tree", text), std::make_pair("stream", beyondTreeLimit(text))}) {
        for (const Reader reader : {Reader::Tree, Reader::Sequential}) {
            Input device(input, reader);
            const Document document = device.read();
            QVERIFY2(document, name);
            // The error is asked for before any sweep is fetched, so the disagreement must already
            // be found while the document is opened.
            QCOMPARE(OvZdrDocument::lastError(), error);
            QCOMPARE(pointTexts(*document), kept);
        }
    }
}

void ZdrDocumentTest::recoversACutFileInItsEncoding_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1");
    QTest::newRow("UTF-16") << QByteArray("UTF-16");
}

void ZdrDocumentTest::recoversACutFileInItsEncoding()
{
    QFETCH(QByteArray, encoding);
    // The umlaut is one byte in ISO-8859-1 and two in UTF-16. Read in the wrong encoding it would
    // not compare equal.
    const QString place = QString::fromUtf8("M\xc3\xbcnchen");
    OvSweep first = recordedSweep(0);
    first.setUserData(place);
    // Only the name in the declaration changes here; the text is still Unicode and is encoded
    // after the cut.
    const QString text = QString::fromUtf8(OvTest::zdrRecording({first, recordedSweep(1), recordedSweep(2)}))
                             .replace("encoding=\"UTF-8\"", "encoding=\"" + encoding + '"');
    QTextCodec *codec = QTextCodec::codecForName(encoding);
    QVERIFY(codec);
    // The cut is made in characters before encoding, so it splits no character and falls into the
    // third sweep. Two whole sweeps remain.
    QByteArray cut = codec->fromUnicode(text.left(text.lastIndexOf("<Values") + 10));

    for (const Reader reader : {Reader::Tree, Reader::Sequential}) {
        Input input(cut, reader);
        const Document document = input.read();
        QVERIFY(document);
        QVERIFY2(OvZdrDocument::lastError().startsWith("unfinished recording"), qPrintable(OvZdrDocument::lastError()));
        QCOMPARE(document->sweepCount(), 2);
        QCOMPARE(document->sweepAt(0).userData(), place);
        QCOMPARE(document->sweepAt(1).constLast().value, -51.0);
    }
    // Bytes take their own way through fromXml(), so they are tried as well.
    QCOMPARE(Document(OvZdrDocument::fromXml(&cut))->sweepAt(0).userData(), place);
}

void ZdrDocumentTest::readsAPipeThatGivesLittleAtATime_data()
{
    QTest::addColumn<QByteArray>("encoding");
    for (const char *encoding : {"UTF-8", "ISO-8859-1", "UTF-16"})
        QTest::newRow(encoding) << QByteArray(encoding);
}

void ZdrDocumentTest::readsAPipeThatGivesLittleAtATime()
{
    QFETCH(QByteArray, encoding);
    // Characters of two, three and four bytes in UTF-8, so that reads end inside them.
    const QString place = encoding == "ISO-8859-1" ? QString::fromUtf8("M\xc3\xbcnchen")
                                                   : QString::fromUtf8("M\xc3\xbcnchen \xe2\x88\x92 \xf0\x9d\x84\x9e");
    OvSweep first = recordedSweep(0);
    first.setUserData(place);
    const QString text = QString::fromUtf8(OvTest::zdrRecording({first, recordedSweep(1)}))
                             .replace("encoding=\"UTF-8\"", "encoding=\"" + encoding + '"');
    QTextCodec *codec = QTextCodec::codecForName(encoding);
    QVERIFY(codec);
    Input input(codec->fromUnicode(text), Reader::Sequential);
    // Three bytes never match the two-byte units of UTF-16, so each second read ends in the middle
    // of one. The decoder has to keep the odd byte for the next read.
    input.pieceSize = 3;
    const Document document = input.read();
    QVERIFY(document);
    QCOMPARE(OvZdrDocument::lastError(), QString());
    QCOMPARE(document->sweepCount(), 2);
    QCOMPARE(document->sweepAt(0).userData(), place);
    QCOMPARE(document->sweepAt(1).constLast().value, -51.0);
}

void ZdrDocumentTest::countsTheAttributesOfStartTagsOnly_data()
{
    QTest::addColumn<QByteArray>("prolog"); // before the root
    QTest::addColumn<QByteArray>("head");   // in the root, before the sweep
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("encoding");
    // Each holds far more '=' than an element may have attributes, and quotes of both kinds, some of them unpaired.
    const QByteArray many = QByteArray("= ' \" ").repeated(1500);
    // Left without its end on purpose: with 1,024 attributes it is exactly at the limit, and the
    // rows either close it or add one attribute more.
    QByteArray widest = "<Note";
    for (int i = 0; i < 1024; ++i)
        widest += " a" + QByteArray::number(i) + "='1'";
    const QByteArray utf8 = "UTF-8";
    // An equals sign in plain text belongs to no attribute, so 3,000 of them must not count.
    QTest::newRow("text") << QByteArray() << "<Note>" + QByteArray(3000, '=') + "</Note>" << false << utf8;
    QTest::newRow("values") << QByteArray()
                            << "<Note a=\"" + QByteArray("=' >").repeated(1500) + "\" b='"
                                   + QByteArray("=\" >").repeated(1500) + "'/>"
                            << false << utf8;
    QTest::newRow("a comment") << QByteArray() << "<!-- - -> " + many + "-->" << false << utf8;
    QTest::newRow("a CDATA section") << QByteArray() << "<Note><![CDATA[ ] ]> <a b=c> " + many + "]]></Note>" << false
                                     << utf8;
    QTest::newRow("a processing instruction") << QByteArray() << "<?note ? > " + many + "?>" << false << utf8;
    QTest::newRow("a document type")
        << "<!DOCTYPE ZynDataRecording SYSTEM \"" + QByteArray("=' >]").repeated(1500)
               + "\" [<!-- ' ] > --><!ATTLIST Note b CDATA #IMPLIED><!NOTATION n SYSTEM '=\" >]'><?note ' ] > ?>]>"
        << QByteArray() << false << utf8;
    // The space in the end tag and the signs after it tell whether the counting stops at the end
    // of that tag.
    QTest::newRow("an end tag") << QByteArray() << "<Note></Note >" + QByteArray(3000, '=') << false << utf8;
    QTest::newRow("as many attributes as an element may have") << QByteArray() << widest + "/>" << false << utf8;
    // The attribute that goes over the limit has an equals sign and a quote in its value, so the
    // check must find 1,025 attributes and not lose its place in the value.
    QTest::newRow("one more") << QByteArray() << widest + " b='=\"'/>" << true << utf8;
    QTest::newRow("one more after a comment, a value and a document type")
        << QByteArray("<!DOCTYPE ZynDataRecording [<!-- ' -->]>") << "<!-- \" --><Note a='\"'/>" + widest + " b='1'/>"
        << true << utf8;
    // Characters of which a byte is a quote: U+2200 and U+2700.
    const QByteArray quoteBytes = "<Note x='\xe2\x88\x80\xe2\x9c\x80' y=\"\xe2\x88\x80\xe2\x9c\x80\"/>";
    // In these encodings the two characters contain the bytes 0x22 and 0x27, which are the quotes
    // of ASCII. A count made on bytes would see a value end where it does not.
    for (const QByteArray encoding : {"UTF-16", "UTF-32"}) {
        QTest::newRow(qPrintable("values in " + encoding))
            << QByteArray() << quoteBytes + widest + "/>" << false << encoding;
        QTest::newRow(qPrintable("one more in " + encoding))
            << QByteArray() << quoteBytes + widest + " b='1'/>" << true << encoding;
    }
}

void ZdrDocumentTest::countsTheAttributesOfStartTagsOnly()
{
    QFETCH(QByteArray, prolog);
    QFETCH(QByteArray, head);
    QFETCH(bool, refused);
    QFETCH(QByteArray, encoding);
    QByteArray text = OvTest::zdrRecording({recordedSweep(0)});
    // The head goes in before the device settings and the prolog before the root. Both positions
    // are searched for in UTF-8, so the change of encoding has to come last.
    text.insert(text.indexOf("<DeviceSettings>"), head);
    text.insert(text.indexOf("<ZynDataRecording"), prolog);
    const QByteArray content = QTextCodec::codecForName(encoding)->fromUnicode(
        QString::fromUtf8(text).replace("encoding=\"UTF-8\"", "encoding=\"" + encoding + '"'));
    // A pipe that gives a character at a time cuts every piece of markup.
    const int character = encoding == "UTF-8" ? 1 : 4;
    // A size of 0 keeps the default, which matters to the pipe alone. For the last pair the piece
    // is one byte in UTF-8 and four bytes otherwise, a single character in UTF-32 and up to two in
    // UTF-16.
    for (const auto &[reader, pieceSize] :
         {std::pair(Reader::Tree, 0), std::pair(Reader::Stream, 0), std::pair(Reader::Sequential, 1 << 30),
          std::pair(Reader::Sequential, character)}) {
        Input input(content, reader);
        if (pieceSize > 0)
            input.pieceSize = pieceSize;
        const Document document = input.read();
        const QString error = OvZdrDocument::lastError();
        if (reader == Reader::Stream) {
            // A refused stream has no sweeps, and an accepted one has the single sweep of the
            // recording.
            QCOMPARE(document->sweepCount(), refused ? 0 : 1);
        } else if (refused) {
            QVERIFY(!document);
            QVERIFY2(error.contains("an element with more than 1024 attributes"), qPrintable(error));
        } else {
            QVERIFY2(document && error.isEmpty(), qPrintable(error));
            QCOMPARE(document->sweepAt(0).constLast().value, -50.0);
        }
    }
}

void ZdrDocumentTest::readersAgree_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("read"); // as readingTexts() gives it
    const QByteArray values = "<Values>-1; -2; </Values>";
    const QByteArray sweep = "<Sweep><Frequencies>1; 2; </Frequencies>" + values + "</Sweep>";
    // The separator is put together from the end of one section and the space after it, so the
    // reader must join the pieces before it splits the list. The result is 100 and 200, not one
    // long number.
    QTest::newRow("a CDATA section that ends inside a separator")
        << "<Sweep><Frequencies><![CDATA[100;]]> <![CDATA[200; ]]></Frequencies>" + values + "</Sweep>"
        << QStringList{"100=-1 200=-2"};
    // The later list replaces the earlier of the same name: 3 and 4 go with -1 and -2.
    QTest::newRow("two lists of one name")
        << "<Sweep><Frequencies>1; 2; </Frequencies><Frequencies>3; 4; </Frequencies><Values>-5; -6; </Values>" + values
               + "</Sweep>"
        << QStringList{"3=-1 4=-2"};
    // Text inside a nested element is not part of the list, so the 9 is left out and two
    // frequencies remain.
    QTest::newRow("a list with an element inside")
        << "<Sweep><Frequencies>1; <Note>9; </Note>2; </Frequencies>" + values + "</Sweep>" << QStringList{"1=-1 2=-2"};
    // An unknown element around a sweep does not hide it, and it takes its frequencies from the
    // sweep before, although that one lies on another level.
    QTest::newRow("a sweep inside another element")
        << sweep + "<Group><Sweep><Values>-3; -4; </Values></Sweep></Group>" << QStringList{"1=-1 2=-2", "1=-3 2=-4"};
    // Here the inner sweep is no sweep of the recording, and its levels must not replace those of
    // the outer one.
    QTest::newRow("a sweep inside another sweep")
        << "<Sweep><Frequencies>1; 2; </Frequencies><Sweep><Values>-3; -4; </Values></Sweep>" + values + "</Sweep>"
        << QStringList{"1=-1 2=-2"};
    // In a settings block the element counts as an entry like others: its text becomes the value
    // of a setting named Sweep, and the number of sweeps stays at one.
    QTest::newRow("a sweep inside a settings block")
        << "<DeviceSettings><Sweep><Values>-3; -4; </Values></Sweep></DeviceSettings>" + sweep
        << QStringList{"1=-1 2=-2", "setting Sweep=-3; -4; "};
    // As the finding of a pipe that read fewer sweeps than a file: the sweeps that the outer one holds are none of
    // their own.
    QTest::newRow("sweeps inside another one, and a bad byte after them")
        << sweep + "<Sweep><Frequencies>1; 2; </Frequencies><Sweep/><Sweep><Values>-3; -4; </Values></Sweep>" + values
               + "</Sweep><Sweep><Userdata>" + QByteArray(10'000, 'x') + "\xff</Userdata>" + values + "</Sweep>"
        << QStringList{"1=-1 2=-2", "1=-1 2=-2"};
    // One date and one text stand where two are announced, so both are dropped while the sweep
    // itself stays. In the second sweep the count of 1 fits and the other text has no count, so
    // both are kept.
    QTest::newRow("a text that disagrees with its count")
        << "<Sweep><StartDate count='2'>2026-03-02T10:00:00.000</StartDate><Userdata count='2'>roof</Userdata>"
           "<Frequencies>1; 2; </Frequencies>"
               + values
               + "</Sweep><Sweep><StartDate count='1'>2026-03-02T10:00:03.000</StartDate><Userdata>mast</Userdata>"
               + values + "</Sweep>"
        << QStringList{"1=-1 2=-2", "1=-1 2=-2 'mast' from 2026-03-02T10:00:03.000"};
    // Entries count only as direct children of their block, which leaves out b and the curve
    // "rod". A later block overrides the entries that it repeats, such as Model and the profile,
    // and leaves others alone, such as the antenna.
    QTest::newRow("every settings block, each with its own entries only")
        << "<DocumentSettings><Userdata name='a'>1</Userdata><Note><Userdata name='b'>2</Userdata></Note>"
           "</DocumentSettings><DeviceSettings><Model>X</Model></DeviceSettings>"
           "<ProcessorSettings><CalibrationData type='antenna'>horn</CalibrationData>"
           "<Group><CalibrationData type='antenna'>rod</CalibrationData></Group><SweepProfile>p1</SweepProfile>"
           "</ProcessorSettings>"
               + sweep
               + "<DeviceSettings><Model>Y</Model><Serial>7</Serial></DeviceSettings>"
                 "<ProcessorSettings><SweepProfile>p2</SweepProfile></ProcessorSettings>"
        << QStringList{"1=-1 2=-2",        "metadata a=1", "setting Model=Y",
                       "setting Serial=7", "antenna horn", "profile p2"};
}

void ZdrDocumentTest::readersAgree()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, read);
    const QByteArray text = "<ZynDataRecording>" + content + "</ZynDataRecording>";
    // Both curves are known, so a reader that wrongly took "rod" from inside the group would show
    // it instead of failing to find it.
    OvZdrDocument::setCalibrationDatabases({{"antenna", {curve("horn", 5), curve("rod", 0)}}});
    for (const Reader reader : {Reader::Tree, Reader::Stream, Reader::Sequential}) {
        Input input(text, reader);
        const Document document = input.read();
        QVERIFY(document);
        QCOMPARE(readingTexts(*document), read);
    }
}

void ZdrDocumentTest::streamRewindsOnlyForEvictedSweeps()
{
    const int points = 100'000;
    QList<OvSweep> sweeps;
    // Thirteen sweeps of 100,000 points are one more than the cache holds.
    for (int i = 0; i < 13; ++i)
        sweeps.append(recordedSweep(i, points));
    Input input(OvTest::zdrRecording(sweeps));
    const Document document = input.read();
    // Opening the document may rewind the input too, so the counting starts anew here.
    input.rewinds = 0;

    for (int i = 0; i < sweeps.size(); ++i)
        QCOMPARE(document->sweepAt(i).constLast().value, -50.0 - i);
    // Sweep 1 is the oldest that is still held after sweep 12, and fetching it costs no rewinding.
    // Sweep 0 has been pushed out, and getting it back takes a single rewind.
    QCOMPARE(document->sweepAt(1).size(), points);
    QCOMPARE(input.rewinds, 0);
    QCOMPARE(document->sweepAt(0).constLast().value, -50.0);
    QCOMPARE(input.rewinds, 1);
}

void ZdrDocumentTest::streamDeliversASweepTooLargeToCache()
{
    // Too many points for the cache, which must not keep the reader from handing the sweep out
    // whole.
    const int points = 1'200'001;
    const QByteArray list = QByteArray("1; ").repeated(points);
    Input input("<ZynDataRecording><Sweep><Frequencies>" + list + "</Frequencies><Values>" + list
                + "</Values></Sweep></ZynDataRecording>");
    QCOMPARE(input.read()->sweepAt(0).size(), points);
}

void ZdrDocumentTest::streamLeavesTheSweepsItHandedOutAlone()
{
    // Lengths that grow and shrink, and a change of frequencies, which brings the lists back.
    QList<OvSweep> sweeps;
    // The index of a sweep is the length of the list so far. The first four start at 100 MHz and
    // the others at 200 MHz, and the one without points checks that nothing is left over from its
    // predecessor.
    for (const int points : {4, 6, 2, 2, 5, 0, 3})
        sweeps.append(recordedSweep(sweeps.size(), points, sweeps.size() < 4 ? 100 : 200));
    const QByteArray recording = OvTest::zdrRecording(sweeps);

    // One receiver keeps every sweep, the other drops each before it asks for the next.
    Input keepingInput(recording);
    Input droppingInput(recording);
    const Document keeping = keepingInput.read();
    const Document dropping = droppingInput.read();
    QList<OvSweep> kept;
    for (int i = 0; i < sweeps.size(); ++i) {
        kept.append(keeping->sweepAt(i));
        // Ends with each round, so the reader is free to use its memory again for the next sweep.
        // The kept sweeps are held on to meanwhile and must not change under that.
        const OvSweep dropped = dropping->sweepAt(i);
        QCOMPARE(dropped, kept.constLast());
        QCOMPARE(dropped.startTime(), sweeps.at(i).startTime());
    }

    // A receiver that changes its sweep has a copy of its own.
    OvSweep changed = dropping->sweepAt(1);
    // Writing to the copy must detach it from the document's own data: sweep 1, asked for again
    // below, still has to show its recorded level.
    changed.first().value = 1.0;
    QCOMPARE(dropping->sweepAt(2), kept.at(2));
    QCOMPARE(changed.constFirst().value, 1.0);
    QCOMPARE(dropping->sweepAt(1), kept.at(1));
    QCOMPARE(dropping->sweepAt(0), kept.at(0));

    for (int i = 0; i < sweeps.size(); ++i) {
        QCOMPARE(kept.at(i).size(), sweeps.at(i).size());
        for (int p = 0; p < sweeps.at(i).size(); ++p) {
            QCOMPARE(kept.at(i).at(p).value, sweeps.at(i).at(p).value);
            QCOMPARE(kept.at(i).at(p).frequency, sweeps.at(i).at(p).frequency);
            // The times of the points divide the 400 ms of a sweep in whole milliseconds: six
            // points are 66 ms apart, the last one at 330. For the sweep without points this loop
            // does not run, so there is no division by zero.
            QCOMPARE(kept.at(i).at(p).timestamp, quint32(p * (400 / sweeps.at(i).size())));
        }
    }
}

void ZdrDocumentTest::streamGivesEveryCallerTheSameSweeps_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("slowSweeps"); // after which the caller pauses, as one that works on them
    QTest::addColumn<int>("rewinds");

    QList<int> inTurn;
    for (int i = 0; i < Sweeps; ++i)
        inTurn.append(i);
    QTest::newRow("quick, in turn") << inTurn << 0 << 0;
    QTest::newRow("slow, in turn") << inTurn << Sweeps << 0;
    // The caller pauses for the first 40 sweeps and then hurries, so the pace changes in the
    // middle of one reading.
    QTest::newRow("slow, then quick") << inTurn << 40 << 0;
    // Going back beyond what the cache holds reads again from the start, once.
    QTest::newRow("slow, then back to the first") << (inTurn + QList<int>{0, 1, 2}) << Sweeps << 1;
    // Sweeps passed over on a jump are kept: going from 151 back to 30 needs no rewind. The
    // recording has 1,230,000 points, more than fit, so sweep 0 is gone once 299 has been read,
    // and it causes the one rewind.
    QTest::newRow("slow, with jumps") << QList<int>{0, 1, 2, 150, 151, 30, 31, 32, 299, 298, 200, 201, 0} << Sweeps
                                      << 1;
}

void ZdrDocumentTest::streamGivesEveryCallerTheSameSweeps()
{
    QFETCH(QList<int>, order);
    QFETCH(int, slowSweeps);
    QFETCH(int, rewinds);

    // More points than the cache holds, and frequencies that change, so that a sweep read out of turn would show.
    constexpr int Points = 4100;
    // Sweeps 100 to 199 start at 200 MHz, the others at 100 MHz, which makes two changes of the
    // list within the recording.
    const auto startMHz = [](int index) { return index / 100 == 1 ? 200 : 100; };
    // Built on the first row and shared by the later ones, since writing 300 sweeps of this size
    // is costly.
    static const QByteArray recording = [&] {
        QList<OvSweep> sweeps;
        for (int i = 0; i < Sweeps; ++i)
            sweeps.append(recordedSweep(i, Points, startMHz(i)));
        return OvTest::zdrRecording(sweeps);
    }();
    Input input(recording);
    const Document document = input.read();
    QCOMPARE(document->sweepCount(), Sweeps);
    // The rewinds made while opening and counting do not belong to the order under test.
    input.rewinds = 0;

    // A failed comparison in here leaves only this lambda and not the test function, which is why
    // the loop below asks currentTestFailed().
    const auto verifySweep = [&](int index) {
        const OvSweep sweep = document->sweepAt(index);
        QCOMPARE(sweep.size(), Points);
        QCOMPARE(sweep.constFirst().frequency, OvFrequency(startMHz(index), OvFrequency::MHz));
        // The points are 1 MHz apart, so the last one lies 4,099 MHz above the first.
        QCOMPARE(sweep.constLast().frequency, OvFrequency(startMHz(index) + Points - 1, OvFrequency::MHz));
        QCOMPARE(sweep.constLast().value, -50.0 - index);
        QCOMPARE(sweep.startTime(), OvTest::recordingEpoch().addSecs(index));
    };
    for (int k = 0; k < order.size() && !QTest::currentTestFailed(); ++k) {
        verifySweep(order.at(k));
        if (k < slowSweeps)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QCOMPARE(input.rewinds, rewinds);

    // Moving the reader by hand takes it from wherever the reading has gone.
    QVERIFY(document->readGeoData().isEmpty());
    // After the reset, one sweep is consumed behind the back of sweepAt(). An index must still
    // mean the same sweep afterwards, near the start as well as at the very end.
    document->resetStream();
    document->addCurrentStreamSweep();
    verifySweep(1);
    verifySweep(Sweeps - 1);
}

void ZdrDocumentTest::pointTimesFollowTheZone_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("stop");
    const auto at = [](int month, int day, int hour, int minute, int second, int msec) {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute, second, msec));
    };
    // Set in a zone with summer time.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QTest::newRow("within an hour") << at(6, 1, 10, 15, 0, 0) << at(6, 1, 10, 15, 0, 400);
    QTest::newRow("over an hour") << at(6, 1, 10, 59, 59, 500) << at(6, 1, 11, 0, 0, 500);
    // The clocks skip an hour, so only two seconds pass between these times and the four points
    // are 500 ms apart. Taking the difference of the clock readings would give an hour and two
    // seconds.
    QTest::newRow("into summer time") << at(3, 31, 1, 59, 59, 0) << at(3, 31, 3, 0, 1, 0);
    // The clocks repeat an hour, so 2 hours and 2 seconds pass, which makes steps of 1,800,500 ms.
    QTest::newRow("out of summer time") << at(10, 27, 1, 59, 59, 0) << at(10, 27, 3, 0, 1, 0);
    QTest::newRow("in the repeated hour") << at(10, 27, 2, 10, 0, 0) << at(10, 27, 2, 50, 0, 0);
    // The zone is a property of the whole process, and tzset() makes the C library take up the
    // change. It is set back so that the other tests are not affected.
    qputenv("TZ", "UTC");
    tzset();
}

void ZdrDocumentTest::pointTimesFollowTheZone()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, stop);
    // Set up before the zone is changed, so that it is restored even when a failed comparison
    // leaves the function early.
    const auto restoreZone = qScopeGuard([] {
        qputenv("TZ", "UTC");
        tzset();
    });
    qputenv("TZ", "Europe/Berlin");
    tzset();

    OvSweep sweep = recordedSweep(0);
    sweep.setStartTime(start);
    sweep.setStopTime(stop);
    const QByteArray text = OvTest::zdrRecording({sweep});
    // The elapsed time is divided by the number of points and not by the gaps between them, so the
    // last point lies one step before the stop time: 400 ms and four points give 0, 100, 200 and
    // 300.
    const auto step = quint32(start.msecsTo(stop) / sweep.size());
    for (const Reader reader : {Reader::Tree, Reader::Stream}) {
        Input input(text, reader);
        const OvSweep read = input.read()->sweepAt(0);
        QCOMPARE(read.startTime(), start);
        QCOMPARE(read.size(), sweep.size());
        for (int i = 0; i < read.size(); ++i)
            QCOMPARE(read.at(i).timestamp, i * step);
    }
}

void ZdrDocumentTest::readsEveryFormOfANumber_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("written"); ///< the item in the file, if not in UTF-8
    // Next to plain numbers there are some that lie between two doubles, such as 9007199254740993,
    // some beyond the range of a double on either side, and some that are no numbers. The text
    // "1;2" stays one item, because a separator is a semicolon followed by a space.
    const char *const items[] = {
        "-75.1234",
        "4.35e-05",
        "1E5",
        "+1",
        ".5",
        "1.",
        "-0",
        "007",
        " 2",
        "3 ",
        "nan",
        "-inf",
        "1e400",
        "1e-400",
        "2.5e-320",
        "0x10",
        "1,5",
        "1;2",
        "1e",
        "--1",
        "1e+0022",
        "1e23",
        "123456789",
        "9007199254740993",
        "0.1",
        "0.3",
        "1e-22",
        "4.9e-324",
        "12345678901234567890",
        "0.000000000000000000001",
        "12345678",
        "0.12345678",
        "6000000000",
        "123456789.123456789",
        "9999999999999999999",
        "-1.5e3",
        // Beyond ASCII, beside the same numbers in it.
        "\u2212"
        "72",
        "\u2212"
        "72.5e\u2212"
        "3",
        "\u3000"
        "72",
        "72\u3000",
        "\u2000-72",
        "-72\u202f",
        "\u1680-72",
        "-72\u2028",
        "\u00a0-72",
        "-72\u00b5",
        "\u0661\u0662",
        "\uff17\uff12",
        "1\u0135",
        "\U0001d7d8",
    };
    for (const char *item : items)
        QTest::newRow(item) << QString::fromUtf8(item) << QByteArray();
    // The file spells the character as a reference, so the text written differs from the item
    // whose value is expected.
    QTest::newRow("a character reference to a minus") << QString::fromUtf8("\u2212"
                                                                           "72")
                                                      << QByteArray("&#x2212;72");
    QTest::newRow("a character reference to a space") << QString::fromUtf8("\u3000"
                                                                           "-72")
                                                      << QByteArray("&#x3000;-72");
}

void ZdrDocumentTest::readsEveryFormOfANumber()
{
    QFETCH(QString, item);
    QFETCH(QByteArray, written);
    // Compares the bits of two doubles, because nan is not equal to itself and -0 is equal to 0.
    // Copying the bytes is the permitted way to look at them as an integer.
    const auto bits = [](double value) {
        quint64 word = 0;
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    // Every reader takes a number as QString::toDouble() does, to the last bit, a level as well as a frequency.
    const QByteArray listed = (written.isNull() ? item.toUtf8() : written) + "; 2; ";
    // The second item, a plain 2, shows that an odd item before it does not change how the list is
    // split.
    const QByteArray text = "<ZynDataRecording><Sweep><Frequencies>" + listed + "</Frequencies><Values>" + listed
                            + "</Values></Sweep></ZynDataRecording>";
    // For an item that is no number this is 0, and the reader must give 0 as well instead of
    // leaving the item out.
    const double expected = item.toDouble();
    for (const Reader reader : {Reader::Tree, Reader::Stream, Reader::Sequential}) {
        // The input lives until the end of this statement and so longer than the document that
        // reads from it; the sweep is then the test's own.
        const OvSweep sweep = Input(text, reader).read()->sweepAt(0);
        QCOMPARE(sweep.size(), 2);
        QCOMPARE(bits(sweep.first().value), bits(expected));
        QCOMPARE(sweep.first().frequency, OvFrequency(expected, OvFrequency::Hz));
    }
}

void ZdrDocumentTest::readsAListGivenInFragments()
{
    QFETCH(int, reader);
    // A comment, a character reference and a CDATA section cut the text in several places: in a number, in a
    // separator, and between items. A character beyond Latin-1 is no digit, whatever its low byte says, and a minus
    // sign beyond ASCII stays with the digits after the cut.
    Input input("<ZynDataRecording><Sweep><Frequencies>1; 2; 3; 4; 5; 6; 7; 8; 9; </Frequencies>"
                "<Values count='9'>1\xc4\xb5; -1.5; 2.25; 2<!-- cut -->5; 3;<!---->  4&#46;25; <![CDATA[6; ]]>-7; "
                "\xe2\x88\x92<!-- cut -->8; </Values></Sweep></ZynDataRecording>",
                Reader(reader));
    const OvSweep sweep = input.read()->sweepAt(0);
    QList<double> levels;
    for (const OvMeasurementValue &point : sweep)
        levels.append(point.value);
    // The first item ends in U+0135, whose low byte is that of the digit 5, and therefore counts
    // as 0 and not as 15. The 2 and the 5 on both sides of the comment join to 25, the reference
    // supplies the point of 4.25, and the minus sign keeps its 8.
    QCOMPARE(levels, (QList<double>{0, -1.5, 2.25, 25, 3, 4.25, 6, -7, -8}));
}

int main(int argc, char **argv)
{
    // Four arguments are the program, the marker, the path and the way of reading. This has to
    // come before the test set-up, since a child only reads one file, prints its three lines and
    // must not run the tests again.
    if (argc == 4 && std::strcmp(argv[1], ChildReading) == 0) {
        QCoreApplication application(argc, argv);
        return readInChild(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    }
    // Declared ahead of the application, so it is in place when the application starts and is
    // still there when it ends.
    const OvTest::Environment environment;
    OvTestApplication application(argc, argv);
    ZdrDocumentTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_zdrdocument.moc"

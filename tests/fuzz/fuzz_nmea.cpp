// Cuts a GPS logger's byte stream into sentences, whole and in two pieces, and parses each sentence.

#include "core/device/gps/ovnmea_p.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

using OvFuzz::require;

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    const QByteArray bytes = OvFuzz::bytesOf(data, size);
    const QByteArrayList sentences = cut({bytes});
    const int middle = bytes.size() / 2;
    require(cut({bytes.left(middle), bytes.mid(middle)}) == sentences, "a stream cut in two gives the same sentences");

    for (const QByteArray &sentence : sentences) {
        require(sentence.lastIndexOf(OvNmea::SentenceStart) == 0, "a sentence holds one start");
        require(sentence.indexOf(OvNmea::LineEnd) == sentence.size() - 2, "a sentence holds one line end");

        using Parser = int (*)(const QByteArray &, OvGeoData &);
        for (Parser parse : {&OvNmea::parseRmc, &OvNmea::parseGga, &OvNmea::parseSensorData}) {
            OvGeoData record;
            const int result = parse(sentence, record);
            require(result <= 0 || result == sentence.size(), "a parsed sentence is taken whole");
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
    return 0;
}

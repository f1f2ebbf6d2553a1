#include "core/device/accessories/ovpreamptable.h"

#include "core/ovcorelogging_p.h"

#include <QMap>
#include <QVector>

namespace {

constexpr quint8 Separator = 0x55;
constexpr int LatestStart = 9;
constexpr int ModelSize = 8;
constexpr int LevelSize = 2;
constexpr int LevelStepsPerDb = 128;
constexpr int MillidecibelsPerDb = 1000;

struct BandLayout
{
    int version;
    int frequencySize; ///< Of the start and of the step.
    int countSize;
    qint64 hertzPerUnit;

    int size() const { return 2 * frequencySize + countSize; }
};

constexpr BandLayout BandLayouts[] = {{1, 2, 1, 100'000}, {2, 4, 2, 10}};

struct Band
{
    qint64 startHz;
    qint64 stepHz;
    quint32 points;
};

class TableReader
{
public:
    TableReader(const QByteArray &raw, int pos)
        : m_raw(raw)
        , m_pos(pos)
    {
    }

    bool has(qint64 size) const { return size <= m_raw.size() - m_pos; }

    quint32 number(int size)
    {
        m_pos += size;
        return OvPreampTable::readNumber(m_raw, m_pos - size, size);
    }

    QString text(int size)
    {
        const QByteArray padded = m_raw.mid(m_pos, size);
        m_pos += size;
        return QString::fromLatin1(padded.constData());
    }

    void separator()
    {
        const quint32 byte = number(1);
        if (byte != Separator)
            qCDebug(lcOvCore, "error at pos %d: got 0x%x, expected separator", m_pos - 1, byte);
    }

private:
    const QByteArray &m_raw;
    int m_pos;
};

QVector<Band> readBands(TableReader &reader, int version, quint32 count)
{
    const auto layout = std::find_if(std::begin(BandLayouts), std::end(BandLayouts),
                                     [version](const BandLayout &row) { return row.version == version; });
    if (layout == std::end(BandLayouts) || !reader.has(qint64(count) * layout->size()))
        return {};

    QVector<Band> bands(static_cast<int>(count));
    const qint64 hertzPerKHz = OvFrequency::factorForUnit(OvFrequency::kHz);
    for (int i = 0; i < bands.size(); ++i) {
        Band &band = bands[i];
        band.startHz = reader.number(layout->frequencySize) * layout->hertzPerUnit;
        band.stepHz = reader.number(layout->frequencySize) * layout->hertzPerUnit;
        band.points = reader.number(layout->countSize);
        qCDebug(lcOvCore, "band %d, start=%u kHz, step=%u kHz, points=%u", i, uint(band.startHz / hertzPerKHz),
                uint(band.stepHz / hertzPerKHz), band.points);
    }
    return bands;
}

/// The correction that undoes the stored gain, cut to whole thousandths of a dB.
double levelOf(quint32 word)
{
    return double(-int(word) * MillidecibelsPerDb / LevelStepsPerDb) / MillidecibelsPerDb;
}

QMap<OvFrequency, double> readLevels(TableReader &reader, const QVector<Band> &bands)
{
    QMap<OvFrequency, double> levels;
    for (const Band &band : bands) {
        for (quint32 point = 0; point < band.points && reader.has(LevelSize); ++point) {
            const OvFrequency frequency(band.startHz + point * band.stepHz, OvFrequency::Hz);
            const double level = levelOf(reader.number(LevelSize));
            qCDebug(lcOvCore, "setting level at %s to %f dB", qUtf8Printable(frequency.toDisplayString()), level);
            levels.insert(frequency, level);
        }
    }
    return levels;
}

} // namespace

OvCalibrationData OvPreampTable::parse(const QByteArray &raw)
{
    const int mark = raw.indexOf(char(Separator));
    const int start = mark < 0 ? LatestStart : qMin(mark, LatestStart);
    qCDebug(lcOvCore, "skipped %d bytes", start);

    TableReader reader(raw, start + 1);
    const int version = qint8(reader.number(1));
    qCDebug(lcOvCore, "version: %d", version);
    reader.separator();
    const QString model = reader.text(ModelSize);
    qCDebug(lcOvCore, "model: %s", qUtf8Printable(model));
    reader.separator();
    const quint32 serial = reader.number(sizeof(quint32));
    qCDebug(lcOvCore, "serial: %u", serial);
    reader.separator();
    const quint32 bandCount = reader.number(sizeof(quint32));
    qCDebug(lcOvCore, "bands: %u", bandCount);
    const QVector<Band> bands = readBands(reader, version, bandCount);

    OvCalibrationData curve;
    curve.setType(OvCalibrationData::Preamplifier);
    curve.setLabel(QStringLiteral("Ovrenta AG LNQ71 %1-%2").arg(model, QString::number(serial)));
    curve.setLevel(readLevels(reader, bands));
    return curve;
}

quint32 OvPreampTable::readNumber(const QByteArray &data, int pos, int size)
{
    quint32 value = 0;
    for (qint64 i = pos; i < qint64(pos) + size; ++i)
        value = value << 8 | (i >= 0 && i < data.size() ? quint8(data.at(int(i))) : 0);
    return value;
}

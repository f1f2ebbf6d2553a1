// The import of channel lists exported from the EFIS frequency database.

#include "data/channels/ovchannelinfo.h"

#include "data/ovdatalogging_p.h"

#include <QDate>
#include <QIODevice>

#include <algorithm>
#include <vector>

namespace {

// Column positions in a row, counted from 0. They are read with at(), which needs an existing
// index, so readEntries() first drops rows with fewer than MinimumFieldCount fields; 10 fields
// cover the highest index used here, 6.
enum Field {
    PairedField = 0,
    RangeField = 1, ///< the downlink of a paired allocation
    UplinkField = 2,
    LabelField = 4,
    ValidFromField = 5,
    ValidUntilField = 6,
    MinimumFieldCount = 10,
};

/// A rest of up to this many bytes cannot be a line.
constexpr qint64 IgnoredTail = 5;
/// Allocations of one direction that are at most this far apart share a group.
constexpr qint64 MaximumGroupGapHz = 10'000'000;

// One allocation in one direction: a paired row yields two of these, an unpaired row one.
struct EfisEntry
{
    enum Direction { Unpaired, Uplink, Downlink };

    OvFrequency begin;
    OvFrequency end;
    QString label;
    Direction direction = Unpaired;
};

QList<QByteArray> parseEfisLine(const QByteArray &line)
{
    QList<QByteArray> fields = line.split(';');
    for (QByteArray &field : fields) {
        if (field.startsWith('"'))
            field.remove(0, 1);
        if (field.endsWith('"'))
            field.chop(1);
    }
    return fields;
}

/// Reads "790 - 862 MHz". An edge without a unit takes that of the other, or else megahertz.
void parseEfisFrequencyRange(EfisEntry *entry, const QByteArray &text)
{
    // Without a dash there is one piece, which is then both first and last, so begin and end
    // become equal.
    const QList<QByteArray> pieces = text.split('-');
    const std::pair<QByteArray, OvFrequency *> edges[] = {{pieces.first().trimmed(), &entry->begin},
                                                          {pieces.last().trimmed(), &entry->end}};

    OvFrequency::Unit unit = OvFrequency::MHz;
    for (const auto &[edgeText, edge] : edges) {
        if (const int blank = edgeText.lastIndexOf(' '); blank >= 0) {
            *edge = OvFrequency(edgeText.constData());
            unit = OvFrequency::unitForSuffix(edgeText.constData() + blank + 1);
        }
    }
    if (unit == OvFrequency::NoUnit)
        return;
    // Only edges that are still null are filled, so one with its own unit keeps it. For "790 - 862
    // MHz" the first loop sets the end and the unit, and this one makes the begin 790 MHz.
    for (const auto &[edgeText, edge] : edges) {
        if (edge->isNull())
            edge->setValue(edgeText.toDouble(), unit);
    }
}

bool isValidOn(const QList<QByteArray> &fields, const QDate &day)
{
    const auto date = [&](Field field) {
        return QDate::fromString(QString::fromLatin1(fields.at(field)), QStringLiteral("yyyy-MM-dd"));
    };
    const QDate from = date(ValidFromField);
    const QDate until = date(ValidUntilField);
    // Both days are inclusive. A start date that does not parse means no lower limit, but an end
    // date is required, so a row of column titles is skipped as well.
    return (!from.isValid() || from <= day) && until.isValid() && day <= until;
}

std::vector<EfisEntry> readEntries(QIODevice &io)
{
    // Taken once, so that all rows are judged by the same day even if the import runs past
    // midnight.
    const QDate today = QDate::currentDate();
    std::vector<EfisEntry> entries;
    while (io.bytesAvailable() > IgnoredTail) {
        const QByteArray line = io.readLine();
        if (line.isEmpty()) // a read error
            break;
        const QList<QByteArray> fields = parseEfisLine(line);
        if (fields.count() < MinimumFieldCount || !isValidOn(fields, today))
            continue;

        // The reference into the vector holds only until the next emplace_back(), so each call
        // completes its entry before another is added.
        const auto add = [&](EfisEntry::Direction direction, Field range) {
            EfisEntry &entry = entries.emplace_back();
            entry.label = QString::fromUtf8(fields.at(LabelField));
            entry.direction = direction;
            parseEfisFrequencyRange(&entry, fields.at(range));
        };
        // Any other value than "yes" or "no", in whatever letter case, adds nothing for the row.
        const QByteArray paired = fields.at(PairedField).toLower();
        if (paired == "yes") {
            add(EfisEntry::Uplink, UplinkField);
            add(EfisEntry::Downlink, RangeField);
        } else if (paired == "no") {
            add(EfisEntry::Unpaired, RangeField);
        }
    }
    return entries;
}

OvChannelInfo *appendRange(OvChannelInfo *parent, OvChannelInfo::RangeType type, const EfisEntry &entry,
                           const QString &label)
{
    // The constructor only records the parent; appendChild() makes the node a child and hands over
    // its ownership, so the returned pointer is not to be deleted.
    auto *node = new OvChannelInfo(parent, type, entry.begin, entry.end, label, true);
    parent->appendChild(node);
    return node;
}

/// Gathers runs of neighbouring allocations of one direction in groups below the root.
class Grouper
{
public:
    Grouper(OvChannelInfo *root, const QString &label)
        : m_root(root)
        , m_label(label)
    {
    }

    /// The entries must come in the order of their begin.
    OvChannelInfo *groupFor(const EfisEntry &entry)
    {
        // With a group ending at 960 MHz, an entry from 965 MHz joins it (gap 5 MHz) and one from
        // 971 MHz opens a new group (gap 11 MHz). Overlapping entries give a negative gap and
        // join. The begin of a group is never lowered, which is why the entries must be sorted.
        if (!m_group || entry.begin - m_group->endFrequency() > OvFrequency(MaximumGroupGapHz, OvFrequency::Hz))
            m_group = appendRange(m_root, OvChannelInfo::Generic, entry, m_label);
        else if (entry.end > m_group->endFrequency())
            m_group->setData(OvChannelInfo::StopFrequencyColumn, entry.end.intValue());
        return m_group;
    }

private:
    OvChannelInfo *m_root;
    OvChannelInfo *m_group = nullptr;
    QString m_label;
};

} // namespace

bool OvChannelInfo::fromEfisCSV(QIODevice *io, OvChannelInfo *root)
{
    // The root is first touched after the entries are known to exist, so a false return leaves it
    // unchanged.
    if (!io || !io->isReadable()) {
        qCDebug(lcOvData, "io is not readable");
        return false;
    }
    std::vector<EfisEntry> entries = readEntries(*io);
    if (entries.empty()) {
        qCDebug(lcOvData, "entries list is empty");
        return false;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const EfisEntry &a, const EfisEntry &b) { return a.begin < b.begin; });

    // One grouper per direction, so that an uplink entry sorted between two downlinks does not end
    // the downlink group.
    Grouper uplinks(root, QStringLiteral("Uplink"));
    Grouper downlinks(root, QStringLiteral("Downlink"));
    OvFrequency highestEnd;
    for (const EfisEntry &entry : entries) {
        OvChannelInfo *parent = root;
        if (entry.direction != EfisEntry::Unpaired)
            parent = (entry.direction == EfisEntry::Uplink ? uplinks : downlinks).groupFor(entry);
        appendRange(parent, Provider, entry, entry.label);
        // The order by begin says nothing about the ends: after 100 - 200 MHz may come 150 - 160
        // MHz. The maximum is therefore tracked separately, while the lowest begin is simply that
        // of the first entry.
        highestEnd = qMax(highestEnd, entry.end);
    }
    root->setData(StartFrequencyColumn, entries.front().begin.intValue());
    root->setData(StopFrequencyColumn, highestEnd.intValue());
    return true;
}

/*
 * Writes a recording through one QXmlStreamWriter; while that has no device, nothing goes out.
 * Settings and metadata must be in the header before the head is written, because the opening
 * blocks are written from it just once. Each sweep then passes through a short history, and a flag
 * shared by the writing methods tells whether the next sweep may leave out its lists.
 */
#include "core/recording/zdr/ovzdrdocument_p.h"
#include "core/values/ovfileio.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr int MaxHeldSweeps = 11;

QString currentTimeText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

/// Whether a reader can take the frequencies and antenna gains of \a sweep from \a previous.
bool sharesLists(const OvSweep &sweep, const OvSweep &previous)
{
    // The four-iterator form also compares lengths, so sweeps with different numbers of values
    // never share lists.
    return std::equal(sweep.cbegin(), sweep.cend(), previous.cbegin(), previous.cend(),
                      [](const OvMeasurementValue &a, const OvMeasurementValue &b) {
                          return a.frequency == b.frequency && a.extra == b.extra;
                      });
}

} // namespace

bool OvZdrDocument::setOutputDevice(QIODevice *device)
{
    if (!d->writer || !Ov::ensureWritable(device))
        return false;
    // A new device has received no lists yet, so its first sweep must carry them.
    if (device != d->writer->device())
        d->readerHasLastLists = false;
    d->writer->setDevice(device);
    return true;
}

void OvZdrDocument::addMetadata(QMap<QString, QString> metadata)
{
    d->header.metadata.insert(metadata);
}

void OvZdrDocument::addSettings(OvSweepProcessor *processor)
{
    if (processor && processor->device())
        d->header.capture(*processor);
}

void OvZdrDocument::startWriter()
{
    if (!d->isWriting())
        return;
    if (d->header.started.isEmpty())
        d->header.started = currentTimeText();
    d->writer->writeStartDocument();
    d->writer->writeStartElement(OvZdr::RootTag);
    d->header.writeOpeningBlocks(*d->writer);
}

void OvZdrDocument::writeSweep(const OvSweep &sweep)
{
    if (!d->writer)
        return;
    const bool withLists = !d->readerHasLastLists || d->sweeps.isEmpty() || !sharesLists(sweep, d->sweeps.constLast());
    writeSweep(sweep, withLists, withLists);
    // Set after the call, because the overload clears the flag when it writes lists. Without a
    // device it stays false, so the next sweep written carries its lists.
    d->readerHasLastLists = d->isWriting();

    if (d->sweeps.size() == MaxHeldSweeps)
        d->sweeps.removeFirst();
    d->sweeps.append(sweep);
}

void OvZdrDocument::forgetUnwrittenSweep()
{
    d->readerHasLastLists = false;
}

void OvZdrDocument::writeSweep(const OvSweep &sweep, bool writeFrequencies, bool writeAntennaGain)
{
    if (!d->isWriting())
        return;
    OvZdr::writeSweep(*d->writer, sweep, writeFrequencies, writeAntennaGain);
    if (writeFrequencies || writeAntennaGain)
        d->readerHasLastLists = false;
}

int OvZdrDocument::writeSweeps()
{
    for (int i = 0; i < d->sweeps.size(); ++i) {
        // The first held sweep carries its lists whatever went out before, so the repeated run can
        // be read by itself.
        const bool withLists = i == 0 || !sharesLists(d->sweeps.at(i), d->sweeps.at(i - 1));
        writeSweep(d->sweeps.at(i), withLists, withLists);
    }
    d->readerHasLastLists = d->isWriting();
    return d->sweeps.size();
}

void OvZdrDocument::closeWriter()
{
    if (!d->isWriting())
        return;
    if (d->header.stopped.isEmpty())
        d->header.stopped = currentTimeText();
    if (!d->header.started.isEmpty())
        d->header.writeClosingBlock(*d->writer);
    // Ends the elements still open, the root included. Dropping the device then makes isWriting()
    // false, so a second close does nothing.
    d->writer->writeEndDocument();
    d->writer->setDevice(nullptr);
}

bool OvZdrDocument::hasWriteError() const
{
    return d->writer && d->writer->hasError();
}

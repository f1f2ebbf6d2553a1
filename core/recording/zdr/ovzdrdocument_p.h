#pragma once

#include "core/recording/zdr/ovzdrdocument.h"
#include "core/recording/zdr/ovzdrheader_p.h"
#include "core/recording/zdr/ovzdrsweepstream_p.h"

#include <QXmlStreamWriter>

class OvZdrDocumentPrivate
{
public:
    bool isWriting() const { return writer && writer->device(); }

    OvZdr::Header header;
    /// Reading: all sweeps, unless the stream serves them. Writing: the last few.
    QList<OvSweep> sweeps;
    /// Whether the lists last written to the device are those of the last of the sweeps.
    bool readerHasLastLists = false;
    /// Reading: the sweeps left out, since their lists disagree with their counts.
    int leftOutSweeps = 0;
    std::unique_ptr<QXmlStreamWriter> writer;   ///< Only in writing documents.
    std::unique_ptr<OvZdr::SweepStream> stream; ///< Only in stream documents.
};

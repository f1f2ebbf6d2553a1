// Reads a channel range element, with its mirrors and definitions, and an allocation list exported as CSV,
// and checks that the trees keep their rows and bounds.

#include "core/values/ovxml.h"
#include "data/channels/ovchannelinfo.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QBuffer>
#include <QDomDocument>

namespace {

using OvFuzz::require;

/// The nodes of \a node's tree, each checked for its row.
int checkedNodes(const OvChannelInfo &node)
{
    int count = 1;
    for (int row = 0; row < node.childCount(); ++row) {
        const OvChannelInfo *child = node.child(row);
        require(child->row() == row && child->parent() == &node, "every channel knows its place");
        count += checkedNodes(*child);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    QByteArray bytes = OvFuzz::bytesOf(data, size);

    QDomDocument document;
    if (Ov::setXmlContent(document, bytes)) {
        QDomElement range = document.documentElement();
        OvChannelInfo root;
        OvChannelInfo::processXmlElement(&range, &root, true, true, true);
        // Each read generates at most a million channels, mirror copies included, beside what the file names.
        require(checkedNodes(root) <= OvChannelInfo::MaximumGeneratedChannels * 2 + int(size) + 1,
                "a read stays within its bound");
    }

    QBuffer list(&bytes);
    list.open(QIODevice::ReadOnly);
    OvChannelInfo allocations;
    OvChannelInfo::fromEfisCSV(&list, &allocations);
    checkedNodes(allocations);
    return 0;
}

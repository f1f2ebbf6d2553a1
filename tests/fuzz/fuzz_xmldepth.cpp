// Holds the depth check in front of every DOM reader against the tree that QDomDocument builds of the same bytes:
// a file that the check lets through builds no deeper than the bound, and one that it refuses builds deeper.

#include "core/values/ovxml.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QDomDocument>
#include <QIODevice>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

using OvFuzz::require;

/// Enough stack for the DOM to build any tree of these inputs that the brake below lets it.
constexpr uint BigStack = 512u << 20;

/// How deep the tree below \a root goes, without recursion: elements count, and so does any other node that holds
/// children, such as an entity reference; a text or an empty entity reference does not.
int treeDepth(const QDomNode &root)
{
    int deepest = 0;
    int depth = 1;
    QDomNode node = root.firstChild();
    while (!node.isNull()) {
        if (node.isElement() || node.hasChildNodes())
            deepest = std::max(deepest, depth);
        if (node.hasChildNodes()) {
            node = node.firstChild();
            ++depth;
            continue;
        }
        for (; node.nextSibling().isNull() && depth > 1; --depth)
            node = node.parentNode();
        node = node.nextSibling();
    }
    return deepest;
}

/// How deep the last children of \a root go: the branch that the DOM is building while it parses.
int lastBranchDepth(const QDomNode &root)
{
    int depth = 0;
    for (QDomNode node = root.lastChild(); !node.isNull(); node = node.lastChild())
        ++depth;
    return depth;
}

/// Hands the DOM its bytes four at a time, and none once the branch it is building is deeper than a bound, so that
/// it builds a tree deeper than the bound, where it would, without building one that no stack holds.
class BrakedBytes : public QIODevice
{
public:
    BrakedBytes(const QByteArray &bytes, const QDomDocument &document, int bound)
        : m_bytes(bytes)
        , m_document(document)
        , m_bound(bound)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool braked() const { return m_braked; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        m_braked = m_braked || lastBranchDepth(m_document) > m_bound;
        if (m_braked || m_at >= m_bytes.size())
            return -1;
        // Four bytes hold what the DOM's input source looks at for a byte-order mark, and at least one character in
        // any encoding: a read that gives none ends its document.
        const qint64 size = std::min({maxSize, qint64(m_bytes.size() - m_at), qint64(4)});
        std::copy_n(m_bytes.constData() + m_at, size, data);
        m_at += size;
        return size;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    const QDomDocument &m_document;
    const int m_bound;
    qint64 m_at = 0;
    bool m_braked = false;
};

struct Built
{
    int depth = 0;
    bool braked = false;
    bool parsed = false;
};

/// What the DOM builds of \a xml read through BrakedBytes with \a bound.
Built buildBraked(const QByteArray &xml, int bound)
{
    QDomDocument document;
    BrakedBytes bytes(xml, document, bound);
    Built built;
    built.parsed = document.setContent(&bytes, false);
    built.depth = treeDepth(document);
    built.braked = bytes.braked();
    return built;
}

/// What QDomDocument::setContent() itself builds of \a xml.
Built buildWhole(const QByteArray &xml)
{
    QDomDocument document;
    Built built;
    built.parsed = document.setContent(xml, false);
    built.depth = treeDepth(document);
    return built;
}

/// Runs \a work on a thread with a stack big enough for the DOM's recursion, in parsing and in freeing a tree.
template<typename Work>
void onBigStack(Work work)
{
    const std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(BigStack);
    thread->start();
    thread->wait();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    const QByteArray xml = OvFuzz::bytesOf(data, size);
    // A small bound as well, so that short inputs reach it.
    constexpr int SmallBound = 3;
    const bool withinSmall = Ov::isWithinXmlDepth(xml, SmallBound);
    const bool within = Ov::isWithinXmlDepth(xml);

    Built braked;
    onBigStack([&] { braked = buildBraked(xml, Ov::MaxXmlDepth + 1); });
    require(within == (braked.depth <= Ov::MaxXmlDepth), "the check refuses exactly what the DOM builds too deep");
    require(withinSmall == (braked.depth <= SmallBound), "the check refuses exactly what the DOM builds too deep");
    require(!braked.braked || braked.depth > Ov::MaxXmlDepth, "the brake holds only a tree that is too deep");
    if (within) {
        // The bytes handed over four at a time build as deep a tree as the whole of them, and are as well-formed.
        // The texts may differ where a byte that its encoding cannot read falls at the end of four.
        const Built whole = buildWhole(xml);
        require(whole.depth == braked.depth && whole.parsed == braked.parsed,
                "the DOM reads the braked bytes as it reads them whole");
    }
    return 0;
}

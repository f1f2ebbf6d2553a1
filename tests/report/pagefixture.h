#pragma once

// Drives single report pages the way a document does, with recordings of known levels.

#include "core/recording/replay/ovreplaydevice.h"
#include "core/recording/replay/ovreplayprocessor.h"
#include "core/sweep/limits/ovlimituserdefined.h"
#include "data/manager/ovdatamanager.h"
#include "report/pages/ovzrtpage.h"
#include "tests/support/ovtestrecording.h"

#include <QTest>

#include <functional>

namespace OvTest {

inline OvFrequency mhz(double megahertz)
{
    return OvFrequency(megahertz, OvFrequency::MHz);
}

/// Sweep \a number from 100 to 200 MHz in steps of 1 MHz: -80 dBm, but for the \a levels by megahertz.
inline OvSweep sweepWith(int number, const QMap<int, double> &levels)
{
    OvSweep sweep = recordedSweep(number, 101);
    for (OvMeasurementValue &point : sweep)
        point.value = levels.value(int(point.frequency.intValue(OvFrequency::MHz)), -80.0);
    return sweep;
}

/// Gives the data manager a limit that is flat up to 1 GHz.
inline void addFlatLimit(const QString &name, double level, int unit, double beginMHz = 0.0)
{
    auto *limit = new OvLimitUserdefined(name, QString(), mhz(beginMHz), mhz(1000), unit);
    limit->addSection(limit->begin(), limit->end(), level, level, OvLimitUserdefined::LinearInterpolation);
    OvDataManager::instance()->addInternalLimit(limit);
}

/// A parsed element, with the document that it needs.
struct Xml
{
    explicit Xml(const QString &text)
    {
        if (!document.setContent(text))
            qFatal("not XML: %s", qPrintable(text));
        root = document.documentElement();
    }

    QDomDocument document;
    QDomElement root;
};

/// \a node as a text that does not depend on the order of attributes.
inline QString canonical(const QDomNode &node)
{
    if (!node.isElement())
        return node.nodeValue();
    QStringList parts;
    const QDomNamedNodeMap attributes = node.attributes();
    for (int i = 0; i < attributes.size(); ++i)
        parts.append(attributes.item(i).nodeName() + '=' + attributes.item(i).nodeValue());
    parts.sort();
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        parts.append(canonical(child));
    return node.nodeName() + '(' + parts.join(' ') + ')';
}

/// What \a page writes back after reading \a text.
inline QString rewritten(OvZrtPage &page, const QString &text)
{
    const Xml xml(text);
    page.setTemplate(xml.root);
    return canonical(page.rewriteTemplateNode(xml.root));
}

struct PageResult
{
    /// The rows below the header of table number \a index, each as "cell|cell[class]|...".
    QStringList rows(int index = 0) const
    {
        QStringList rows;
        const QDomElement header = block.elementsByTagName("table").at(index).firstChildElement("tr");
        for (QDomElement row = header.nextSiblingElement(); !row.isNull(); row = row.nextSiblingElement()) {
            QStringList cells;
            for (QDomElement cell = row.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement())
                cells.append(cell.text() + (cell.hasAttribute("class") ? '[' + cell.attribute("class") + ']' : ""));
            rows.append(cells.join('|'));
        }
        return rows;
    }

    QImage image(int index = 0) const
    {
        return images.value(block.elementsByTagName("img").at(index).toElement().attribute("src"));
    }

    QDomDocument block;
    QMap<QString, QImage> images;
    QStringList errors;
};

/// Plays \a sweeps to \a page. \a inspect is called when the page has rendered and still has the processor.
inline PageResult run(OvZrtPage &page, const QList<OvSweep> &sweeps, const std::function<void()> &inspect = {})
{
    PageResult result;
    QObject owner;
    QObject::connect(&page, &OvZrtObject::error, &owner, [&](const QString &text) { result.errors.append(text); });

    OvReplayDevice device(
        "OvZUK4VorantixDevice",
        {{"StartFrequency", 100}, {"StopFrequency", 200}, {"CenterFrequency", 150}, {"SpanFrequency", 100}}, 0, {},
        OvFrequency());
    OvReplayProcessor processor(&device, {}, sweeps);
    page.setProcessor(&processor);
    processor.startPlayback();
    while (!sweeps.isEmpty() && processor.advancePlayback()) {
    }
    page.updateContent();
    if (inspect)
        inspect();
    page.setProcessor(nullptr);

    result.block = page.result(result.images);
    return result;
}

inline PageResult run(OvZrtPage &page, const QString &text, const QList<OvSweep> &sweeps,
                      const std::function<void()> &inspect = {})
{
    page.setTemplate(Xml(text).root);
    return run(page, sweeps, inspect);
}

template<typename Predicate>
int countPixels(const QImage &image, Predicate matches)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += matches(image.pixelColor(x, y));
    }
    return count;
}

} // namespace OvTest

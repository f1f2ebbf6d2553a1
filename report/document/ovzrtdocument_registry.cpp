/*
 * Holds the maps, shared by all OvZrtDocument objects, that lead from a page's tag name to the
 * functions for it, and registers the default page classes under their tags.
 */
#include "report/document/ovzrtdocument.h"

#include "report/limits/ovzrtlimitpage.h"
#include "report/pages/ovzrtchannelpowerpage.h"
#include "report/pages/ovzrtdaylogpage.h"
#include "report/pages/ovzrthistogrampage.h"
#include "report/pages/ovzrtspectrumpage.h"
#include "report/pages/ovzrtstandardpage.h"
#include "report/pages/ovzrtwaterfallpage.h"

QMap<QString, OvZrtPage *(*)(QObject *)> OvZrtDocument::m_pageBuilders;
QMap<QString, bool (*)(OvGraphicsScene *, QDomElement &)> OvZrtDocument::m_templateBuilders;

void OvZrtDocument::registerDefaultPageClasses()
{
    // This one tag stands for the whole set: while the map holds it, the call registers nothing.
    if (m_pageBuilders.contains(QStringLiteral("spectrumpage")))
        return;

    registerPageClass<OvZrtStandardPage>(QStringLiteral("titlepage"));
    // The tag that fillScenePage() gives to scenes no builder accepts; it shares its class with
    // the title page.
    registerPageClass<OvZrtStandardPage>(QStringLiteral("custompage"));
    registerPageClass<OvZrtSpectrumPage>(QStringLiteral("spectrumpage"));
    registerPageClass<OvZrtLimitPage>(QStringLiteral("limitpage"));
    registerPageClass<OvZrtWaterfallPage>(QStringLiteral("waterfallpage"));
    registerPageClass<OvZrtHistogramPage>(QStringLiteral("histogrampage"));
    registerPageClass<OvZrtChannelpowerPage>(QStringLiteral("channelpowerpage"));
    registerPageClass<OvZrtDaylogPage>(QStringLiteral("daylogpage"));
}

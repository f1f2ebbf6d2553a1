#include "report/document/ovzrtdocument.h"

#include "report/pages/ovzrtstandardpage.h"

QMap<QString, OvZrtPage *(*)(QObject *)> OvZrtDocument::m_pageBuilders;
QMap<QString, bool (*)(OvGraphicsScene *, QDomElement &)> OvZrtDocument::m_templateBuilders;

void OvZrtDocument::registerDefaultPageClasses()
{
    if (m_pageBuilders.contains(QStringLiteral("spectrumpage")))
        return;

    registerPageClass<OvZrtStandardPage>(QStringLiteral("titlepage"));
    registerPageClass<OvZrtStandardPage>(QStringLiteral("custompage"));
}

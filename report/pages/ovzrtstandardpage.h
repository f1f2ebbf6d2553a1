#pragma once

#include "report/pages/ovzrtpage.h"

/// A page of free HTML, its "content" element: the title page and custom pages.
class OVREPORT_EXPORT OvZrtStandardPage : public OvZrtPage
{
    Q_OBJECT

public:
    explicit OvZrtStandardPage(QObject *parent = nullptr);

    bool isNull() const override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;
    OvZrtHtmlContent *mainContent(QMap<QString, QImage> &images) override;
    QString defaultTagName() const override;
    void updateContent() override;

private:
    OvZrtHtmlContent *const m_content;
};

#pragma once

#include "report/pages/ovzrtpage.h"

class OvZrtLimit;

/// The page that checks the recording against limits, one for each "limit" element; see OvZrtLimit.
class OVREPORT_EXPORT OvZrtLimitPage : public OvZrtPage
{
    Q_OBJECT

public:
    explicit OvZrtLimitPage(QObject *parent = nullptr);

    void reset() override;
    bool isNull() const override;
    void setTemplate(const QDomElement &element) override;
    /// Leaves out the checks that are null.
    QDomNode rewriteTemplateNode(QDomElement element) override;
    OvZrtHtmlContent *mainContent(QMap<QString, QImage> &images) override;

    void setProcessor(OvReplayProcessor *processor) override;
    /// Takes one number for each check.
    int reserveImageNumbers(int first) override;
    void updateContent() override;

    /// Accepts an OvGraphicsLimitScene.
    static bool createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page);

private:
    QList<OvZrtLimit *> m_limits;
    OvZrtHtmlContent *const m_content;
    QMap<QString, QImage> m_images;
    int m_firstImageNumber = 0;
};

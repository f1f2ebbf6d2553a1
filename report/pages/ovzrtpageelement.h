#pragma once

#include "report/template/ovzrtassembly.h"

#include <QList>

class OvZrtPageElementField;

/// The header or the footer of every page: labelled fields in three columns.
class OVREPORT_EXPORT OvZrtPageElement : public OvZrtAssembly
{
    Q_OBJECT

public:
    explicit OvZrtPageElement(QObject *parent = nullptr);

    void reset() override;
    bool isNull() const override;
    /// Starts with reset().
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;
    /// The columns, laid out once per template; null without fields.
    OvZrtHtmlContent *mainContent(QMap<QString, QImage> &images) override;

    /// Fills the empty "header" or "footer" of a new template with one blank field per column.
    static void createDefaultTemplate(QDomElement &element);

private:
    void layOutColumns();

    QList<OvZrtPageElementField *> m_fields;
    OvZrtHtmlContent *const m_columns;
};

#pragma once

#include "report/template/ovzrtobject.h"

#include <QDomDocument>
#include <QImage>
#include <QMap>

class OvZrtHtmlContent;

/// A block of the report: free HTML before ("pretext") and after ("posttext") a main content.
///
/// The image maps passed around here go from a file name, relative to the report, to the image to
/// write under it. A null image names a file that the host copies from the template's folder.
class OVREPORT_EXPORT OvZrtAssembly : public OvZrtObject
{
    Q_OBJECT

public:
    explicit OvZrtAssembly(QObject *parent = nullptr);

    void reset() override;
    bool isNull() const override;
    /// Does not reset; a null element changes nothing.
    void setTemplate(const QDomElement &element) override;
    /// Replaces the children of \a element by "pretext" and "posttext", where they have content.
    QDomNode rewriteTemplateNode(QDomElement element) override;

    /// The element last read; null before that and after reset().
    virtual const QDomElement &templateNode() const;
    /// The block as a "div" of three paragraphs. Adds what the block refers to to \a images.
    virtual QDomDocument result(QMap<QString, QImage> &images);
    /// The main content, owned by the block, or null for none. May add to \a images.
    virtual OvZrtHtmlContent *mainContent(QMap<QString, QImage> &images) = 0;

    /// Copies \a content into \a parent, in front of \a before if that is a child of \a parent
    /// and otherwise at the end. Returns \a parent.
    static QDomElement insertHtmlContent(QDomElement &parent, const QDomNode &before, const OvZrtHtmlContent *content);
    /// Adds a null image for every relative link below \a node that \a images lacks. Links that
    /// lead out of the report's folder get no entry; \a templateName says in the log where they
    /// stand.
    static void insertExternalReferences(const QDomNode &node, QMap<QString, QImage> &images,
                                         const QString &templateName);

private:
    OvZrtHtmlContent *const m_pretext;
    OvZrtHtmlContent *const m_posttext;
    QDomElement m_templateNode;
};

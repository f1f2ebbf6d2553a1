#pragma once

#include "report/template/ovzrtassembly.h"

class OvGraphicsScene;
class OvReplayProcessor;
class OvZrtPageElement;

/// Base of every page of a report: a block with a title between the page header and footer.
///
/// In a run the document calls setProcessor(), plays the recording, calls reserveImageNumbers()
/// and updateContent(), and takes the processor away again with setProcessor(nullptr).
class OVREPORT_EXPORT OvZrtPage : public OvZrtAssembly
{
    Q_OBJECT

public:
    explicit OvZrtPage(QObject *parent = nullptr);

    /// Also forgets header and footer.
    void reset() override;
    bool isNull() const override;
    /// Starts with reset().
    void setTemplate(const QDomElement &element) override;
    /// Replaces the children of \a element by "title", "pretext" and "posttext", where not empty.
    QDomNode rewriteTemplateNode(QDomElement element) override;
    QDomDocument result(QMap<QString, QImage> &images) override;

    /// The tag under which a page that was read from no element is saved.
    virtual QString defaultTagName() const;
    /// The processor of the run that starts, or null when the run is over. What updateContent()
    /// built must outlast the null call. Does nothing here.
    virtual void setProcessor(OvReplayProcessor *processor);
    /// For pages whose images are numbered from 0 in each run: the page may use the numbers from
    /// \a first on, and returns the first one left for later pages. Takes none here.
    virtual int reserveImageNumbers(int first);
    /// Builds the page's content from what the run has delivered.
    virtual void updateContent() = 0;

    /// Neither is owned; null leaves it out.
    void setHeader(OvZrtPageElement *header);
    void setFooter(OvZrtPageElement *footer);
    QString title() const;

    /// Counts the scene images of the whole process, from 1.
    static int getNextImageNumber();
    /// Fills the page element \a element from \a scene if that is of the page's kind, and says
    /// whether it was. Page classes hide this version, which accepts no scene.
    static bool createTemplateFromScene(OvGraphicsScene *scene, QDomElement &element);

private:
    static int imgCounter;

    QString m_title;
    OvZrtPageElement *m_header = nullptr;
    OvZrtPageElement *m_footer = nullptr;
};

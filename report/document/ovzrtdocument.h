#pragma once

#include "core/sweep/ovsweep.h"
#include "report/pages/ovzrtpage.h"
#include "report/template/ovzrtvariable.h"

#include <QDomDocument>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>

class QIODevice;
class QTimer;

/// A zrt report template: loads it, saves it, and runs a recording through it.
///
/// To make a report, call loadTemplateDocument() with the values of the variables, then
/// processData(), and after processingFinished() write result() and its images into one folder.
/// An editor loads without values, lists variables() and calls saveTemplateDocument().
/// Loading, resetting or starting a run cancels the run in progress.
/// Every problem, also of the pages, is reported through error().
class OVREPORT_EXPORT OvZrtDocument : public OvZrtObject
{
    Q_OBJECT

public:
    explicit OvZrtDocument(QObject *parent = nullptr);
    ~OvZrtDocument() override;

    /// Reads a template, in place of the present one, which a failure leaves as it is.
    ///
    /// \a values maps token names, with their "#", to the markup that replaces them; tokens it
    /// lacks get their default, and one without a definition in the template is emptied and named
    /// in a warning of the log. With an empty map all tokens stay. \a device is opened if need be
    /// and not closed; when it is at its end it is rewound, once in its life.
    bool loadTemplateDocument(QIODevice *device, QMap<QString, QString> values = {});
    /// Writes the template as UTF-8. \a device is opened if need be and not closed.
    bool saveTemplateDocument(QIODevice *device);
    /// Copies of the template's variables, by token name.
    QMap<QString, OvZrtVariable> variables() const;

    void reset() override;
    bool isNull() const override;
    void setTemplate(const QDomElement &root) override;
    /// Writes every part back into the template. Elements that are missing are inserted after
    /// \a anchor. Returns the last element written.
    QDomNode rewriteTemplateNode(QDomElement anchor) override;

    /// Starts a run: \a processor plays its recording once, from the event loop, and is deleted
    /// afterwards if \a deleteProcessor is set. False for a null \a processor.
    bool processData(OvReplayProcessor *processor, bool deleteProcessor = false);
    /// The XHTML report of what the pages hold now. Adds to \a images, by file name relative to
    /// the report, the rendered images, and a null image for each file that the template links to.
    QDomDocument result(QMap<QString, QImage> &images);
    /// result() as the content of a file, as toXml() writes it, but with the attributes in the order
    /// of this document's own template, whatever other documents loaded since.
    QByteArray resultXml(QMap<QString, QImage> &images);

    /// A template with a style sheet, header, footer, title page and one page for each scene.
    static QDomDocument createTemplateFromSceneSetup(const QList<OvGraphicsScene *> &scenes);

    /// A report or a template as the content of a file: UTF-8, with declaration and document type.
    /// The same document gives the same bytes in every process: attributes come in the order of the
    /// template loaded last by any document, and those it does not name follow by name;
    /// saveTemplateDocument() and resultXml() take the order of the document's own template. Text
    /// that XML cannot carry is replaced, as Ov::xmlSafeText() does, and what would end a node early
    /// is parted: a comment gets a space after a dash that another dash follows or that ends it, a
    /// CDATA section is split in two inside a "]]>", and a processing instruction gets "? >" for "?>".
    /// Text reads back as it was, in sections too, where a carriage return stands outside as a
    /// reference; text of blanks alone, which the loader would drop, is written as a section. What
    /// is read back writes the same bytes again.
    static QByteArray toXml(const QDomDocument &document);

    /// Makes the elements named \a tag pages of class T, in every document of the process.
    template<class T>
    static void registerPageClass(const QString &tag)
    {
        m_pageBuilders.insert(tag, &createPageObject<T>);
        m_templateBuilders.insert(tag, &createPageTemplateFromScene<T>);
    }
    /// Registers the library's page classes, unless "spectrumpage" is registered already.
    static void registerDefaultPageClasses();

    template<class T>
    static OvZrtPage *createPageObject(QObject *parent)
    {
        return qobject_cast<OvZrtPage *>(new T(parent));
    }
    template<class T>
    static bool createPageTemplateFromScene(OvGraphicsScene *scene, QDomElement &element)
    {
        return T::createTemplateFromScene(scene, element);
    }

Q_SIGNALS:
    /// Every sweep of the run.
    void processedSweep(OvSweep &sweep);
    /// The pages are rendered. \a sweeps is the number of recorded sweeps, or -1 when the run was
    /// cut short.
    void processingFinished(int sweeps);
    /// The index of the next sweep to play, every 200 ms of a run.
    void progress(int position);

public Q_SLOTS:
    /// Ends the run with the sweeps played so far. Does nothing outside a run.
    void cancelProcessing();
    /// Ends the run; \a status says whether the recording was played to its end.
    void processorFinished(bool status);
    void emitProgress();

private:
    using Variables = QMap<QString, OvZrtVariable *>;

    QByteArray readTemplate(QIODevice *device);
    bool parse(const QByteArray &bytes, QDomDocument &document, const QString &errorPattern);
    Variables detectVariables(const QByteArray &bytes, const QDomDocument &document);
    OvZrtVariable *newVariable(const QString &name, Variables &variables);
    QByteArray substituteVariables(const QByteArray &bytes, QMap<QString, QString> values);
    QList<OvZrtPage *> setupPages(const QDomElement &root);
    QDomNode updateVariableDefinitions();

    static void fillScenePage(OvGraphicsScene *scene, QDomElement page);

    void finishRun(int sweeps);
    void abandonRun();
    void releaseProcessor();

    static QMap<QString, OvZrtPage *(*)(QObject *)> m_pageBuilders;
    static QMap<QString, bool (*)(OvGraphicsScene *, QDomElement &)> m_templateBuilders;

    QDomDocument m_template;
    /// How the template ordered the attributes of each element name, for writing it and its reports.
    QHash<QString, QList<QStringList>> m_attributeOrder;
    OvZrtPageElement *const m_header;
    OvZrtPageElement *const m_footer;
    QList<OvZrtPage *> m_pages;
    OvZrtHtmlContent *const m_head;
    Variables m_variables;
    QTimer *const m_progressTimer;
    QPointer<OvReplayProcessor> m_processor;
    bool m_deleteProcessor = false;
};

#pragma once

#include "report/pages/ovzrtpage.h"
#include "report/template/ovzrttokenattributes.h"

#include <optional>

struct emu_entry;

/// Base of the pages that show one plot of the recording, as the image "scene_N.png".
///
/// \code{.xml}
/// <...page landscape="0" width="1024" height="auto">
///     <scaling mode="linear" unit="0" reflevel="-100" dynamic="80" scale="auto"/>
/// </...page>
/// \endcode
/// "mode" is "linear" or "log10", for the frequency axis. "unit" is a unit id. "scale" selects the SI
/// prefix in which "reflevel" and "dynamic" count: none for 1 to 3, kilo for 4 to 6, milli for -2
/// to 0. Unless both levels are numbers, the plot fits them to the data.
class OVREPORT_EXPORT OvZrtScenePage : public OvZrtPage
{
    Q_OBJECT

public:
    /// Leaves the scene as it is.
    void reset() override;
    bool isNull() const override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;
    OvZrtHtmlContent *mainContent(QMap<QString, QImage> &images) override;

    void setProcessor(OvReplayProcessor *processor) override;
    /// Paints the scene. Every call takes a new image number.
    void updateContent() override;

    /// The plot; it belongs to the page.
    OvGraphicsScene *scene() const;

    /// Appends "title" and "scaling" for \a scene, of whatever kind, to \a page. Always true.
    static bool createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page);

public Q_SLOTS:
    /// Applies the template to the scene. Runs whenever the scene's processor has changed.
    virtual void setupScene();

protected:
    explicit OvZrtScenePage(QObject *parent = nullptr);

    /// For constructors; \a scene is a child of the page.
    void setScene(OvGraphicsScene *scene);
    /// Whether the template leaves the reference level or the dynamic range open.
    bool fitsLevels() const;
    /// Appends the "options" element with \a attributes, and with the variable tokens that it was read with.
    void appendOptions(const QDomElement &page, const QMap<QString, QString> &attributes) const;

    /// The size of the picture, before a landscape page is turned.
    QSize imageSize() const;
    /// The size of the scene while the recording plays: a square as wide as the picture, and at least
    /// 1000 pixels wide.
    virtual QSize playingSize() const;
    /// Whether the scene could not have the memory for all that it is to show; then the page has no image.
    virtual bool sceneLacksMemory() const;

    /// Before painting: sets the template's levels again, which a fit during the run may have replaced.
    virtual void restoreLevels();
    /// The last step before painting. Fits the levels if need be, and advances the scene.
    virtual void prepareSceneRender();
    /// Appends to \a div what follows the image; nothing here.
    virtual void updateExtraContent(QDomElement &div);

private:
    /// What is not set is automatic.
    struct Settings
    {
        bool landscape = false;
        std::optional<int> width;
        std::optional<int> height;
        const emu_entry *unit = nullptr;
        bool logarithmic = false;
        std::optional<double> reference;
        std::optional<double> dynamic;
        std::optional<double> scaleExponent;
        OvZrtTokenAttributes pageTokens;
        OvZrtTokenAttributes scalingTokens;
        OvZrtTokenAttributes optionTokens;
    };

    Settings m_settings;
    OvGraphicsScene *m_scene = nullptr;
    QImage m_image;
    OvZrtHtmlContent *const m_content;
};

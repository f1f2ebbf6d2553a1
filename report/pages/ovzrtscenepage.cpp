/*
 * Lets a scene follow the replay, then paints it into an image and puts that into the page's HTML.
 * setProcessor() hands the processor to the scene, whose processorChanged signal runs setupScene()
 * with the settings that setTemplate() has read. Once the recording has played, updateContent()
 * gives the scene the picture's size, restores the levels and paints. mainContent() then passes
 * the image on under the name the HTML refers to. Subclasses supply the scene through setScene()
 * and adapt the virtual steps in between.
 */
#include "report/pages/ovzrtscenepage.h"

#include "core/recording/replay/ovreplayprocessor.h"
#include "graphics/scenes/base/ovgraphicsscene.h"
#include "graphics/widgets/images/ovgraphicscolortablewidget.h"
#include "report/pages/ovzrtpagetools_p.h"
#include "report/template/ovzrthtmlcontent.h"

#include <QFontMetricsF>

#include <algorithm>

using namespace OvZrt;

namespace {

// Marks a dynamic that is left open; readNumber() turns it into an empty optional.
constexpr int AutoDynamic = -1;

constexpr int DefaultImageWidth = 1024;
constexpr double LandscapeAspect = 0.7;
constexpr double PortraitAspect = 1.3;
/// While the recording plays the scene is a square of at least this size.
constexpr int LeastSetupSide = 1000;
/// A landscape picture is turned in squares of this side, which stay in the cache while they are copied.
constexpr int TurningTile = 64;

const QLatin1String ImageNameKey("name");

std::optional<int> readImageSide(const QDomElement &page, const QString &name)
{
    // Missing and "auto" both come as 0, which drops out together with sides beyond the range: 0,
    // -5 and 40000 all leave the side open.
    const int side = OvZrtObject::integerOrAuto(page, name, 0, 0);
    return side >= 1 && side <= MaxImageSide ? std::optional(side) : std::nullopt;
}

std::optional<double> readNumber(const QDomElement &element, const QString &name, double autoValue)
{
    // The automatic value doubles as the mark for a missing one, so a "reflevel" of -1000 reads
    // the same as "auto".
    const double number = OvZrtObject::numericOrAuto(element, name, autoValue, autoValue);
    return number != autoValue ? std::optional(number) : std::nullopt;
}

/// The plots write their axes in a grey that suits a dark screen; on paper that grey is too pale to read.
/// Nor does any one colour read everywhere on the colours of a legend, so its numbers stand beside it.
void makeTextsLegible(const QGraphicsScene &scene)
{
    const QList<QGraphicsItem *> items = scene.items();
    for (QGraphicsItem *item : items) {
        // toGraphicsObject() is null for plain items, and qobject_cast passes that null on, so
        // these are skipped too.
        auto *plot = qobject_cast<OvGraphicsRasterWidget *>(item->toGraphicsObject());
        if (!plot)
            continue;
        plot->setFontColor(Qt::black);
        // The test of ticksOnBar() makes this happen once per legend. setupScene() runs again for
        // every new processor, and without the test the legend would grow by a line of text each
        // time.
        if (auto *legend = qobject_cast<OvGraphicsColorTableWidget *>(plot); legend && legend->ticksOnBar()) {
            legend->setTicksOnBar(false);
            legend->setMaximumHeight(legend->maximumHeight() + QFontMetricsF(legend->font()).height());
        }
    }
}

template<typename Number>
void writeNumber(QDomElement &element, const QString &name, const std::optional<Number> &number)
{
    if (number)
        element.setAttribute(name, QString::number(*number));
}

/// \a picture, of 32 bits a pixel, turned a quarter clockwise so that a landscape page reads upright on
/// portrait paper. Null when there is no memory for it: QImage::transformed() would then write into
/// the picture that it could not have.
QImage turnedClockwise(const QImage &picture)
{
    QImage turned(picture.height(), picture.width(), picture.format());
    if (turned.isNull())
        return turned;
    // A new image does not take over resolution and pixel ratio, so they are copied by hand.
    turned.setDotsPerMeterX(picture.dotsPerMeterX());
    turned.setDotsPerMeterY(picture.dotsPerMeterY());
    turned.setDevicePixelRatio(picture.devicePixelRatio());
    uchar *const turnedPixels = turned.bits();
    const size_t turnedLine = size_t(turned.bytesPerLine());
    // Pixel (x, y) moves to row x, column lastRow - y. In a picture 3 wide and 2 high, the top
    // left pixel goes to column 1 of row 0, the new top right, and the bottom left one to column 0
    // of row 0, the new top left.
    const int lastRow = picture.height() - 1;
    for (int top = 0; top < picture.height(); top += TurningTile) {
        // The last tile may be smaller: 100 rows are covered by 0 to 63 and 64 to 99.
        const int bottom = std::min(top + TurningTile, picture.height());
        for (int left = 0; left < picture.width(); left += TurningTile) {
            const int right = std::min(left + TurningTile, picture.width());
            for (int y = top; y < bottom; ++y) {
                const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
                // The offset is computed in size_t because the largest picture has more than four
                // billion bytes, too many for an int. Tiles read along a source row and write down
                // a column of the result.
                for (int x = left; x < right; ++x)
                    reinterpret_cast<QRgb *>(turnedPixels + size_t(x) * turnedLine)[lastRow - y] = row[x];
            }
        }
    }
    return turned;
}

} // namespace

OvZrtScenePage::OvZrtScenePage(QObject *parent)
    : OvZrtPage(parent)
    , m_content(new OvZrtHtmlContent(this))
{
}

OvGraphicsScene *OvZrtScenePage::scene() const
{
    return m_scene;
}

void OvZrtScenePage::setScene(OvGraphicsScene *scene)
{
    m_scene = scene;
    // The slot is virtual, so the signal reaches a subclass's setupScene(). The old scene is not
    // disconnected, so this is meant to be called once, as a constructor does.
    connect(scene, qOverload<OvSweepProcessor *>(&OvGraphicsScene::processorChanged), this,
            &OvZrtScenePage::setupScene);
}

void OvZrtScenePage::reset()
{
    OvZrtPage::reset();
    m_settings = Settings();
    m_image = QImage();
}

bool OvZrtScenePage::isNull() const
{
    return OvZrtPage::isNull();
}

void OvZrtScenePage::setTemplate(const QDomElement &element)
{
    // This runs the virtual reset(), a subclass's included, so the settings can only be read after
    // it.
    OvZrtPage::setTemplate(element);

    m_settings.landscape = testBoolean(element, QStringLiteral("landscape"), false);
    m_settings.width = readImageSide(element, QStringLiteral("width"));
    m_settings.height = readImageSide(element, QStringLiteral("height"));

    const QDomElement scaling = element.firstChildElement(QStringLiteral("scaling"));
    m_settings.unit = unitOf(scaling);
    m_settings.logarithmic = isLogarithmic(scaling);
    m_settings.reference = readNumber(scaling, QStringLiteral("reflevel"), AutoLevel);
    m_settings.dynamic = readNumber(scaling, QStringLiteral("dynamic"), AutoDynamic);
    m_settings.scaleExponent = readNumber(scaling, QStringLiteral("scale"), AutoLevel);

    m_settings.pageTokens = OvZrtTokenAttributes(element);
    m_settings.scalingTokens = OvZrtTokenAttributes(scaling);
    m_settings.optionTokens = OvZrtTokenAttributes(element.firstChildElement(QStringLiteral("options")));
}

QDomNode OvZrtScenePage::rewriteTemplateNode(QDomElement element)
{
    OvZrtPage::rewriteTemplateNode(element);

    element.setAttribute(QStringLiteral("landscape"), flagText(m_settings.landscape));
    writeNumber(element, QStringLiteral("width"), m_settings.width);
    writeNumber(element, QStringLiteral("height"), m_settings.height);
    m_settings.pageTokens.restore(element);

    QDomElement scaling = appendElement(element, QStringLiteral("scaling"));
    scaling.setAttribute(QStringLiteral("mode"), scalingWord(m_settings.logarithmic));
    writeNumber(scaling, QStringLiteral("reflevel"), m_settings.reference);
    // An empty optional compares less than any number, so this single test leaves out an open
    // dynamic as well as one of zero or less.
    if (m_settings.dynamic > 0.0)
        writeNumber(scaling, QStringLiteral("dynamic"), m_settings.dynamic);
    writeNumber(scaling, QStringLiteral("scale"), m_settings.scaleExponent);
    if (m_settings.unit)
        scaling.setAttribute(QStringLiteral("unit"), m_settings.unit->id);
    m_settings.scalingTokens.restore(scaling);
    return element;
}

void OvZrtScenePage::appendOptions(const QDomElement &page, const QMap<QString, QString> &attributes) const
{
    // Restoring works on the element just appended, after the given attributes are set.
    m_settings.optionTokens.restore(appendEmptyElement(page, QStringLiteral("options"), attributes));
}

bool OvZrtScenePage::createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page)
{
    // The scene is used without a test for null or for its kind, so a subclass has to check both
    // before it calls this.
    appendElement(page, QStringLiteral("title"), scene->name());

    QDomElement scaling = appendElement(page, QStringLiteral("scaling"));
    scaling.setAttribute(QStringLiteral("mode"), scalingWord(scene->isFrequencyScalingLogarithmic()));
    if (scene->measureUnit())
        scaling.setAttribute(QStringLiteral("unit"), scene->measureUnit()->id);

    // No exponent selects prefixes such as centi, so levels are restated in the one that will be read.
    double levelFactor = 1.0;
    if (const emsi_unit *prefix = scene->unitScaling()) {
        const int exponent = exponentForPrefix(*prefix);
        scaling.setAttribute(QStringLiteral("scale"), exponent);
        // Centi has the factor 0.01, which gives the exponent 0, and that selects milli. The
        // factor becomes 0.01 / 0.001 = 10, so a level of 5 centi is written as 50 milli. For kilo
        // the same prefix comes back and the factor is 1.
        levelFactor = emsi_scaled(double(prefix->factor), prefixForExponent(exponent));
    }
    const auto levelText = [&](double level) {
        // Automatic adjustment makes both levels "auto", so that fitsLevels() holds for the page
        // read from this template.
        return scene->isAutoAdjustLevel() ? QStringLiteral("auto") : QString::number(level * levelFactor);
    };
    scaling.setAttribute(QStringLiteral("dynamic"), levelText(scene->dynamic()));
    scaling.setAttribute(QStringLiteral("reflevel"), levelText(scene->reference()));
    return true;
}

void OvZrtScenePage::setProcessor(OvReplayProcessor *processor)
{
    if (m_scene)
        m_scene->setProcessor(processor);
}

void OvZrtScenePage::setupScene()
{
    if (!m_scene)
        return;

    // First, so that the scene is laid out for the legends as they show on paper.
    makeTextsLegible(*m_scene);
    m_scene->setSceneRect(QRect(QPoint(), playingSize()));
    m_scene->setFrequencyScalingLogarithmic(m_settings.logarithmic);
    m_scene->setBackgroundBrush(Qt::white);

    // The template's unit wins over the one the processor displays. When the processor is taken
    // away and none is fixed, the scene keeps the unit it has.
    if (m_settings.unit)
        m_scene->setMeasureUnit(m_settings.unit);
    else if (m_scene->processor())
        m_scene->setMeasureUnit(m_scene->processor()->displayUnit());

    // Named with its class to bypass overrides: the histogram page's restoreLevels() does nothing,
    // to spare its counters, yet fixed levels have to be set once before the recording plays.
    OvZrtScenePage::restoreLevels();
}

bool OvZrtScenePage::fitsLevels() const
{
    // One open level is enough: a "reflevel" without a "dynamic" still asks for fitting.
    return !m_settings.reference || !m_settings.dynamic;
}

void OvZrtScenePage::restoreLevels()
{
    // Touches only what the template fixes; an open value stays as the scene has it.
    if (m_settings.reference)
        m_scene->setReference(*m_settings.reference);
    if (m_settings.dynamic > 0.0)
        m_scene->setDynamic(*m_settings.dynamic);
    if (m_settings.scaleExponent)
        m_scene->setUnitScaling(prefixForExponent(*m_settings.scaleExponent));
}

void OvZrtScenePage::prepareSceneRender()
{
    if (fitsLevels())
        m_scene->adjustLevel(true);
    // Follows the levels, so that the items advance with those they are painted with.
    m_scene->advance();
}

void OvZrtScenePage::updateExtraContent(QDomElement &) {}

QSize OvZrtScenePage::playingSize() const
{
    // A width of 1600 gives 1600 by 1600; one of 600, or none, gives 1000 by 1000.
    const int side = std::max(m_settings.width.value_or(0), LeastSetupSide);
    return {side, side};
}

bool OvZrtScenePage::sceneLacksMemory() const
{
    return false;
}

QSize OvZrtScenePage::imageSize() const
{
    const int width = m_settings.width.value_or(DefaultImageWidth);
    // The default width of 1024 gives a height of 1331 in portrait and 716 in landscape, as
    // fractions are cut off. The clamp matters at the ends: a landscape width of 1 would give 0,
    // and a portrait width of 32767 would exceed the longest side.
    const int fittingHeight = int(width * (m_settings.landscape ? LandscapeAspect : PortraitAspect));
    return {width, m_settings.height.value_or(std::clamp(fittingHeight, 1, MaxImageSide))};
}

void OvZrtScenePage::updateContent()
{
    if (!m_scene) {
        Q_EMIT error(tr("no scene configured"));
        return;
    }

    // The scene leaves its playing size for that of the picture before anything else, so that
    // levels and items are prepared for what is painted.
    m_scene->setSceneRect(QRect(QPoint(), imageSize()));
    restoreLevels();
    prepareSceneRender();
    // A scene that already lacks memory is not painted at all.
    m_image = sceneLacksMemory() ? QImage() : renderOnPaper(*m_scene);
    // Painting may have lacked memory as well.
    if (sceneLacksMemory())
        m_image = QImage();
    // The picture is painted in its wide form and turned afterwards, so a default landscape of
    // 1024 by 716 ends up 716 wide and 1024 high. Turning may fail for lack of memory too, which
    // is why null is reported only below.
    if (m_settings.landscape && !m_image.isNull())
        m_image = turnedClockwise(m_image);

    QDomDocument document;
    QDomElement div = document.createElement(QStringLiteral("div"));
    // A missing image is reported but does not stop the page: the extra content and the new
    // template still follow.
    if (m_image.isNull()) {
        Q_EMIT error(tr("not enough memory for the image of page '%1'").arg(title()));
    } else {
        // The name is stored in the image itself, where mainContent() finds it again. A number is
        // drawn only for an image that exists.
        m_image.setText(ImageNameKey, QStringLiteral("scene_%1.png").arg(getNextImageNumber()));
        appendImage(div, m_image.text(ImageNameKey), title());
    }
    // Called after the image is appended, so whatever a subclass adds at the end of the block
    // stands below it.
    updateExtraContent(div);
    m_content->setTemplate(div);
}

OvZrtHtmlContent *OvZrtScenePage::mainContent(QMap<QString, QImage> &images)
{
    const QString name = m_image.text(ImageNameKey);
    // Each image gets a number of its own, so a name already in the map means this same picture,
    // and repeated calls add nothing.
    if (!m_image.isNull() && !images.contains(name))
        images.insert(name, m_image);
    return m_content;
}

#include "moc_ovzrtscenepage.cpp"

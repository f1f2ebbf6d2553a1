/*
 * Turns graphics scenes into images and judges from the pixels whether texts can be read.
 * renderWithAndWithoutTexts() makes two pictures that differ in their texts, and illegibleTexts()
 * takes each differing pixel as text and measures it with contrast() against the colours around
 * the same place in the bare picture.
 */
#include "tests/support/ovtestimages.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHash>
#include <QMap>
#include <QPainter>

#include <algorithm>
#include <cmath>

QImage OvTest::renderScene(QGraphicsScene &scene)
{
    QImage image(scene.sceneRect().size().toSize(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, and a scene need not paint all of its area.
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter, image.rect(), scene.sceneRect());
    return image;
}

// The order of the colours does not matter. Black and white give (1 + 0.05) / (0 + 0.05) = 21,
// equal colours give 1.
double OvTest::contrast(const QColor &first, const QColor &second)
{
    const auto luminance = [](const QColor &color) {
        const auto linear = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Blends each channel with white first, because contrast() ignores alpha. Black at half opacity
// becomes a grey of 0.5 and reaches about 4 to 1; a fully transparent colour gives 1.
double OvTest::contrastOnWhite(const QColor &color)
{
    const double opacity = color.alphaF();
    const auto shown = [opacity](double value) { return value * opacity + 1.0 - opacity; };
    return contrast(QColor::fromRgbF(shown(color.redF()), shown(color.greenF()), shown(color.blueF())), Qt::white);
}

QPair<QImage, QImage> OvTest::renderWithAndWithoutTexts(QGraphicsScene &scene,
                                                        const std::function<void()> &hidePaintedTexts)
{
    const auto render = [&scene] {
        QImage image(scene.sceneRect().size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, image.rect(), scene.sceneRect());
        return image;
    };
    const QImage drawn = render();
    QList<QGraphicsItem *> hidden;
    const QList<QGraphicsItem *> items = scene.items();
    for (QGraphicsItem *item : items) {
        // Items that were hidden before are not recorded, so that the loop at the end does not
        // show them.
        if (item->type() == QGraphicsTextItem::Type && item->isVisible()) {
            item->hide();
            hidden.append(item);
        }
    }
    // What this callback hides stays hidden afterwards; undoing it is up to the caller.
    if (hidePaintedTexts)
        hidePaintedTexts();
    const QImage bare = render();
    for (QGraphicsItem *item : qAsConst(hidden))
        item->show();
    return {drawn, bare};
}

QStringList OvTest::illegibleTexts(const QImage &drawn, const QImage &bare)
{
    constexpr int Step = 32;
    constexpr int LeastPixels = 20;
    // A text stands on what surrounds it: a grid or trace line through it does not count.
    constexpr int Surroundings = 4;
    // Puts similar colours under one key: a channel of 200 gives 6, as do all values from 192 to
    // 223.
    const auto keyOf = [](const QColor &color) {
        return qRgb(color.red() / Step, color.green() / Step, color.blue() / Step);
    };
    // Finds the most frequent key in a square of up to 9 by 9 pixels, cut off at the image's
    // edges, and returns a real pixel colour of that key, not an average. In a tie, the key that
    // reached the count first wins.
    const auto surroundingColor = [&](int x, int y) {
        QHash<QRgb, QPair<int, QColor>> counts;
        QPair<int, QColor> most;
        for (int j = std::max(0, y - Surroundings); j <= std::min(bare.height() - 1, y + Surroundings); ++j) {
            for (int i = std::max(0, x - Surroundings); i <= std::min(bare.width() - 1, x + Surroundings); ++i) {
                QPair<int, QColor> &count = counts[keyOf(bare.pixelColor(i, j))];
                count = {count.first + 1, bare.pixelColor(i, j)};
                if (count.first > most.first)
                    most = count;
            }
        }
        return most.second;
    };

    struct Background
    {
        QColor color;
        int pixels = 0;
        // 1 is the lowest contrast there can be, so the first pixel replaces it or equals it.
        double best = 1.0;
    };
    QMap<QRgb, Background> backgrounds;
    for (int y = 0; y < std::min(drawn.height(), bare.height()); ++y) {
        for (int x = 0; x < std::min(drawn.width(), bare.width()); ++x) {
            const QColor shown = drawn.pixelColor(x, y);
            if (shown == bare.pixelColor(x, y))
                continue;
            const QColor below = surroundingColor(x, y);
            Background &background = backgrounds[keyOf(below)];
            background.color = below;
            background.pixels += 1;
            // The smoothed edges of letters are paler than their strokes, so only the strongest
            // pixel counts.
            background.best = std::max(background.best, contrast(shown, below));
        }
    }
    QStringList illegible;
    for (const Background &background : qAsConst(backgrounds)) {
        if (background.pixels >= LeastPixels && background.best < 4.5)
            illegible.append(QString("%1 at %2").arg(background.color.name()).arg(background.best, 0, 'f', 2));
    }
    return illegible;
}

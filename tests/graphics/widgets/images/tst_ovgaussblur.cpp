/*
 * Checks a blur that works in place on an image or on a rectangle of it: exact grey values around
 * one white pixel, uniform colours that must not drift, and calls from the threads of the global
 * pool.
 */
#include "graphics/widgets/images/ovgaussblur.h"
#include "tests/support/ovtestmain.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTest>
#include <QThreadPool>

namespace {

QImage filled(int size, QRgb color)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

class GaussBlurTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spreadsOnePixel_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QPoint>("white");
        QTest::addColumn<QVector<int>>("greys"); // there, to its right, and diagonally below
        // The values match weights of 1, 4 and 1, divided by the sum of those in reach and cut to
        // whole numbers. In the middle, 255 * 4/6 = 170 and 170 * 4/6 = 113. A neighbour on the
        // edge lacks one tap: 255 / 5 = 51, then 51 * 4/6 = 34.
        QTest::newRow("middle") << 5 << QRect() << QPoint(2, 2) << QVector<int>{113, 28, 7};
        QTest::newRow("fewer taps") << 3 << QRect() << QPoint(1, 1) << QVector<int>{113, 34, 10};
        QTest::newRow("corner") << 5 << QRect() << QPoint(0, 0) << QVector<int>{163, 33, 7};
        QTest::newRow("inner rectangle") << 5 << QRect(1, 1, 3, 3) << QPoint(2, 2) << QVector<int>{113, 34, 10};
        QTest::newRow("beyond the image") << 3 << QRect(-5, -5, 50, 50) << QPoint(1, 1) << QVector<int>{113, 34, 10};
        // White lies outside the rectangle, so it neither changes nor bleeds into the column
        // beside it.
        QTest::newRow("elsewhere") << 5 << QRect(3, 0, 2, 5) << QPoint(2, 2) << QVector<int>{255, 0, 0};
    }

    void spreadsOnePixel()
    {
        QFETCH(int, size);
        QFETCH(QRect, rect);
        QFETCH(QPoint, white);
        QImage image = filled(size, qRgb(0, 0, 0));
        image.setPixel(white, qRgb(255, 255, 255));
        OvGaussBlur(2).apply(&image, rect);
        QTEST(QVector<int>({qRed(image.pixel(white)), qGreen(image.pixel(white + QPoint(1, 0))),
                            qBlue(image.pixel(white + QPoint(1, 1)))}),
              "greys");
    }

    void keepsUniformColors_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("radius");
        QTest::newRow("negative") << -3 << 0;
        QTest::newRow("only opaque") << 1 << 1;
        QTest::newRow("sums beyond 31 bits") << 1000 << 248;
    }

    void keepsUniformColors()
    {
        QFETCH(int, asked);
        const OvGaussBlur blur(asked);
        QTEST(blur.radius(), "radius");
        QImage image(500, 2, QImage::Format_ARGB32);
        image.fill(qRgba(255, 128, 7, 40));
        QImage expected = image;
        expected.fill(qRgba(255, 128, 7, asked > 0 ? 255 : 40));
        // Runs over just two rows, fewer than the largest radius reaches, so the weights must
        // still add up exactly.
        blur.apply(&image);
        QCOMPARE(image, expected);
    }

    // Four jobs per thread leave no thread idle, so a blur that waited for work queued behind them
    // would never end.
    void worksFromAFullPool()
    {
        QImage noise = filled(64, 0);
        QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(noise.bits()), 64 * 64);
        const OvGaussBlur blur(4);
        QImage expected = noise.copy();
        blur.apply(&expected);

        QThreadPool *pool = QThreadPool::globalInstance();
        std::vector<QImage> images;
        // Filled completely before the first job starts, since a growing vector would move images
        // that jobs refer to.
        for (int i = 0; i < 4 * pool->maxThreadCount(); ++i)
            images.push_back(noise.copy());
        for (QImage &image : images)
            pool->start([&] { blur.apply(&image); });
        pool->waitForDone();
        for (const QImage &image : images)
            QCOMPARE(image, expected);
    }
};

OV_TEST_MAIN(GaussBlurTest)
#include "tst_ovgaussblur.moc"

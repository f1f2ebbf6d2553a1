// Saving a scene as an image and printing it.

#include "graphics/scenes/base/ovgraphicsscene_p.h"

#include "data/desktop/ovdesktopservices.h"
#include "graphics/ovgraphicslogging_p.h"

#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Fixed, so that a saved image does not depend on the size at which the scene is shown.
constexpr QSize ScreenShotSize(1024, 768);

} // namespace

// Makes the scene rectangle equal to the image's for the time of the rendering. render() without
// arguments maps the scene rectangle onto the whole device, so one scene unit then becomes one
// pixel.
QImage OvGraphicsScene::renderToImage(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // An empty size or a failed allocation gives a null image; it is returned before the scene has
    // been touched.
    if (image.isNull())
        return image;
    image.fill(Qt::black);

    const QRectF shownRect = sceneRect();
    setSceneRect(image.rect());
    {
        QPainter painter(&image);
        render(&painter);
    }
    setSceneRect(shownRect);
    return image;
}

bool OvGraphicsScene::print(QPrinter *printer, bool invertColors)
{
    // The size is that of the printable area in the printer's own pixels, so the image can be
    // drawn at 0, 0 without scaling.
    QImage image = renderToImage(printer->pageLayout().paintRectPixels(printer->resolution()).size());
    if (invertColors)
        image.invertPixels(QImage::InvertRgb);

    QPainter painter;
    // The image is tested first, so that no print job is begun for a null one.
    if (image.isNull() || !painter.begin(printer))
        return false;
    painter.drawImage(0, 0, image);
    // end() completes the job, hence the printer's state is read only after it.
    return painter.end() && printer->printerState() != QPrinter::Error;
}

void OvGraphicsScene::screenShot()
{
    // Rendered before the dialog opens, so that the file shows the scene as it was when the user
    // asked for it.
    const QImage image = renderToImage(ScreenShotSize);
    const QString fileName =
        OvDesktopServices::getFilename(false, nullptr, tr("Select Screenshot filename"), QString(),
                                       tr("JPEG Image (*.jpeg);; PNG Image (*.png);; BMP Image (*.bmp)"));
    if (fileName.isEmpty() || image.save(fileName))
        return;
    QMessageBox::warning(
        nullptr, tr("Error"),
        tr("Failed to save %1. Please check your permissions or choose an other destination!").arg(fileName));
}

void OvGraphicsScene::printScreen()
{
    const QPointer<OvGraphicsScene> self(this); // the plot may be closed while a dialog is open

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer);
    dialog.blockSignals(true);
    if (dialog.exec() != QDialog::Accepted)
        return;

    const auto answer = QMessageBox::question(
        nullptr, tr("Inverted Colors"), tr("Do you wan't the colors to appear inverted in order to save printer ink?"),
        QMessageBox::Yes | QMessageBox::No);
    // The scene is tested before print() because that is a member and would run on a deleted
    // object.
    if (self && !print(&printer, answer == QMessageBox::Yes))
        qCWarning(lcOvGraphics, "printing the plot failed");
}

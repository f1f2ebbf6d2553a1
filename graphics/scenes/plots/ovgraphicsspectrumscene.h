#pragma once

#include "graphics/ovgraphics_export.h"
#include "graphics/scenes/base/ovgraphicslayoutscene.h"

#include <memory>

class OvGraphicsSpectrumScenePrivate;
class OvGraphicsSpectrumWidget;

/// The scene of the spectrum plot, with a table of the measurement settings above the traces.
///
/// It starts with an OvSpectrumMouseStrategy.
class OVGRAPHICS_EXPORT OvGraphicsSpectrumScene : public OvGraphicsLayoutScene
{
    Q_OBJECT

public:
    /// A \a compact scene has no settings table, no trace legend and no level scroll bar.
    explicit OvGraphicsSpectrumScene(QObject *parent = nullptr, bool compact = false);
    ~OvGraphicsSpectrumScene() override;

    /// The plot; it belongs to the scene.
    OvGraphicsSpectrumWidget *spectrumWidget() const;

    bool isSettingsOverlayVisible() const;
    bool isMarkerListVisible() const;

public Q_SLOTS:
    /// Lets the settings table show wherever it fits between the two legends, or hides it.
    void setSettingsOverlayVisible(bool enabled = true);
    void setMarkerListVisible(bool enabled = true);
    /// Also lets \a strategy drive the plot's tool tip.
    void setMouseStrategy(OvMouseStrategy *strategy) override;

    /// Fits the levels to the visible part of all active processor traces but the shadow.
    void adjustLevel(bool force) override;
    void adjustLevel();

    /// Reads the settings for the table anew. A call within 100 ms of the last refresh is dropped.
    void updateHeaderItems();
    /// Shows the columns 0 to \a maxcol of the table; all four for a negative number.
    void updateHeaderHtml(int maxcol = -1);
    /// Gives the table as many columns as fit and places it, or hides it.
    void updateHeaderPosition();

private:
    const std::unique_ptr<OvGraphicsSpectrumScenePrivate> d;
};

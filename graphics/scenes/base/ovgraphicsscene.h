#pragma once

#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/sweep/processor/ovsweepprocessorinterface.h"
#include "graphics/widgets/base/ovplotsceneinterface.h"
#include "graphics/widgets/base/ovspectrograminterface.h"

#include <QGraphicsScene>
#include <QMap>
#include <QStringList>

#include <memory>

class OvGraphicsScenePrivate;
class OvMouseStrategy;
class QAction;
class QIcon;
class QMenu;
class QPrinter;
class QSettings;

/// The base of all plot scenes. It owns the level settings, which derived scenes pass on to their
/// plot widget, follows one sweep processor, and offers a context menu, an exchangeable mouse
/// strategy, locking to another scene, sessions and export.
///
/// A processor without a device counts as no processor.
class OVGRAPHICS_EXPORT OvGraphicsScene : public QGraphicsScene,
                                          public OvSweepProcessorInterface,
                                          public OvSpectrogramInterface,
                                          public OvPlotSceneInterface
{
    Q_OBJECT
    Q_PROPERTY(double reference READ reference WRITE setReference)
    Q_PROPERTY(double dynamic READ dynamic WRITE setDynamic)
    Q_PROPERTY(double noise READ noise WRITE setNoise)
    Q_PROPERTY(bool isAutoAdjustLevel READ isAutoAdjustLevel WRITE setAutoAdjustLevel)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool mouseHandlingEnabled READ mouseHandlingEnabled WRITE setMouseHandlingEnabled)
    Q_PROPERTY(int measureUnitId READ measureUnitId WRITE setMeasureUnitById)
    Q_PROPERTY(int unitScaleId READ unitScaleId WRITE setUnitScaleById)
    Q_PROPERTY(bool freqLogScaling READ isFrequencyScalingLogarithmic WRITE setFrequencyScalingLogarithmic)

public:
    explicit OvGraphicsScene(QObject *parent = nullptr);
    ~OvGraphicsScene() override;

    /// Every live scene, oldest first.
    static QList<OvGraphicsScene *> scenes;

    double reference() const override;
    double dynamic() const override;
    double noise() const override;
    bool isAutoAdjustLevel() const override;
    const emu_entry *measureUnit() const override;
    const emsi_unit *unitScaling() const override;
    bool isFrequencyScalingLogarithmic() const override;

    /// The id of the display unit; 0 without one.
    int measureUnitId() const;
    void setMeasureUnitById(int id);
    /// The row of the prefix in the SI table; without a prefix the row of the factor 1.
    int unitScaleId() const;
    /// An \a id outside the SI table removes the prefix.
    void setUnitScaleById(int id);

    QColor backgroundColor() const;
    /// What the lock menus of other scenes call this one.
    QString name() const;
    /// The title, without the name of the master.
    QString sceneTitle() const;
    void setSceneTitle(const QString &title) override;
    /// The scene this one is locked to, or null.
    OvGraphicsScene *masterScene() const;

    OvMouseStrategy *mouseStrategy() const;
    /// Takes over \a strategy, which may be null, and deletes the previous one.
    virtual void setMouseStrategy(OvMouseStrategy *strategy);
    /// Whether buttons and wheel go to the strategy. Moves always do.
    bool mouseHandlingEnabled() const;
    void setMouseHandlingEnabled(bool enabled);

    /// The context menu, to which the following operations append. Its lock menu lists the scenes
    /// as they are when it is shown or when this is called.
    QMenu *contextMenu() const;
    QAction *addAction(const QString &text);
    QAction *addAction(const QIcon &icon, const QString &text);
    QMenu *addMenu(const QString &title);
    QMenu *addMenu(const QIcon &icon, const QString &title);
    QAction *addSeparator();
    void setContextMenuEnabled(bool enabled);

    /// Makes sessions keep the property \a key of the plot widgets of the class \a className, or of
    /// the scene itself for "OvGraphicsScene". Keys are restored in the order of registration.
    void registerSessionProperty(const QString &className, const QString &key);
    const QMap<QString, QStringList> &sessionProperties() const;
    /// The scene, under "OvGraphicsScene", and its plot widgets under their class names.
    QMap<QString, QList<QObject *>> sessionObjects();
    /// Writes one array per class into the open group of \a settings.
    void saveSession(QSettings *settings);
    /// Reads what saveSession() wrote. The next restoreDefaults() then leaves the levels alone.
    void restoreSession(QSettings *settings);
    /// Sets every property of the scene and its widgets that \a settings holds in a group named
    /// after the object's class.
    void applyProperties(QSettings *settings);

    /// The plot laid out for \a size, on black where the scene has no background. This resizes the
    /// plot for a moment, which ends a zoom. Null when no image of that size can be made.
    QImage renderToImage(const QSize &size);
    /// Prints the plot on one page; false when \a printer fails.
    bool print(QPrinter *printer, bool invertColors);

public Q_SLOTS:
    // The level setters ignore values that are not finite, and pass changes on to the master.
    /// In a linear unit a negative reference becomes 0, unless the sensor measures signed values.
    void setReference(double reference) override;
    void setDynamic(double dynamic) override;
    /// The noise floor is never set below the processor's display zero level.
    void setNoise(double noise) override;
    /// Passes the request to the master, or emits adjustLevelTriggered(). Derived scenes fit first.
    void adjustLevel(bool force) override;
    void adjustLevel();
    void setAutoAdjustLevel(bool enabled) override;
    /// The next sweep fits the levels to the new unit.
    void setMeasureUnit(const emu_entry *unit) override;
    void setUnitScaling(const emsi_unit *scaling) override;
    void setFrequencyScalingLogarithmic(bool enabled) override;
    /// Follows \a processor and calls restoreDefaults(), which replaces the unit, the levels and the
    /// frequency scaling set so far. Set yours after it, and again after a replay processor takes
    /// over: scene->setProcessor(processor); scene->setReference(-110.0);
    void setProcessor(OvSweepProcessor *processor);
    void setName(const QString &name);
    void setBackgroundColor(const QColor &color);
    /// Locks this scene to \a master, so that both share processor, levels and scaling; null unlocks.
    /// A master that would close a circle is refused.
    void setMasterScene(OvGraphicsScene *master);
    /// Asks for a file name and saves the plot as an image.
    void screenShot();
    /// Asks for a printer and prints the plot.
    void printScreen();
    /// Chooses unit, levels and a linear frequency axis to suit the device. May run the event loop to
    /// learn its sensor. Every setProcessor() with a processor calls it, and so overwrites what was
    /// set before; only a restoreSession() just before keeps it.
    virtual void restoreDefaults();
    /// Has the next finished sweep fit the levels.
    void setAutoAdjustOnce(bool enabled);
    virtual void sweepFinished(OvSweep &sweep);
    /// Adds the lock menu to the context menu, if it has none yet, and has it list the scenes anew
    /// when it is next shown or read; without a \a caller all other scenes get theirs too.
    void updateMasterSceneMenu(OvGraphicsScene *caller = nullptr);
    void actionMasterSceneTriggered();

Q_SIGNALS:
    void referenceChanged(double reference);
    void dynamicChanged(double dynamic);
    void noiseChanged(double noise);
    /// The levels have been fitted. Never connect this to a widget's adjustLevel(), which asks for it.
    void adjustLevelTriggered();
    void autoAdjustLevelChanged(bool enabled);
    void measureUnitChanged(const emu_entry *unit);
    void unitScalingChanged(const emsi_unit *scaling);
    void freqLogScalingChanged(bool enabled);
    void processorChanged(OvSweepProcessor *processor);
    /// Carries the title, followed by the name of the master while the scene is locked.
    void sceneTitleChanged(const QString &title);

protected:
    void processorChanged(OvSweepProcessor *previous, OvSweepProcessor *current) override;

    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

private:
    bool follows(const OvGraphicsScene *scene) const;
    void makeLockMenu();
    /// Makes the lock menu's entries again when a scene has changed since they were made.
    void refreshLockMenu();
    void lockTo(OvGraphicsScene *master);
    void lockFreeScenes();
    void lockToSceneNamed(const QString &name);

    const std::unique_ptr<OvGraphicsScenePrivate> d;
};

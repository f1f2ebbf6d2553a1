#pragma once

#include "graphics/ovgraphics_export.h"

#include <QObject>

/// One tick of an axis: a value, its place along the axis and its text.
class OVGRAPHICS_EXPORT OvRasterItem : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultDisplayPrecision = 3;

    explicit OvRasterItem(QObject *parent = nullptr);
    /// A tick with the parent, position and value of \a other, and the default precision.
    OvRasterItem(const OvRasterItem &other);

    QString label() const { return m_label; }
    double value() const { return m_value; }
    /// 0 at the lower boundary of the axis, 1 at the upper one.
    double position() const { return m_position; }
    /// The number of decimals of the label.
    int displayPrecision() const { return m_displayPrecision; }

public Q_SLOTS:
    void setLabel(const QString &label);
    /// Also replaces the label.
    void setValue(double value);
    void setPosition(double position);
    /// Also replaces the label.
    void setDisplayPrecision(int decimals);

Q_SIGNALS:
    void valueChanged(double newValue);
    void labelChanged(const QString &label);
    void positionChanged(double pos);

protected:
    virtual void updateLabelFromValue();

private:
    QString m_label;
    double m_value = 0.0;
    double m_position = 0.0;
    int m_displayPrecision = DefaultDisplayPrecision;
};

#pragma once

#include <QGraphicsProxyWidget>
#include <QVector>

class OvTraceInterface;
class QListWidget;
class QListWidgetItem;

/// The list of traces, each with a check box, in the corner of a spectrum plot.
///
/// A row and its trace are matched by their identity texts, never by position.
class OvTraceLegend : public QGraphicsProxyWidget
{
public:
    explicit OvTraceLegend(QGraphicsItem *parent);

    /// The OvTraceInterface::identity() of the trace that a row stands for.
    static QString identity(const QListWidgetItem *item);

    QListWidget *list() const { return m_list; }

    void addRow(OvTraceInterface *trace);
    void removeRow(const QString &identity);
    /// The first row with this \a identity, or null.
    QListWidgetItem *row(const QString &identity) const;

    /// The rows that show, in the coordinates of the plot.
    QVector<QRectF> rowRects() const;

    void placeIn(const QRectF &graph);

private:
    QListWidget *const m_list;
};

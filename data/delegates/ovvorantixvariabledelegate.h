#pragma once

#include "core/device/tables/ovdevicevariables.h"
#include "data/ovdata_export.h"

#include <QMap>
#include <QStringList>
#include <QStyledItemDelegate>

/// Shows and edits a table of device settings, in which one column names a variable and another holds its value.
///
/// A variable cell holds an id, a long name or a symbol. Its value cell gets the editor that suits the variable
/// and is painted like it. Other cells, and the values of unknown variables, cannot be changed.
class OVDATA_EXPORT OvVorantixVariableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit OvVorantixVariableDelegate(QObject *parent = nullptr);

    /// Offers the sweep settings of the line \a deviceType. \a storeNames writes a chosen variable's long name
    /// rather than its id; \a offerEmptyEntry adds a choice that clears the cell. At first ZUK4, true and true.
    void setOptions(VorantixDeviceType deviceType, bool storeNames, bool offerEmptyEntry);
    /// At first 0 and 1.
    void setColumns(int variableColumn, int valueColumn);
    /// The long names of variables that are never offered.
    void setBlacklist(const QStringList &names);

    /// The long name if \a value is the id of one of the line's variables, else \a value as text.
    QString variableName(const QVariant &value) const;
    /// The variable that a cell names or holds the value of; null if it is unknown.
    const device_variable_desc *variableInfo(const QModelIndex &index) const;
    /// The labels of an enumerated variable, by value.
    QMap<float, QString> parseEnumValues(const device_variable_desc *variable) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    /// Leaves the cell alone while nothing is chosen in a combo box.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const device_variable_desc *valueCellVariable(const QModelIndex &index) const;
    QWidget *createVariableEditor(QWidget *parent) const;
    QWidget *createValueEditor(QWidget *parent, const device_variable_desc &variable) const;

    VorantixDeviceType m_deviceType = VorantixZUK4;
    bool m_storeNames = true;
    bool m_offerEmptyEntry = true;
    QStringList m_blacklist;
    int m_variableColumn = 0;
    int m_valueColumn = 1;
};

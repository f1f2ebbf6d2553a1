#pragma once

class QPainter;
class QString;
class QStyleOptionViewItem;

/// Paints a cell like the editor that it would open, in the application's style.
namespace OvEditorLook {

void paintSpinBox(QPainter *painter, const QStyleOptionViewItem &cell, const QString &text);
void paintComboBox(QPainter *painter, const QStyleOptionViewItem &cell, const QString &text);
void paintCheckBox(QPainter *painter, const QStyleOptionViewItem &cell, const QString &text, bool checked);

} // namespace OvEditorLook

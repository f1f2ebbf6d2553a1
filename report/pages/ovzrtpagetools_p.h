#pragma once

// What the pages that show measurements have in common: template words, DOM chores and painting.

#include "core/values/units/emconv.h"

#include <QColor>
#include <QDomElement>
#include <QImage>
#include <QList>
#include <QMap>

class QGraphicsScene;

namespace OvZrt {

/// A reference level or scale exponent that the template leaves open.
constexpr int AutoLevel = -1000;
/// The longest image side that QPainter handles.
constexpr int MaxImageSide = 32767;

using Attributes = QMap<QString, QString>;

/// A template keyword and the value it stands for.
struct Word
{
    const char *text;
    int value;
};

/// The first of \a words that stands for \a value, or else the first of all.
template<size_t Count>
QString wordFor(const Word (&words)[Count], int value)
{
    for (const Word &word : words) {
        if (word.value == value)
            return QLatin1String(word.text);
    }
    return QLatin1String(words[0].text);
}

QString flagText(bool flag);
/// "end", "max", "avg" or "min"; null for the other processor traces.
QString traceWord(int traceId);
/// The processor trace that the "type" or "trace" text \a word names by its beginning; else the maximum.
int traceForWord(const QString &word);
/// The "mode" of a "scaling" element.
QString scalingWord(bool logarithmic);
bool isLogarithmic(const QDomElement &scaling);
/// The "unit" of a "scaling" element; null when it is left open or unknown.
const emu_entry *unitOf(const QDomElement &scaling);

/// The prefix that leaves at least 10 of \a level; null if there is none or \a unit is not linear.
const emsi_unit *prefixForLevel(double level, const emu_entry *unit);
/// The prefix that a "scale" attribute selects: none for 1 to 3, kilo for 4 to 6. Null for AutoLevel.
const emsi_unit *prefixForExponent(double exponent);
/// The "scale" that selects \a prefix.
int exponentForPrefix(const emsi_unit &prefix);

void setAttributes(QDomElement element, const Attributes &attributes);
/// Appends an element without children to \a parent and returns it.
QDomElement appendEmptyElement(const QDomElement &parent, const QString &tagName, const Attributes &attributes = {});
void appendImage(const QDomElement &parent, const QString &fileName, const QString &description);
/// Appends a row of "th" cells.
void appendHeaderRow(const QDomElement &table, const QStringList &titles);
QDomElement appendCell(const QDomElement &row, const QString &text);
/// Gives \a cell the class by which style sheets tell levels within a limit from those beyond it.
void markVerdict(QDomElement cell, bool safe);
/// Stands in a table for a level that is not known.
QString noValueText();

/// Paints the scene rectangle on white, pixel for pixel. Null when there is no memory for it.
QImage renderOnPaper(QGraphicsScene &scene);
/// \a color, opaque and darkened in its own hue as far as text in it needs to stand out on white
/// as well as black text on grey: a contrast of 4.5 to 1.
QColor legibleOnPaper(QColor color);

} // namespace OvZrt

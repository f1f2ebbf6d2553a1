#pragma once

#include "core/ovcore_export.h"

#include <QDate>
#include <QObject>

class OvVorantixDevice;

/// Forms the revision number of a product from its type and production date, and its display text.
class OVCORE_EXPORT OvProductRevision : public QObject
{
    Q_OBJECT

public:
    /// The results that are no revision.
    enum : int { Invalid = -1, InformationTooShort = 0 };

    OvProductRevision();

    /// The value, at least 1, of the first three characters of a type code; "J3" gives 193.
    static int typeBaseRevision(const QString &code);

    /// The revision of a type \a code made on \a date. The year 14 counts as 2014.
    static int productRevision(const QString &code, QDate date);
    /// The revision of a text such as "J30714-001": type code, then month (or one digit for the
    /// quarter) and year.
    static int productRevision(const QString &text);
    /// The revision of an analyser, led by its hardware number.
    static int productRevision(const OvVorantixDevice *device);

    /// A text such as "#2.193.127", or "Not Available".
    static QString formatRevision(int revision);
};

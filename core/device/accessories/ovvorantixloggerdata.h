#pragma once

#include "core/ovcore_export.h"
#include "core/values/ovfrequency.h"
#include "core/values/units/emconv.h"

#include <QList>

/// The values that an analyser has recorded by itself, as read from its logger data file.
class OVCORE_EXPORT OvVorantixLoggerData
{
public:
    enum DataFormat : int { DataFormatZU = 0, DataFormatZL = 1 };

    struct DataRow
    {
        double value = 0.0;
        OvFrequency frequency;
        int unit = EMU_DBM;
    };

    /// The rows of \a data. A length that is no multiple of the row size shows that the format is
    /// the wrong one, and gives no rows.
    static OvVorantixLoggerData fromBinary(const QByteArray &data, DataFormat format);
    static OvVorantixLoggerData fromBinaryZU(const QByteArray &data);
    static OvVorantixLoggerData fromBinaryZL(const QByteArray &data);

    const QList<DataRow> &rows() const { return m_rows; }

    /// One line for each row: frequency, value in \a unit and its symbol, separated by tabs.
    ///
    /// A negative \a unit keeps the rows' own, until a small value in tesla switches the rest to
    /// gauss. A row that cannot be converted switches the rest to its own unit.
    QString toString(int unit) const;

private:
    QList<DataRow> m_rows;
};

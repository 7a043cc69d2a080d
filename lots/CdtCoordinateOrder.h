#pragma once

#include <QString>

namespace Velmo
{

// The coordinate order of the technical data table (CDT) and of coordinate labels,
// reduced to "NE" (north before east) or "EN" (east before north); never anything else.
//
// `value` is trimmed and upper-cased: "NE", "NORTE_ESTE" and "NORTE/ESTE" give "NE";
// "EN", "ESTE_NORTE" and "ESTE/NORTE" give "EN". Any other value falls back: "NE" when
// `fallback`, trimmed and upper-cased, is exactly "NE", else "EN" (also for an empty
// fallback or a long form such as "NORTE_ESTE"). Pure; any thread.
//
// Kept inline in this header so that the engine libraries (lot labels, DXF writers)
// can use it without linking the main window.
inline QString normalizedCdtCoordinateOrder(QString value, const QString& fallback)
{
    value = value.trimmed().toUpper();
    if (value == QLatin1String("NE") || value == QLatin1String("NORTE_ESTE") ||
        value == QLatin1String("NORTE/ESTE"))
        return QStringLiteral("NE");
    if (value == QLatin1String("EN") || value == QLatin1String("ESTE_NORTE") ||
        value == QLatin1String("ESTE/NORTE"))
        return QStringLiteral("EN");
    return fallback.trimmed().toUpper() == QLatin1String("NE") ? QStringLiteral("NE")
                                                               : QStringLiteral("EN");
}

} // namespace Velmo

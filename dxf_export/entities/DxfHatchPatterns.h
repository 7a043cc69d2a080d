#pragma once

// The built-in hatch pattern catalogue offered wherever a fill pattern is picked:
// SOLID and ANSI31 to ANSI38, as pattern line records of the hatch object at pattern
// scale 1. Names are compared after trimming and upper-casing.

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace Velmo
{

struct DxfHatchPatterns {
    // Pattern line records in family order; empty for SOLID and unknown names.
    static QJsonArray lines(const QString& name);
    // The nine names in catalogue order.
    static QStringList names();
    static bool supported(const QString& name);
    // Perpendicular distance between neighbouring lines of the first family; 1.0 when
    // the pattern has no lines.
    static double repeatSpacing(const QString& name);
};

} // namespace Velmo

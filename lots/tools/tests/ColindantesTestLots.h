#pragma once

#include "model/Lot.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <utility>

namespace ColindantesTest
{

// A lot named `name` with vertex ids V1, V2, ... over the given (x, y) points.
inline Velmo::Lot lot(const QString& name, std::initializer_list<std::pair<double, double>> points)
{
    Velmo::Lot l;
    l.display_name = name;
    int k = 0;
    for (const auto& [x, y] : points) {
        Velmo::Vertex v;
        v.pos = {x, y, 0.0};
        v.id = QStringLiteral("V%1").arg(++k);
        l.vertices.append(v);
    }
    l.metricsDirty = true;
    return l;
}

inline Velmo::Lot rect(const QString& name, double x0, double y0, double w, double h)
{
    return lot(name, {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}});
}

} // namespace ColindantesTest

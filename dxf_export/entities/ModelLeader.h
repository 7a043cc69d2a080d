#pragma once

// Multileaders held by model CAD entities (Project::LineData): the entity's vertex
// list holds the leader's points in model coordinates (all branches flattened, in
// order), and the stored multileader object is brought in step with it.

#include "model/CadEntities.h"

#include <QJsonObject>

namespace Velmo
{

struct ModelLeader {
    // The entity's multileader object refitted to its current vertex positions (x, y
    // of every vertex, in order; see DxfLeader::withVertices). Empty for an entity
    // without a leader. Never fails.
    static QJsonObject data(const CadLineData& line);
};

} // namespace Velmo

#pragma once

// The section code of the project document. Every section has a writer, which adds
// its keys to the document under their conditions, and a reader, which fills a
// freshly cleared project from the document and never fails: a missing key or a value
// of the wrong JSON type keeps the default. The frame (ProjectDocument.cpp) calls them
// in the document's order.

#include <QJsonObject>
#include <QString>

namespace Velmo {

class Project;

// What every section may need to know about the file being written or read.
struct DocumentContext {
    QString path; // destination of a save or source of a load; may be empty
};

// ---- coordinate system, calibration, basemap, viewer, map layers, project data, GNSS
// [sections: coordinate-system/map/viewer]

// ---- CAD lines, polylines, texts
// [sections: cad]

// ---- survey points, dimensions, road cross sections, support-point callouts
// [sections: survey/dimensions]

// ---- rasters, point clouds and terrain
// [sections: rasters/terrain]

// ---- lot registry data: matrix-lot data
// [sections: lot-registry]

// ---- layouts, fonts, annotation profiles, UI state, layers
// [sections: layouts/ui/layers]

} // namespace Velmo

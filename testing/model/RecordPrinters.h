#pragma once

// GoogleTest printers of the project records in model/ that have no JSON form of
// their own, or whose JSON form leaves out what their equality compares. Each prints
// every member, so that a failed comparison of two whole records names the member
// that differs. Records with a JSON form print as that form (testing/QtPrinters.h).
// The build puts this header in front of every file of a program that links
// velmo_testing_model.

#include "model/BaseGeometryCallout.h"
#include "model/CadEntities.h"
#include "model/CoordSystemParams.h"
#include "model/Dimensions.h"
#include "model/Layers.h"
#include "model/Layouts.h"
#include "model/Lot.h"
#include "model/LotLabelFonts.h"
#include "model/Rasters.h"
#include "model/SurveyEntities.h"
#include "model/Terrain.h"
#include "model/VertexCircleFill.h"
#include "testing/QtPrinters.h"

#include <ostream>

namespace Velmo
{

void PrintTo(const SurveyPoint& p, std::ostream* os);
void PrintTo(const SurveyCsvSchema& s, std::ostream* os);
void PrintTo(const SupportPointCallout& c, std::ostream* os);
void PrintTo(const RoadCrossSectionRecord& r, std::ostream* os);
void PrintTo(const DimensionLinesArrows& s, std::ostream* os);
void PrintTo(const DimensionTextUnits& s, std::ostream* os);
void PrintTo(const DimensionStyleData& s, std::ostream* os);
void PrintTo(const DimensionData& d, std::ostream* os);
void PrintTo(const CadLineData& e, std::ostream* os);
void PrintTo(const PolylineData& p, std::ostream* os);
void PrintTo(const TextData& t, std::ostream* os);
void PrintTo(const SubtramoInfo& s, std::ostream* os);
void PrintTo(const LinderoInfo& l, std::ostream* os);
void PrintTo(const ReportData& r, std::ostream* os);
void PrintTo(const DirectrixOverride& d, std::ostream* os);
void PrintTo(const Lot::CDTRow& r, std::ostream* os);
void PrintTo(const LotLabelFonts& l, std::ostream* os);
void PrintTo(const VertexCircleFill& v, std::ostream* os);
void PrintTo(const CoordSystemParams& c, std::ostream* os);
void PrintTo(const LayerDef& l, std::ostream* os);
void PrintTo(const SemanticLayerState& s, std::ostream* os);
void PrintTo(const ProjectLayoutEntry& e, std::ostream* os);
void PrintTo(const TerrainRasterLayer& l, std::ostream* os);
void PrintTo(const PointCloudLayer& l, std::ostream* os);
void PrintTo(const ElevationColormap& c, std::ostream* os);
void PrintTo(const TerrainTinTriangle& t, std::ostream* os);
void PrintTo(const TerrainTinSurface& s, std::ostream* os);
void PrintTo(const TerrainContourLine& l, std::ostream* os);
void PrintTo(const TerrainContourSet& s, std::ostream* os);
void PrintTo(const TerrainContourGenerationParams& p, std::ostream* os);
void PrintTo(const TerrainWorkflowSettings& w, std::ostream* os);
void PrintTo(const TerrainContourStyle& s, std::ostream* os);

} // namespace Velmo

namespace Velmo::BaseGeometryCallout
{

void PrintTo(const Settings& s, std::ostream* os);
void PrintTo(const TextSource& t, std::ostream* os);

} // namespace Velmo::BaseGeometryCallout

#include "testing/model/RecordPrinters.h"

namespace Velmo
{

void PrintTo(const SurveyPoint& p, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("uuid", p.uuid);
    f("name", p.name);
    f("description", p.description);
    f("x", p.x);
    f("y", p.y);
    f("z", p.z);
    f("layer", p.layer);
    f("is_visible", p.is_visible);
    f("has_geographic", p.has_geographic);
    f("latitude", p.latitude);
    f("longitude", p.longitude);
    f("color_r", p.color_r);
    f("color_g", p.color_g);
    f("color_b", p.color_b);
    f("point_shape", p.point_shape);
    f("point_radius", p.point_radius);
    f("label_text_height", p.label_text_height);
    f("label_color_r", p.label_color_r);
    f("label_color_g", p.label_color_g);
    f("label_color_b", p.label_color_b);
    f("label_slot", p.label_slot);
    f("label_group_slot", p.label_group_slot);
    f("has_label_offset", p.has_label_offset);
    f("label_offset_x", p.label_offset_x);
    f("label_offset_y", p.label_offset_y);
    f("extra_fields", p.extra_fields);
    f("origin_type", p.origin_type);
    f("origin_session_id", p.origin_session_id);
    f("origin_point_id", p.origin_point_id);
    f("latitude_header", p.latitude_header);
    f("longitude_header", p.longitude_header);
}

void PrintTo(const SurveyCsvSchema& s, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("column_order", s.column_order);
    f("id_header", s.id_header);
    f("east_header", s.east_header);
    f("north_header", s.north_header);
    f("z_header", s.z_header);
    f("descr_header", s.descr_header);
    f("lat_header", s.lat_header);
    f("lon_header", s.lon_header);
    f("delimiter", s.delimiter);
}

void PrintTo(const SupportPointCallout& c, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("id", c.id);
    f("name", c.name);
    f("point", c.point);
    f("label_pos", c.label_pos);
    f("symbol_style", c.symbol_style);
    f("box_style", c.box_style);
    f("font_family", c.font_family);
    f("text_height", c.text_height);
    f("symbol_size", c.symbol_size);
    f("scale", c.scale);
    f("text_color_hex", c.text_color_hex);
    f("leader_color_hex", c.leader_color_hex);
    f("box_color_hex", c.box_color_hex);
    f("symbol_color_hex", c.symbol_color_hex);
    f("coord_decimals", c.coord_decimals);
    f("elev_decimals", c.elev_decimals);
    f("show_coordinates", c.show_coordinates);
    f("show_elevation", c.show_elevation);
    f("elevation_mode", c.elevation_mode);
    f("has_orthometric_height", c.has_orthometric_height);
    f("orthometric_height", c.orthometric_height);
    f("has_ellipsoidal_height", c.has_ellipsoidal_height);
    f("ellipsoidal_height", c.ellipsoidal_height);
    f("layer", c.layer);
    f("is_visible", c.is_visible);
}

void PrintTo(const RoadCrossSectionRecord& r, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("id", r.id);
    f("code", r.code);
    f("start", r.start);
    f("end", r.end);
    f("width", r.width);
    f("measured_width", r.measured_width);
    f("source_type", r.source_type);
    f("line_entity_id", r.line_entity_id);
    f("start_tick_line_entity_id", r.start_tick_line_entity_id);
    f("end_tick_line_entity_id", r.end_tick_line_entity_id);
    f("start_label_text_id", r.start_label_text_id);
    f("end_label_text_id", r.end_label_text_id);
    f("width_label_text_id", r.width_label_text_id);
    f("created_at", r.created_at);
    f("profile_type", r.profile_type);
    f("profile_config", r.profile_config);
    f("marker_style", r.marker_style);
    f("marker_halo", r.marker_halo);
    f("marker_flip", r.marker_flip);
    f("marker_part_line_ids", r.marker_part_line_ids);
    f("marker_part_text_ids", r.marker_part_text_ids);
}

void PrintTo(const DimensionLinesArrows& s, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("arrow_1", s.arrow_1);
    f("arrow_2", s.arrow_2);
    f("arrow_size", s.arrow_size);
    f("dim_line_color", s.dim_line_color);
    f("ext_line_color", s.ext_line_color);
    f("dim_line_lineweight", s.dim_line_lineweight);
    f("ext_line_lineweight", s.ext_line_lineweight);
    f("dim_line_linetype", s.dim_line_linetype);
    f("ext_line_1_linetype", s.ext_line_1_linetype);
    f("ext_line_2_linetype", s.ext_line_2_linetype);
    f("dim_line_extend", s.dim_line_extend);
    f("ext_line_fixed", s.ext_line_fixed);
    f("ext_line_fixed_length", s.ext_line_fixed_length);
}

void PrintTo(const DimensionTextUnits& s, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("text_font", s.text_font);
    f("text_color", s.text_color);
    f("text_vertical", s.text_vertical);
    f("unit_decimals", s.unit_decimals);
    f("decimal_separator", s.decimal_separator);
    f("prefix", s.prefix);
    f("suffix", s.suffix);
    f("round_off", s.round_off);
    f("measurement_scale", s.measurement_scale);
    f("suppress_leading_zeros", s.suppress_leading_zeros);
    f("suppress_trailing_zeros", s.suppress_trailing_zeros);
}

void PrintTo(const DimensionStyleData& s, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("id", s.id);
    f("name", s.name);
    f("text_height", s.text_height);
    f("text_offset", s.text_offset);
    f("extension_offset", s.extension_offset);
    f("extension_extend", s.extension_extend);
    f("lines_arrows", s.lines_arrows);
    f("text_units", s.text_units);
    f("text_only", s.text_only);
    f("suppress_extension_line_1", s.suppress_extension_line_1);
    f("suppress_extension_line_2", s.suppress_extension_line_2);
    f("suppress_dimension_line_1", s.suppress_dimension_line_1);
    f("suppress_dimension_line_2", s.suppress_dimension_line_2);
    f("color_hex", s.color_hex);
    f("layer", s.layer);
    f("overall_scale", s.overall_scale);
}

void PrintTo(const DimensionData& d, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("id", d.id);
    f("display_name", d.display_name);
    f("start", d.start);
    f("end", d.end);
    f("offset", d.offset);
    f("has_text_position", d.has_text_position);
    f("text_position", d.text_position);
    f("text_override", d.text_override);
    f("text_height", d.text_height);
    f("text_offset", d.text_offset);
    f("extension_offset", d.extension_offset);
    f("extension_extend", d.extension_extend);
    f("lines_arrows", d.lines_arrows);
    f("text_units", d.text_units);
    f("text_only", d.text_only);
    f("suppress_extension_line_1", d.suppress_extension_line_1);
    f("suppress_extension_line_2", d.suppress_extension_line_2);
    f("suppress_dimension_line_1", d.suppress_dimension_line_1);
    f("suppress_dimension_line_2", d.suppress_dimension_line_2);
    f("color_hex", d.color_hex);
    f("layer", d.layer);
    f("is_visible", d.is_visible);
    f("style_id", d.style_id);
}

void PrintTo(const CadLineData& e, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("id", e.id);
    f("vertices", e.vertices);
    f("display_name", e.display_name);
    f("layer", e.layer);
    f("source_type", e.source_type);
    f("geometry_type", e.geometry_type);
    f("entity_type", e.entity_type);
    f("is_visible", e.is_visible);
    f("color_aci", e.color_aci);
    f("color_r", e.color_r);
    f("color_g", e.color_g);
    f("color_b", e.color_b);
    f("stroke_width", e.stroke_width);
    f("polyline_width", e.polyline_width);
    f("linetype_override", e.linetype_override);
    f("linetype_scale_override", e.linetype_scale_override);
    f("has_fill", e.has_fill);
    f("fill_r", e.fill_r);
    f("fill_g", e.fill_g);
    f("fill_b", e.fill_b);
    f("fill_alpha", e.fill_alpha);
    f("hatch", e.hatch);
    f("leader", e.leader);
    f("fill_uses_entity_color", e.fill_uses_entity_color);
    f("radius", e.radius);
    f("start_angle", e.start_angle);
    f("end_angle", e.end_angle);
    f("major_axis_x", e.major_axis_x);
    f("major_axis_y", e.major_axis_y);
    f("minor_ratio", e.minor_ratio);
    f("point_label", e.point_label);
    f("point_description", e.point_description);
    f("projection_category", e.projection_category);
    f("projection_street_text", e.projection_street_text);
    f("attr_names", e.attr_names);
    f("attr_values", e.attr_values);
    f("subtipo", e.subtipo);
    f("name_callout", e.name_callout);
}

void PrintTo(const PolylineData& p, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("id", p.id);
    f("display_name", p.display_name);
    f("type", p.type);
    f("source_type", p.source_type);
    f("layer", p.layer);
    f("is_visible", p.is_visible);
    f("has_fill", p.has_fill);
    f("fill_r", p.fill_r);
    f("fill_g", p.fill_g);
    f("fill_b", p.fill_b);
    f("fill_alpha", p.fill_alpha);
    f("color_r", p.color_r);
    f("color_g", p.color_g);
    f("color_b", p.color_b);
    f("points", p.points);
    f("stroke_width", p.stroke_width);
    f("linetype_override", p.linetype_override);
    f("linetype_scale_override", p.linetype_scale_override);
    f("projection_category", p.projection_category);
    f("projection_street_text", p.projection_street_text);
    f("label_offsets", p.label_offsets);
    f("bulges", p.bulges);
}

void PrintTo(const TextData& t, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("id", t.id);
    f("content", t.content);
    f("pos", t.pos);
    f("height", t.height);
    f("width", t.width);
    f("line_spacing_factor", t.line_spacing_factor);
    f("rotation", t.rotation);
    f("width_factor", t.width_factor);
    f("font_family", t.font_family);
    f("alignment", t.alignment);
    f("bold", t.bold);
    f("italic", t.italic);
    f("color_hex", t.color_hex);
    f("source_type", t.source_type);
    f("layer", t.layer);
    f("is_visible", t.is_visible);
    f("attachment_point", t.attachment_point);
    f("cad_text_data", t.cad_text_data);
}

void PrintTo(const SubtramoInfo& s, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("start_id", s.start_id);
    f("end_id", s.end_id);
    f("colindante", s.colindante);
    f("distancia", s.distancia);
}

void PrintTo(const LinderoInfo& l, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("colindante", l.colindante);
    f("tipo_colindante", l.tipo_colindante);
    f("start_id", l.start_id);
    f("end_id", l.end_id);
    f("distancia", l.distancia);
    f("tramos", l.tramos);
    f("colindante_locked", l.colindante_locked);
    f("colindante_locked_reason", l.colindante_locked_reason);
    f("colindante_locked_ts", l.colindante_locked_ts);
    f("subtramos", l.subtramos);
}

void PrintTo(const ReportData& r, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("codigo_plano", r.codigo_plano);
    f("propietario", r.propietario);
    f("uso", r.uso);
    f("servicio_equipamiento", r.servicio_equipamiento);
    f("manzana", r.manzana);
    f("calle", r.calle);
    f("nombre", r.nombre);
    f("area_reporte", r.area_reporte);
    f("perimetro_reporte", r.perimetro_reporte);
    f("linderos_reporte", r.linderos_reporte);
    f("tipo_predio", r.tipo_predio);
    f("ubicacion", r.ubicacion);
    f("departamento", r.departamento);
    f("provincia", r.provincia);
    f("distrito", r.distrito);
    f("sector", r.sector);
    f("lote", r.lote);
    f("sublote", r.sublote);
    f("lote_matriz", r.lote_matriz);
    f("lote_matriz_ref", r.lote_matriz_ref);
    f("uc", r.uc);
    f("uc_ref", r.uc_ref);
    f("estado_comercial", r.estado_comercial);
}

void PrintTo(const DirectrixOverride& d, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("anchorVertexId", d.anchorVertexId);
    f("elbow", d.elbow);
    f("textAnchor", d.textAnchor);
    f("pinned", d.pinned);
}

void PrintTo(const Lot::CDTRow& r, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("vertexId", r.vertexId);
    f("sideLabel", r.sideLabel);
    f("este", r.este);
    f("norte", r.norte);
    f("distancia", r.distancia);
    f("angulo", r.angulo);
    f("rumbo", r.rumbo);
    f("este_alt", r.este_alt);
    f("norte_alt", r.norte_alt);
}

void PrintTo(const LotLabelFonts& l, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("global", l.global);
    f("byKind", l.byKind);
}

void PrintTo(const VertexCircleFill& v, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("solid", v.solid);
    f("color", v.color);
}

void PrintTo(const CoordSystemParams& c, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("zone", c.zone);
    f("hemisphere", c.hemisphere);
    f("datum", c.datum);
    f("coordinate_mode", c.coordinate_mode);
    f("datum_label", c.datum_label);
    f("projected_system_id", c.projected_system_id);
    f("measure_mode", c.measure_mode);
}

void PrintTo(const LayerDef& l, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("name", l.name);
    f("color", l.color);
    f("visible", l.visible);
    f("locked", l.locked);
    f("cad_frozen", l.cad_frozen);
    f("linetype", l.linetype);
    f("linetype_scale", l.linetype_scale);
    f("stroke_width", l.stroke_width);
    f("draw_order", l.draw_order);
    f("subtipo", l.subtipo);
    f("viewport_always_visible", l.viewport_always_visible);
}

void PrintTo(const SemanticLayerState& s, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("host_layer", s.host_layer);
    f("key", s.key);
    f("color", s.color);
    f("visible", s.visible);
    f("locked", s.locked);
    f("draw_order", s.draw_order);
}

void PrintTo(const ProjectLayoutEntry& e, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("name", e.name);
    f("data", e.data);
    f("file_path", e.file_path);
    f("auto_role", e.auto_role);
    f("auto_target_lot_ref", e.auto_target_lot_ref);
    f("layout_id", e.layout_id);
}

void PrintTo(const TerrainRasterLayer& l, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("id", l.id);
    f("name", l.name);
    f("source_path", l.source_path);
    f("is_visible", l.is_visible);
    f("opacity", l.opacity);
    f("draw_order", l.draw_order);
    f("colormap_preset", l.colormap_preset);
    f("invert_colormap", l.invert_colormap);
    f("hillshade_enabled", l.hillshade_enabled);
    f("render_mode", l.render_mode);
    f("slope_unit", l.slope_unit);
    f("classification_interval", l.classification_interval);
    f("classification_origin_automatic", l.classification_origin_automatic);
    f("classification_origin", l.classification_origin);
    f("hillshade_azimuth_deg", l.hillshade_azimuth_deg);
    f("hillshade_altitude_deg", l.hillshade_altitude_deg);
    f("hillshade_z_factor", l.hillshade_z_factor);
    f("hillshade_intensity", l.hillshade_intensity);
    f("raster_width", l.raster_width);
    f("raster_height", l.raster_height);
    f("min_x", l.min_x);
    f("min_y", l.min_y);
    f("max_x", l.max_x);
    f("max_y", l.max_y);
    f("z_min", l.z_min);
    f("z_max", l.z_max);
    f("cell_size_x", l.cell_size_x);
    f("cell_size_y", l.cell_size_y);
}

void PrintTo(const PointCloudLayer& l, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("id", l.id);
    f("name", l.name);
    f("source_path", l.source_path);
    f("is_visible", l.is_visible);
    f("opacity", l.opacity);
    f("point_size", l.point_size);
    f("solid_color", l.solid_color);
    f("color_mode", l.color_mode);
    f("draw_order", l.draw_order);
    f("point_count", l.point_count);
    f("has_rgb", l.has_rgb);
    f("min_x", l.min_x);
    f("min_y", l.min_y);
    f("max_x", l.max_x);
    f("max_y", l.max_y);
    f("z_min", l.z_min);
    f("z_max", l.z_max);
}

void PrintTo(const ElevationColormap& c, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("preset", c.preset);
    f("enabled", c.enabled);
    f("min_elev", c.min_elev);
    f("max_elev", c.max_elev);
    f("custom_stops", c.custom_stops);
}

void PrintTo(const TerrainTinTriangle& t, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("a", t.a);
    f("b", t.b);
    f("c", t.c);
}

void PrintTo(const TerrainTinSurface& s, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("vertices", s.vertices);
    f("triangles", s.triangles);
    f("is_visible", s.is_visible);
}

void PrintTo(const TerrainContourLine& l, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("points", l.points);
    f("elevation", l.elevation);
    f("major", l.major);
    f("label_indices", l.label_indices);
    f("manual_label_indices", l.manual_label_indices);
    f("label", l.label);
}

void PrintTo(const TerrainContourSet& s, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("lines", s.lines);
    f("level_count", s.level_count);
    f("contour_count", s.contour_count);
    f("point_count", s.point_count);
    f("is_visible", s.is_visible);
    f("major_visible", s.major_visible);
    f("minor_visible", s.minor_visible);
}

void PrintTo(const TerrainContourGenerationParams& p, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("interval", p.interval);
    f("index_interval", p.index_interval);
    f("smooth_iterations", p.smooth_iterations);
    f("min_points", p.min_points);
    f("min_length", p.min_length);
    f("filter_method", p.filter_method);
    f("filter_strength", p.filter_strength);
    f("max_labels_per_contour", p.max_labels_per_contour);
}

void PrintTo(const TerrainWorkflowSettings& w, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("contour_params", w.contour_params);
    f("tin_raster_cell_size", w.tin_raster_cell_size);
    f("interpolation_cell_size", w.interpolation_cell_size);
    f("interpolation_power", w.interpolation_power);
    f("tin_max_edge_length", w.tin_max_edge_length);
    f("contour_source_type", w.contour_source_type);
    f("contour_source_raster_id", w.contour_source_raster_id);
    f("contour_area_type", w.contour_area_type);
    f("contour_area", w.contour_area);
    f("contour_label_guide", w.contour_label_guide);
}

void PrintTo(const TerrainContourStyle& s, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("major_color", s.major_color);
    f("minor_color", s.minor_color);
    f("tin_color", s.tin_color);
    f("label_text_color", s.label_text_color);
    f("label_mask_color", s.label_mask_color);
    f("major_width", s.major_width);
    f("minor_width", s.minor_width);
    f("tin_width", s.tin_width);
    f("label_font_size", s.label_font_size);
    f("label_mask_alpha", s.label_mask_alpha);
    f("show_labels", s.show_labels);
    f("label_mode", s.label_mode);
    f("label_placement_mode", s.label_placement_mode);
    f("colormap", s.colormap);
}

} // namespace Velmo

namespace Velmo::BaseGeometryCallout
{

void PrintTo(const Settings& s, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("show", s.show);
    f("leader", s.leader);
    f("frame", s.frame);
    f("text", s.text);
    f("area", s.area);
    f("perimeter", s.perimeter);
    f("offset", s.offset);
    f("labelOffset", s.labelOffset);
    f("segment", s.segment);
    f("segmentT", s.segmentT);
    f("elbow", s.elbow);
}

void PrintTo(const TextSource& t, std::ostream* os)
{
    *os << static_cast<long long>(t);
}

} // namespace Velmo::BaseGeometryCallout

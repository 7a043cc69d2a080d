#pragma once

#include <QColor>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Velmo
{

// CAD linetype codes. "By layer" is not a value of this enumeration: entities store
// -1 in their override field for it.
enum class CadLinetype : int {
    Continuous = 0,
    Iso02W100 = 1,
    Iso04W100 = 2,
    Center = 3,
    Hidden = 4,
    Iso03W100 = 5,
    Iso07W100 = 6,
    Dashed = 7,
};

// "Continuous", "ACAD_ISO02W100", ... ; any value outside 0..7 gives "Continuous".
QString cadLinetypeToString(CadLinetype type);
QString cadLinetypeToString(int code);
// Reads a linetype name written by this program, by other CAD programs or typed in
// Spanish. Every name `cadLinetypeToString` writes maps back to its own code; a name
// that matches nothing gives HIDDEN, so that an unknown dashed style stays visibly
// dashed instead of silently becoming solid.
CadLinetype cadLinetypeFromString(const QString& name);

// Canonical physical layer name: trimmed; empty, "0" and "Sin capa" (any case) give "0".
QString canonicalPhysicalLayerName(const QString& name);
// The canonical name, except that layer "0" is shown as "Sin capa".
QString normalizedSemanticHostLayerName(const QString& name);
// The text trimmed and lower-cased when it is one of the eleven semantic layer keys,
// else empty.
QString normalizedSemanticLayerKey(const QString& key);
const QStringList& semanticLayerKeys();

bool isMajorTerrainContourLayerName(const QString& name);
bool isMinorTerrainContourLayerName(const QString& name);
QString terrainContourLayerName(bool major);

// One physical layer of the registry.
struct LayerDef {
    QString name; // "0" is the unnamed layer
    QColor color; // may be invalid: no colour
    bool visible = true;
    bool locked = false;
    bool cad_frozen = false;
    CadLinetype linetype = CadLinetype::Continuous;
    double linetype_scale = 1.0; // kept within 0.05..100
    double stroke_width = 0.0;   // mm, 0 = default
    int draw_order = 0;
    QString subtipo;
    bool viewport_always_visible = false;

    friend bool operator==(const LayerDef&, const LayerDef&) = default;
};

// Colour and visibility of one annotation role (vertex labels, distances...) of a
// host layer.
struct SemanticLayerState {
    QString host_layer;
    QString key;
    QColor color; // may be invalid
    bool visible = true;
    bool locked = false;
    int draw_order = 0;

    friend bool operator==(const SemanticLayerState&, const SemanticLayerState&) = default;
};

} // namespace Velmo

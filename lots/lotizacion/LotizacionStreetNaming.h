#pragma once

// Street names of a lotizacion's road axes and the labels that show them. Names belong to
// streets, not to single axes: the engine splits and rebuilds axes on every pass, so each
// axis maps to a stable street key and all axes of one key share one name, one fixed name
// of the settings' `fijos` and one set of labels.
//
// Units: metres (plan x east, y north), degrees counter-clockwise from +x.

#include "lots/lotizacion/LotizacionSession.h"

#include <QList>
#include <QString>

namespace Velmo
{

// Sets `name` on every road axis of the session (inactive, empty and unnamed ones too);
// changes nothing else. Fixed names of `fijos` by street key first, then names from the
// pool of the settings' mode ("Av." before the name of a street at least 15 m wide, the
// passage prefix for a street at most `pasaje_ancho_max` wide, the street prefix
// otherwise, none for a name that starts with a road-type word), then "Calle N" and
// "<passage prefix> N" (N in Spanish words with `pasaje_en_letras`). The same settings and
// axes always give the same names, shuffle included.
void lotizacionApplyStreetNames(LotizacionSession& session);

// "auto:<key>" for an axis of the automatic layout (its `auto_key` cut before its first
// "." unless that "." opens the key, then "L<n>g<m>" / "T<n>g<m>" reduced to "L<n>" /
// "T<n>"), else "eje:<id>" (its `id` cut before its first "_u" unless that opens the id).
// The pieces the engine splits an axis into (ids "<id>_u<k>", keys "<key>.u<k>") thus
// share the key of the whole axis. Pure.
QString lotizacionStreetKey(const LotizacionRoadAxis& axis);

// True when the trimmed name starts with a road-type word (Av., Jr., Calle, Psj., Plaza,
// ...; any case) followed by white space and at least one more non-space character.
bool lotizacionNombreTieneTipoVia(const QString& name);

// The street-name labels of the named, active road axes, in the order of each street's
// first labelled axis; within a street, one label per free stretch (between crossings of
// other streets) long enough for the name, the centres at least 250 m apart, longest
// stretch first. A street whose stretches are all too short gets one smaller label on its
// longest stretch when the text fits at half the height or more. Empty when the settings'
// `rotular` is off. Reads the session only.
QList<LotizacionStreetLabel> lotizacionStreetNameLabels(const LotizacionSession& session);

} // namespace Velmo

namespace Velmo::lotizacion
{

// The number in Spanish words for 1..99 ("Uno", "Veintidós", "Cuarenta", "Treinta y Uno");
// decimal digits for n ≤ 0 and n ≥ 100.
QString numeroEnLetras(int n);

// True when the text (not trimmed, at least one character) holds only decimal digits,
// ".", ",", white space and "-". Shared with the street-name list reader, which skips
// such cells.
bool isNumberOnly(const QString& text);

} // namespace Velmo::lotizacion

#pragma once

// Identity and symbol-shape texts of survey points, as the survey tools and the
// project document store them.

#include <QString>

namespace Velmo
{

// The canonical text of a survey point UUID: the text trimmed, a leading "UUID:" (any
// letter case) dropped and the rest trimmed, then parsed as a UUID with or without
// braces; a UUID that parses and is not nil comes back lower-case without braces.
// Anything else gives "".
QString canonicalSurveyPointUuid(const QString& text);

// The trimmed, lower-cased shape id when it is one of the twenty symbol shapes
// ("punto", "cruz", "x", "tic", "asterisco", "circulo", "circulo_punto",
// "circulo_cruz", "circulo_x", "circulo_tic", "circulo_relleno", "cuadrado",
// "cuadrado_punto", "cuadrado_cruz", "cuadrado_x", "cuadrado_relleno", "mira",
// "triangulo", "diamante", "estrella"); "x" for anything else, the empty text
// included.
QString normalizeSurveyPointShapeId(const QString& shapeId);

} // namespace Velmo

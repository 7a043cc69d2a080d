#pragma once

// Lots of test geometry.

#include "model/Lot.h"
#include "model/Vertex.h"

#include <QList>
#include <QString>

namespace VelmoTest
{

// A lot with the given ring and, when `uuid` is not empty, that UUID (else the fresh
// one every lot gets). Its metrics are left to be computed.
Velmo::Lot lotWithRing(QList<Velmo::Vertex> ring, const QString& uuid = QString());

} // namespace VelmoTest

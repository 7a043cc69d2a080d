#pragma once

// Street-name settings of a lotizacion design and the built-in Peru name list.
//
// The settings say where street names come from (numbers, the Peru list, the user's
// list), which roads are passages and how those are named, whether the name pool is
// shuffled, which streets have fixed names, and whether (and how high) street name
// labels are drawn. Lengths in drawing units (m).

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Velmo
{

struct LotizacionNombresVias {
    // Where names come from. JSON ids: "numerico", "peru", "usuario".
    enum class Modo : std::int32_t { Numerico = 0, Peru = 1, Usuario = 2 };

    Modo modo = Modo::Numerico;
    QString prefijo = QStringLiteral("Calle"); // before pool names of ordinary streets
    double pasaje_ancho_max = 2.0; // m; a road at most this wide is a passage; 0 = none, ≤ 100
    QString prefijo_pasaje = QStringLiteral("Psj."); // empty counts as "Psj." where used
    bool pasaje_en_letras = true;  // numbered passages get their number in Spanish words
    QStringList lista;             // the user's names, in order of use
    QString archivo;               // file name (no folder) `lista` was read from
    bool aleatorio = false;        // shuffle the pool
    std::int32_t semilla = 1;      // seed of the shuffle
    bool rotular = true;           // produce and draw street name labels
    double altura_texto = 0.0;     // label text height, m; 0 = automatic; ≤ 100
    QHash<QString, QString> fijos; // street key → the name that street always gets

    QJsonObject toJson() const;
    // Never fails; texts of `lista` and `fijos` are simplified and empty ones dropped,
    // numbers are cut to their ranges, anything unusable takes its default.
    static LotizacionNombresVias fromJson(const QJsonObject& object);

    friend bool operator==(const LotizacionNombresVias&, const LotizacionNombresVias&) = default;
};

QString lotizacionNombresViasModoId(LotizacionNombresVias::Modo modo);

// The 119 built-in Peruvian street names (without a road-type word), in the order the
// street namer hands them out; built on every call.
QStringList lotizacionNombresViaPeru();

} // namespace Velmo

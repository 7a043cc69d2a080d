#pragma once

// Lot references inside layout designs. A design names lots in its per-lot variants
// ("layout_lot_variants" with the key lists "layout_lot_variants_enabled_refs" and
// "layout_lot_variants_disabled_refs") and in the scale-text maps
// "drivers_by_lot_ref" and "applied_scales_by_lot_ref". Older designs used other forms
// of reference ("H:", "ID:", "OBJ:", "IDX:", "INDEX:"); the document rewrites them to
// the canonical lot key (lotVariantKey) when it reads and when it writes a project.

#include "model/Lot.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Velmo
{

// Appends, for every lot i in order with canonical key k = lotVariantKey(handle, uuid,
// i), the pairs (old form, k) for "H:<handle>", "ID:<id_lote>" and "UUID:<uuid>" when
// those are not blank, then "OBJ:i", "IDX:i" and "INDEX:i". Both texts of a pair are
// trimmed; a pair with an empty side is skipped. The two lists stay parallel.
void appendLayoutLotReferenceMigration(const QList<Lot>& lots, QStringList& oldRefs,
                                       QStringList& canonicalKeys);

// The design with every lot reference equal to oldRefs[i] replaced by
// canonicalKeys[i]. In the keyed maps an entry moves to its canonical key unless that
// key already holds one (the first old form in list order wins); the key lists are
// rewritten member by member and written sorted. Lists of different lengths change
// nothing.
QJsonObject layoutDesignWithCanonicalLotVariantRefs(const QJsonObject& design,
                                                    const QStringList& oldRefs,
                                                    const QStringList& canonicalKeys);

// Without the retired centroid-text rotation keys in its "global_styles" object;
// "global_styles" goes when that leaves it empty.
QJsonObject layoutDesignWithoutLegacyCentroidTextRotationStyles(QJsonObject design);

// The design (retired style keys removed as above) without the per-lot variants whose
// key is not a live lot key; the enabled keys keep only live keys, the disabled keys
// only keys of the remaining variants, and "layout_lot_variants_schema" is 3 while
// variants or enabled keys remain, absent otherwise. A design without any of those
// keys keeps the rest as it is.
QJsonObject layoutDesignWithoutOrphanLotVariants(const QJsonObject& design,
                                                 const QSet<QString>& liveLotKeys);

} // namespace Velmo

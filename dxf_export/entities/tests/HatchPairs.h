#pragma once

// Group pair lists for the hatch reading and writing tests: built by hand, recorded
// from the writer with their raw values, or turned into text as a DXF file holds them.

#include "dxf_export/entities/DxfGroupPair.h"
#include "dxf_export/entities/DxfHatch.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace HatchPairs
{

using Pairs = QList<Velmo::DxfGroupPair>;

inline QJsonObject json(const char* text)
{
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(text), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return o;
}

inline Pairs pairs(std::initializer_list<std::pair<int, const char*>> list)
{
    Pairs out;
    for (const auto& [code, value] : list)
        out.append({code, QString::fromUtf8(value)});
    return out;
}

inline QJsonObject parse(const Pairs& p)
{
    return Velmo::DxfHatch::parse(p, 0, int(p.size()));
}

// One written pair with the value as the writer handed it over (int, double or text).
struct Written {
    int code = 0;
    QVariant value;
};

inline QList<Written> record(const QJsonObject& hatch)
{
    QList<Written> out;
    Velmo::DxfHatch::write(hatch, [&out](int code, auto value) {
        out.append({code, QVariant::fromValue(value)});
    });
    return out;
}

// The pairs as a DXF file would hold them: numbers with all their digits.
inline Pairs asText(const QList<Written>& written)
{
    Pairs out;
    for (const Written& w : written) {
        QString text;
        if (w.value.typeId() == QMetaType::Double)
            text = QString::number(w.value.toDouble(), 'g', 17);
        else
            text = w.value.toString();
        out.append({w.code, text});
    }
    return out;
}

inline QList<int> codes(const QList<Written>& written)
{
    QList<int> out;
    for (const Written& w : written)
        out.append(w.code);
    return out;
}

inline QList<double> numbers(const QList<Written>& written, int code)
{
    QList<double> out;
    for (const Written& w : written) {
        if (w.code == code)
            out.append(w.value.toDouble());
    }
    return out;
}

// The library's validity check with the reason spelled out on failure.
inline ::testing::AssertionResult isValidHatch(const QJsonObject& hatch)
{
    if (Velmo::DxfHatch::isValid(hatch))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << QJsonDocument(hatch).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace HatchPairs

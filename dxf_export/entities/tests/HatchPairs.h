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

// The validity rules every accepted hatch object keeps: paths present, pattern lines
// for a pattern fill, positive ellipse ratios and finite numbers throughout.
inline bool finiteNumbers(const QJsonValue& v)
{
    if (v.isDouble())
        return std::isfinite(v.toDouble());
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray()) {
            if (!finiteNumbers(e))
                return false;
        }
    }
    if (v.isObject()) {
        for (const QJsonValue& e : v.toObject()) {
            if (!finiteNumbers(e))
                return false;
        }
    }
    return true;
}

inline ::testing::AssertionResult isValidHatch(const QJsonObject& hatch)
{
    const QJsonArray paths = hatch.value("paths").toArray();
    if (paths.isEmpty())
        return ::testing::AssertionFailure() << "no paths";
    if (!hatch.value("solid").toBool() && hatch.value("lines").toArray().isEmpty())
        return ::testing::AssertionFailure() << "a pattern fill without lines";
    for (const QJsonValue& p : paths) {
        for (const QJsonValue& e : p.toObject().value("edges").toArray()) {
            const QJsonObject edge = e.toObject();
            if (edge.value("type").toInt() == 3 && !(edge.value("ratio").toDouble() > 0.0))
                return ::testing::AssertionFailure() << "ellipse ratio not positive";
        }
    }
    if (!finiteNumbers(hatch.value("paths")) || !finiteNumbers(hatch.value("lines")))
        return ::testing::AssertionFailure() << "a number that is not finite";
    return ::testing::AssertionSuccess();
}

} // namespace HatchPairs

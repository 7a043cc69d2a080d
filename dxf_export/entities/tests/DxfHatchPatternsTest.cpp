// The built-in hatch pattern catalogue.

#include "dxf_export/entities/DxfHatchPatterns.h"
#include "dxf_export/entities/DxfHatch.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Velmo;

namespace
{

QJsonObject line(const QJsonArray& lines, qsizetype i)
{
    return lines.at(i).toObject();
}

} // namespace

TEST(DxfHatchPatterns, NamesInCatalogueOrder)
{
    const QStringList expected{"SOLID",  "ANSI31", "ANSI32", "ANSI33", "ANSI34",
                               "ANSI35", "ANSI36", "ANSI37", "ANSI38"};
    EXPECT_EQ(DxfHatchPatterns::names(), expected);
}

TEST(DxfHatchPatterns, Ansi31IsOneContinuousFamilyWhateverTheCase)
{
    const QJsonArray lines = DxfHatchPatterns::lines(QStringLiteral(" ansi31 "));
    EXPECT_EQ(lines, DxfHatchPatterns::lines(QStringLiteral("ANSI31")));
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject l = line(lines, 0);
    EXPECT_EQ(l.value("angle").toDouble(), 45.0);
    EXPECT_EQ(DxfHatch::point(l.value("base")), QPointF(0, 0));
    const QPointF o = DxfHatch::point(l.value("offset"));
    EXPECT_NEAR(o.x(), -2.2450640303, 1e-10);
    EXPECT_NEAR(o.y(), 2.2450640303, 1e-10);
    ASSERT_TRUE(l.value("dashes").isArray());
    EXPECT_TRUE(l.value("dashes").toArray().isEmpty());
}

TEST(DxfHatchPatterns, FamiliesMatchTheirDefinitions)
{
    struct Case {
        const char* name;
        int index;
        double angle, baseX, offsetX, offsetY;
        QJsonArray dashes;
    };
    const Case cases[] = {
        {"ANSI32", 1, 45, 4.49013, -6.7351920908, 6.7351920908, {}},
        {"ANSI33", 1, 45, 4.49013, -4.4901280605, 4.4901280605, {3.175, -1.5875}},
        {"ANSI34", 3, 45, 13.4704, -13.4703841816, 13.4703841816, {}},
        {"ANSI35", 1, 45, 4.49013, -4.4901280605, 4.4901280605, {7.9375, -1.5875, 0, -1.5875}},
        {"ANSI36", 0, 45, 0, 1.6837980227, 6.1739260832, {7.9375, -1.5875, 0, -1.5875}},
        {"ANSI37", 1, 135, 0, -2.2450640303, -2.2450640303, {}},
        {"ANSI38", 1, 135, 0, -6.7351920908, 2.2450640303, {7.9375, -4.7625}},
    };
    for (const Case& c : cases) {
        const QJsonArray lines = DxfHatchPatterns::lines(QString::fromLatin1(c.name));
        ASSERT_GT(lines.size(), c.index) << c.name;
        const QJsonObject l = line(lines, c.index);
        EXPECT_EQ(l.value("angle").toDouble(), c.angle) << c.name;
        EXPECT_EQ(DxfHatch::point(l.value("base")), QPointF(c.baseX, 0)) << c.name;
        const QPointF o = DxfHatch::point(l.value("offset"));
        EXPECT_NEAR(o.x(), c.offsetX, 1e-10) << c.name;
        EXPECT_NEAR(o.y(), c.offsetY, 1e-10) << c.name;
        EXPECT_EQ(l.value("dashes").toArray(), c.dashes) << c.name;
    }
}

TEST(DxfHatchPatterns, FamilyCounts)
{
    const std::pair<const char*, qsizetype> counts[] = {
        {"ANSI31", 1}, {"ANSI32", 2}, {"ANSI33", 2}, {"ANSI34", 4},
        {"ANSI35", 2}, {"ANSI36", 1}, {"ANSI37", 2}, {"ANSI38", 2},
    };
    for (const auto& [name, count] : counts)
        EXPECT_EQ(DxfHatchPatterns::lines(QString::fromLatin1(name)).size(), count) << name;
}

TEST(DxfHatchPatterns, Ansi34FamiliesDifferOnlyInBase)
{
    const QJsonArray lines = DxfHatchPatterns::lines(QStringLiteral("ANSI34"));
    ASSERT_EQ(lines.size(), 4);
    const double bases[] = {0, 4.49013, 8.98026, 13.4704};
    for (qsizetype i = 0; i < 4; ++i) {
        QJsonObject l = line(lines, i);
        EXPECT_EQ(DxfHatch::point(l.value("base")), QPointF(bases[i], 0)) << i;
        QJsonObject first = line(lines, 0);
        l.remove("base");
        first.remove("base");
        EXPECT_EQ(l, first) << i;
    }
}

TEST(DxfHatchPatterns, SolidAndUnknownNamesHaveNoLines)
{
    for (const char* name : {"SOLID", "solid", "ANSI39", "ANSI3", "", "ANSI 31"}) {
        EXPECT_TRUE(DxfHatchPatterns::lines(QString::fromLatin1(name)).isEmpty()) << name;
        EXPECT_EQ(DxfHatchPatterns::repeatSpacing(QString::fromLatin1(name)), 1.0) << name;
    }
}

TEST(DxfHatchPatterns, SupportedNormalisesTheName)
{
    for (const char* name : {"solid", " AnSi38", "ANSI31\t", "ansi35"})
        EXPECT_TRUE(DxfHatchPatterns::supported(QString::fromLatin1(name))) << name;
    for (const char* name : {"ANSI3", "ANSI39", "", "   ", "ANSI 31", "ANSI31X"})
        EXPECT_FALSE(DxfHatchPatterns::supported(QString::fromLatin1(name))) << name;
}

TEST(DxfHatchPatterns, RepeatSpacingIsThePerpendicularDistance)
{
    const std::pair<const char*, double> spacings[] = {
        {"ANSI31", 3.175}, {"ANSI32", 9.525}, {"ANSI33", 6.35},  {"ANSI34", 19.05},
        {"ANSI35", 6.35},  {"ANSI36", 3.175}, {"ANSI37", 3.175}, {"ANSI38", 3.175},
    };
    for (const auto& [name, spacing] : spacings)
        EXPECT_NEAR(DxfHatchPatterns::repeatSpacing(QString::fromLatin1(name)), spacing, 1e-12)
            << name;
}

TEST(DxfHatchPatterns, LinesRoundTripThroughJsonText)
{
    for (const QString& name : DxfHatchPatterns::names()) {
        QJsonObject hatch;
        hatch.insert("pattern", name);
        hatch.insert("lines", DxfHatchPatterns::lines(name));
        const QJsonObject back =
            QJsonDocument::fromJson(QJsonDocument(hatch).toJson(QJsonDocument::Compact)).object();
        EXPECT_EQ(back, hatch) << name.toStdString();
    }
}

TEST(DxfHatchPatterns, EveryCallBuildsAFreshArray)
{
    QJsonArray first = DxfHatchPatterns::lines(QStringLiteral("ANSI37"));
    first.removeAt(0);
    EXPECT_EQ(DxfHatchPatterns::lines(QStringLiteral("ANSI37")).size(), 2);
}

// JSON form and equality of the name-callout settings of a base geometry.

#include "model/BaseGeometryCallout.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <limits>

using Velmo::BaseGeometryCallout::Settings;
using Velmo::BaseGeometryCallout::TextSource;

namespace
{

QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

TEST(BaseGeometryCalloutSettings, DefaultWritesThreeFalseFlags)
{
    const QJsonObject written = Settings().toJson();
    EXPECT_EQ(written, parse(R"({"show": false, "leader": false, "frame": false})"));
    // Read back, leader and frame are false again (the keys are present).
    const Settings back = Settings::fromJson(written);
    EXPECT_FALSE(back.leader);
    EXPECT_FALSE(back.frame);
    EXPECT_EQ(back, Settings());
}

TEST(BaseGeometryCalloutSettings, Reading)
{
    using Check = std::function<void(const Settings&)>;
    struct Row {
        const char* name;
        const char* json;
        Check check;
    };
    const Row rows[] = {
        {"empty_object_is_default", "{}",
         [](const Settings& s) {
             EXPECT_FALSE(s.show);
             EXPECT_FALSE(s.leader);
             EXPECT_FALSE(s.frame);
             EXPECT_EQ(s.segment, -1);
         }},
        {"show_only_turns_leader_and_frame_on", R"({"show": true})",
         [](const Settings& s) {
             EXPECT_TRUE(s.show);
             EXPECT_TRUE(s.leader);
             EXPECT_TRUE(s.frame);
             EXPECT_FALSE(s.area);
             EXPECT_FALSE(s.perimeter);
         }},
        {"text_layer_padded_any_case", R"({"text": "  LaYeR "})",
         [](const Settings& s) { EXPECT_EQ(s.text, TextSource::Layer); }},
        {"text_name", R"({"text": "name"})",
         [](const Settings& s) { EXPECT_EQ(s.text, TextSource::Name); }},
        {"offset_three_numbers_is_origin", R"({"offset": [1, 2, 3]})",
         [](const Settings& s) { EXPECT_EQ(s.offset, QPointF(0, 0)); }},
        {"offset_text_element_counts_zero", R"({"offset": [1.5, "a"], "label_offset": [-2, 4]})",
         [](const Settings& s) {
             EXPECT_EQ(s.offset, QPointF(1.5, 0));
             EXPECT_EQ(s.labelOffset, QPointF(-2, 4));
         }},
        {"elbow_one_number_absent", R"({"elbow": [1]})",
         [](const Settings& s) { EXPECT_FALSE(s.elbow.has_value()); }},
        {"elbow_number_and_text", R"({"elbow": [3, "x"]})",
         [](const Settings& s) {
             ASSERT_TRUE(s.elbow.has_value());
             EXPECT_EQ(*s.elbow, QPointF(3, 0));
         }},
        {"negative_segment_drops_parameter", R"({"segment": -4, "segment_t": 0.5})",
         [](const Settings& s) {
             EXPECT_EQ(s.segment, -1);
             EXPECT_FALSE(s.segmentT.has_value());
         }},
        {"segment_parameter_clamped", R"({"segment": 2, "segment_t": 1.7})",
         [](const Settings& s) {
             EXPECT_EQ(s.segment, 2);
             ASSERT_TRUE(s.segmentT.has_value());
             EXPECT_EQ(*s.segmentT, 1.0);
         }},
        {"fractional_segment_is_none", R"({"segment": 1.5, "segment_t": 0.2})",
         [](const Settings& s) {
             EXPECT_EQ(s.segment, -1);
             EXPECT_FALSE(s.segmentT.has_value());
         }},
        {"mistyped_flags_default", R"({"show": 1, "leader": "no", "frame": null, "area": true})",
         [](const Settings& s) {
             EXPECT_FALSE(s.show);
             EXPECT_TRUE(s.leader);
             EXPECT_TRUE(s.frame);
             EXPECT_TRUE(s.area);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.check(Settings::fromJson(parse(row.json)));
    }
}

TEST(BaseGeometryCalloutSettings, FullSettingsRoundTrip)
{
    Settings s;
    s.show = true;
    s.leader = true;
    s.text = TextSource::Layer;
    s.area = true;
    s.perimeter = true;
    s.offset = QPointF(2.5, -1);
    s.labelOffset = QPointF(0, 3);
    s.segment = 4;
    s.segmentT = 0.25;
    s.elbow = QPointF(-6, 7.5);
    const QJsonObject written = s.toJson();
    EXPECT_EQ(written, parse(R"({"show": true, "leader": true, "frame": false, "text": "layer",
                                 "area": true, "perimeter": true, "offset": [2.5, -1],
                                 "label_offset": [0, 3], "segment": 4, "segment_t": 0.25,
                                 "elbow": [-6, 7.5]})"));
    EXPECT_EQ(Settings::fromJson(written), s);

    // A parameter without a segment is not written.
    Settings orphan;
    orphan.segmentT = 0.5;
    EXPECT_FALSE(orphan.toJson().contains("segment_t"));
}

TEST(BaseGeometryCalloutSettings, Equality)
{
    struct Row {
        const char* name;
        std::function<void(Settings&)> edit;
        bool equalToDefault;
    };
    const Row rows[] = {
        {"label_offset_within_fuzz", [](Settings& s) { s.labelOffset = QPointF(0, 5e-13); }, true},
        {"label_offset_beyond_fuzz", [](Settings& s) { s.labelOffset = QPointF(0, 1e-9); }, false},
        {"offset_moved", [](Settings& s) { s.offset = QPointF(0.5, 0); }, false},
        {"segment_parameter_present", [](Settings& s) { s.segmentT = 0.0; }, false},
        {"elbow_present", [](Settings& s) { s.elbow = QPointF(); }, false},
        {"text_source", [](Settings& s) { s.text = TextSource::Layer; }, false},
        {"segment", [](Settings& s) { s.segment = 0; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Settings s;
        row.edit(s);
        EXPECT_EQ(s == Settings(), row.equalToDefault);
    }

    // Elbows compare relatively: 1e-12 of the smaller magnitude, absolutely near zero.
    Settings a;
    Settings b;
    a.elbow = QPointF(1000.0, 0.0);
    b.elbow = QPointF(1000.0 + 5e-10, 5e-13);
    EXPECT_EQ(a, b);
    b.elbow = QPointF(1000.0 + 5e-9, 0.0);
    EXPECT_NE(a, b);
    // Present parameters must be exactly equal; NaN never is.
    a = Settings();
    b = Settings();
    a.segmentT = std::numeric_limits<double>::quiet_NaN();
    b.segmentT = a.segmentT;
    EXPECT_NE(a, b);
}

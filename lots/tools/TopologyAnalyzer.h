#pragma once

#include <QList>
#include <QPointF>
#include <QString>

namespace Velmo
{

class Project;

// What the topology check collects and which checks it runs, with its tolerances in
// metres (area in square metres, angle in degrees). The analysis derives its working
// tolerances from these values (see TopologyTolerances), never uses them raw.
struct TopologySettings {
    double vertexRadius = 0.05;
    double gapRadius = 0.1;
    double polygonDuplicateTolerance = 0.02;
    double minValidArea = 0.01;
    double collinearityDeg = 1.0;
    bool includeHidden = false;
    bool includeLocked = false;
    bool analyzeLots = true;
    bool analyzeBaseGeometry = true;
    bool analyzePolylines = true;
    bool showLabels = true;
    // One switch per issue type, in the order of TopologyIssue::Type.
    bool checkDuplicateVertices = true;
    bool checkNodeMismatches = true;
    bool checkOpenEndpointGaps = true;
    bool checkEndpointSegmentGaps = true;
    bool checkOpenContours = true;
    bool checkDuplicatePolygons = true;
    bool checkDegeneratePolygons = true;
    bool checkSelfIntersections = true;
    bool checkOverlappingSegments = true;
    bool checkNearParallelSegments = true;
};

// The tolerances the checks actually use.
struct TopologyTolerances {
    explicit TopologyTolerances(const TopologySettings& settings);

    double vertexRadius;              // r
    double nodeTolerance;             // mt: two points this close are one node
    double gapRadius;                 // g
    double polygonDuplicateTolerance; // tp
    double parallelLimit;             // s: sine of the largest parallel angle

    // A search radius grown slightly so that a distance computed exactly at the radius
    // is not lost to rounding in the grid.
    static double gridTolerance(double radius);
};

// One finding of the topology check.
struct TopologyIssue {
    enum Type {
        DuplicateVertex = 0,
        NodeMismatch = 1,
        OpenEndpointGap = 2,
        EndpointSegmentGap = 3,
        OpenContour = 4,
        DuplicatePolygon = 5,
        DegeneratePolygon = 6,
        SelfIntersection = 7,
        OverlappingSegments = 8,
        NearParallelSegments = 9,
    };
    enum Severity { Info = 0, Warning = 1, Error = 2 };

    Type type = DuplicateVertex;
    Severity severity = Info;
    QString entityKind; // "lot", "base" or "polyline"
    int entityIndex = -1;
    int vertexIndex = -1; // vertex, or segment for segment findings
    QString otherEntityKind;
    int otherEntityIndex = -1;
    int otherVertexIndex = -1;
    QPointF position;
    QPointF otherPosition;
    QList<QPointF> outline;
    double value = 0.0; // metres, or square metres for a degenerate polygon
    QString label;
    QString detail;
};

struct TopologyReport {
    QList<TopologyIssue> issues; // in the order found
    int duplicateVertices = 0;
    int nodeMismatches = 0;
    int openEndpointGaps = 0;
    int endpointSegmentGaps = 0;
    int openContours = 0;
    int duplicatePolygons = 0;
    int degeneratePolygons = 0;
    int selfIntersections = 0;
    int overlappingSegments = 0;
    int nearParallelSegments = 0;

    bool hasErrors() const;
    // One line for the settings window, the status bar and the banner.
    QString summary() const;
    // The counter of a type; 0 for a value outside the ten types.
    int count(int type) const;
    // Counts the issue under its type (when it is one of the ten) and appends it.
    void add(const TopologyIssue& issue);
};

class TopologyAnalyzer
{
public:
    static QString issueTypeLabel(TopologyIssue::Type type);
    // Reads the project only; geometry that nothing collects gives an empty report.
    static TopologyReport analyze(const Project& project, const TopologySettings& settings);
};

} // namespace Velmo

#pragma once

namespace Velmo {

// The central callout of a lot: the stack of label lines (owner, name, area, perimeter)
// drawn beside the lot and joined to its boundary by a leader. The model holds only the
// choice of look; planning and drawing belong to the callout engine.
class LotCentralCallout {
public:
    // How the callout looks. Stored as the ids "frame" and "leader".
    enum class Style : int {
        Frame = 0,  // box around the lines, leader with an arrow to the lot
        Leader = 1, // no box: the leader ends in an underline beneath the lines
    };
};

} // namespace Velmo

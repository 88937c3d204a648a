// Controls of a bar laid out in rows: the boxes give way first, then whole groups of controls
// go to the next row. Nothing here knows a widget; the find bar asks and applies.
#pragma once

#include <vector>

namespace qavi {

struct FlowItem {
    int min = 0;          // the control's own width; a box's narrowest usable width
    int natural = 0;      // a box's width when the row has room (ignored unless grow)
    bool grow = false;    // a text box: narrower first, then takes what the row has to spare
    bool newGroup = true; // a row may break before this item
    bool pinned = false;  // kept at the right end of the first row (the close button)
};

struct FlowPlace {
    int row = 0;
    int x = 0;
    int width = 0;
};

struct FlowResult {
    int rows = 1;
    std::vector<FlowPlace> places;  // one per item, in order
};

// Places the items in rows of the given width with `spacing` between neighbours. One row when
// everything fits with the boxes at their natural width, else with them narrower down to their
// minimum; what does not fit then moves, group by group, to further rows. Spare room in a row
// goes to its boxes. A group wider than a whole row keeps its widths (the row cuts it).
FlowResult FlowLayout(const std::vector<FlowItem>& items, int width, int spacing);

}  // namespace qavi

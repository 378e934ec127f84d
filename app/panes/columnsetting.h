// tagCOLUMN_SETTING: one display place of a result's columns. Arrays of it (index = display
// place) are built from the five saved column texts and shared by the table pane, the search
// pane's hit list and the column dialogs.
#pragma once

#include <cstdint>

struct tagCOLUMN_SETTING {
    int32_t nPickOrder = 0;      // column picked as browse level index + 1; 0 none
    int32_t nListColumn = 0;     // 1-based result column shown at this place of the row list
    int32_t nWidth = 0;          // row list column width in pixels; 0 the default
    int32_t bListVisible = 0;    // 1 when shown in the row list
    int32_t nRecordColumn = 0;   // 1-based result column shown at this place of the record list
    int32_t bRecordVisible = 0;  // 1 when shown in the record list
};

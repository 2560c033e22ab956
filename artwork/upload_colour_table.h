#pragma once

#include "artwork/colour_table.h"
#include "show/display_adapter.h"

namespace bbsad {

// The DAC load: index 0, then all 768 levels in table order.
template <DisplayAdapter A>
void upload_colour_table(A& adapter, const ColourTable& table) {
  adapter.write_dac_index(0);
  for (const std::uint8_t level : table.levels) {
    adapter.write_dac_data(level);
  }
}

}  // namespace bbsad

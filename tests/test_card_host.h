#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/emulated/emulated_adapter.h"

namespace bbsad::testing {

// A virtual-time host that delivers scripted scan codes when given
// retraces begin (that is, just before that frame's stop test), and holds
// Esc down from a given retrace on.
class ScriptedHost final : public CardHost {
 public:
  std::uint64_t now_ns() override { return now; }
  void idle_until(std::uint64_t t_ns) override { now = t_ns; }
  void retrace_began(EmulatedAdapter& card) override {
    const auto keys = script.find(card.retraces_seen());
    if (keys != script.end()) {
      for (const std::uint8_t code : keys->second) card.deliver_scan_code(code);
    }
  }
  bool accept_mode_set() override { return mode_available; }

  std::uint64_t now = 0;
  bool mode_available = true;
  std::map<std::uint64_t, std::vector<std::uint8_t>> script;
};

}  // namespace bbsad::testing

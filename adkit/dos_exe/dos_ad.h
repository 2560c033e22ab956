#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bbsad::dos {

struct DosAd {
  std::vector<std::uint8_t> exe;
  std::string error;  // empty when the EXE was made
};

// A DOS ad from the template (the program's code as an EXE with no
// picture, which the build installs) and a picture payload: the payload
// first, then the template's code on the next paragraph, under a header
// that starts the code there and asks DOS for the memory past it.
DosAd make_dos_ad(const std::vector<std::uint8_t>& template_exe,
                  const std::vector<std::uint8_t>& payload);

}  // namespace bbsad::dos

// libFuzzer target: any text given as a drop file must come back as a
// reading or as an error that names the file, never a crash or a bad
// access.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/drop_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = "DOOR32.SYS";
  const bbsad::DropFileReading reading = bbsad::parse_drop_file(
      std::string_view(reinterpret_cast<const char*>(data), size), name);
  if (!reading.ok() && reading.error.find(name) == std::string::npos) __builtin_trap();
  if (reading.ok()) {
    const bbsad::DropFile& drop = reading.drop;
    if (drop.seconds_left > 24 * 60 * 60) __builtin_trap();
    if ((drop.link == bbsad::DropFile::Link::telnet_socket) != (drop.socket >= 0)) {
      __builtin_trap();
    }
  }
  return 0;
}

#pragma once

#include <string>
#include <vector>

namespace bbsad::pack {

// Another program of bbsad's, run to make a part: its standard output goes
// to output (or nowhere), its errors to ours, where the user reads them. It
// ends with the tool if the tool is ended. Returns an error naming the
// program and how it ended, or empty when it exited with 0.
std::string run_program(const std::vector<std::string>& arguments, std::string* output = nullptr);

// The program `name` installed beside the running one (PREFIX/bin), or in
// the build tree the running one lies in (its folder `build_folder` under
// the tree's top, the folder with CMakeCache.txt). Empty when neither.
std::string program_beside(const std::string& name, const std::string& build_folder);

}  // namespace bbsad::pack

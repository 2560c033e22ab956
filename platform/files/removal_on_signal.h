#pragma once

namespace bbsad {

// Temporary files to remove if SIGINT, SIGTERM or SIGHUP ends the program
// before they are renamed into place or removed. The signal then goes on
// to end the program as it would have. A signal someone else handles (SDL
// in the window, or one ignored, as under nohup) is left to them.
void remove_on_signal(const char* path);
void keep_on_signal(const char* path);

// The same for a temporary folder, removed with all it holds.
void remove_tree_on_signal(const char* path);
void keep_tree_on_signal(const char* path);

}  // namespace bbsad

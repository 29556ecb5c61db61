#pragma once
// Loads kormnet, the library that downloads web documents (see
// net/WebDownload.h), from the folder kormctl itself was loaded from, the
// first time a web address is fetched. Any thread.

#include <string>

#include "controls/net/WebDownload.h"

class WebDownloadModule {
 public:
  // The download function; null when the library or the function is
  // missing (every web fetch then fails like a network error).
  static WebDownloadFunction Function();
  // The path the library is loaded from: beside kormctl.
  static std::string LibraryPath();
};

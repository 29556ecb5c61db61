/*
 * Opens the download library beside the shared object holding this code, once per run, and hands
 * out its download function.
 */
#include "controls/WebDownloadModule.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

std::string WebDownloadModule::LibraryPath() {
  Dl_info info{};
  // dladdr on this very function names the file this code was loaded from.
  if (dladdr(reinterpret_cast<const void*>(&WebDownloadModule::LibraryPath), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  std::string folder = info.dli_fname;
  const std::size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  return folder + "libkormnet.so";
}

WebDownloadFunction WebDownloadModule::Function() {
  static std::once_flag once;
  static WebDownloadFunction function = nullptr;
  // call_once runs one load for all threads; a null result is kept, never retried.
  std::call_once(once, [] {
    // Kept loaded for the rest of the run; its Qt objects live in it.
    void* library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) function = reinterpret_cast<WebDownloadFunction>(dlsym(library, kWebDownloadSymbol));
  });
  return function;
}

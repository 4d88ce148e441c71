/*
 * Loads libcurl at run time and hands out its functions through one table shared by the whole
 * process. load_curl() does the work on its first call and gives the stored result to later
 * callers; curl() merely returns the table, whose pointers are null until a load has succeeded.
 */
#include "http/curl_library.hpp"

#include <dlfcn.h>

#include <mutex>

#ifndef RUVEL_CURL_LIBRARY
// The build may define another library name; this is the default.
#define RUVEL_CURL_LIBRARY "libcurl.so.4"
#endif

namespace ruvel::http {
namespace {

template <typename Function>
bool resolve(void* library, const char* symbol, Function& into, std::string& error) {
  // dlsym hands out a data pointer; POSIX guarantees it converts to the function's type.
  into = reinterpret_cast<Function>(dlsym(library, symbol));
  // Only the first missing symbol is recorded, so the caller can resolve the whole list and test
  // the error once.
  if (into == nullptr && error.empty()) error = std::string("libcurl has no ") + symbol;
  return into != nullptr;
}

struct Loaded {
  CurlLibrary library;
  std::string error;
};

// A function-local static is built on first use, so there is no dependence on the order in which
// globals are initialised.
Loaded& loaded() {
  static Loaded once;
  return once;
}

}  // namespace

std::string open_curl_library(const char* name, CurlLibrary& into) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return std::string("cannot load ") + name + ": " + (why != nullptr ? why : "unknown error");
  }
  std::string error;
  // Filled locally first, so `into` stays untouched unless each symbol was found.
  CurlLibrary found;
  resolve(library, "curl_global_init", found.global_init, error);
  resolve(library, "curl_easy_init", found.easy_init, error);
  resolve(library, "curl_easy_cleanup", found.easy_cleanup, error);
  resolve(library, "curl_easy_setopt", found.easy_setopt, error);
  resolve(library, "curl_easy_getinfo", found.easy_getinfo, error);
  resolve(library, "curl_easy_perform", found.easy_perform, error);
  resolve(library, "curl_easy_strerror", found.easy_strerror, error);
  resolve(library, "curl_free", found.free_memory, error);
  resolve(library, "curl_slist_append", found.slist_append, error);
  resolve(library, "curl_slist_free_all", found.slist_free_all, error);
  resolve(library, "curl_url", found.url, error);
  resolve(library, "curl_url_cleanup", found.url_cleanup, error);
  resolve(library, "curl_url_get", found.url_get, error);
  resolve(library, "curl_url_set", found.url_set, error);
  resolve(library, "curl_mime_init", found.mime_init, error);
  resolve(library, "curl_mime_free", found.mime_free, error);
  resolve(library, "curl_mime_addpart", found.mime_addpart, error);
  resolve(library, "curl_mime_name", found.mime_name, error);
  resolve(library, "curl_mime_data", found.mime_data, error);
  resolve(library, "curl_mime_filename", found.mime_filename, error);
  resolve(library, "curl_mime_type", found.mime_type, error);
  if (error.empty()) into = found;
  return error;
}

const CurlLibrary* load_curl(std::string& error) {
  static std::once_flag once;
  // Threads that arrive during the first load wait for it to finish. A failed load is not tried
  // again: later calls get the same text.
  std::call_once(once, [] {
    Loaded& state = loaded();
    state.error = open_curl_library(RUVEL_CURL_LIBRARY, state.library);
    // Runs inside the once block because libcurl's global set-up has to come before its handles
    // are made.
    if (state.error.empty()) state.library.global_init(CURL_GLOBAL_DEFAULT);
  });
  const Loaded& state = loaded();
  if (!state.error.empty()) {
    error = state.error;
    return nullptr;
  }
  return &state.library;
}

const CurlLibrary& curl() { return loaded().library; }

}  // namespace ruvel::http

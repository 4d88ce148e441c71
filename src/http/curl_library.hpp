#pragma once
// libcurl, loaded when the first exchange opens rather than when the program starts: the
// library and the TLS, LDAP and SSH stacks it pulls in cost some 10 ms and a megabyte
// before the first paint, and the sign-in screen makes no request.
#include <curl/curl.h>

#include <string>

namespace ruvel::http {

// The entry points this program uses, with libcurl's own signatures.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_free) free_memory = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_cleanup) url_cleanup = nullptr;
  decltype(&::curl_url_get) url_get = nullptr;
  decltype(&::curl_url_set) url_set = nullptr;
  decltype(&::curl_mime_init) mime_init = nullptr;
  decltype(&::curl_mime_free) mime_free = nullptr;
  decltype(&::curl_mime_addpart) mime_addpart = nullptr;
  decltype(&::curl_mime_name) mime_name = nullptr;
  decltype(&::curl_mime_data) mime_data = nullptr;
  decltype(&::curl_mime_filename) mime_filename = nullptr;
  decltype(&::curl_mime_type) mime_type = nullptr;
};

// Opens the library file `name` and resolves every entry point; the loader's text when
// the file or one of its symbols is missing. The library stays loaded for good.
std::string open_curl_library(const char* name, CurlLibrary& into);

// The program's libcurl, loaded and initialised once; null with `error` set when it cannot
// be loaded (then every exchange fails with that text).
const CurlLibrary* load_curl(std::string& error);

// The loaded library: only for code that runs after load_curl() succeeded (an open exchange).
const CurlLibrary& curl();

}  // namespace ruvel::http

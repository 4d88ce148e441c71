/*
 * Checks how libcurl is opened at run time: failures come back as text with the checked entry
 * points null, and success gives one shared table.
 */
#include "http/curl_library.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ruvel::http {
namespace {

TEST(CurlLibrary, AMissingLibraryIsATextNotACrash) {
  CurlLibrary library;
  const std::string error = open_curl_library("libruvel-no-such-curl.so.4", library);
  // Only the prefix is compared, since the loader's own reason after it varies between systems.
  EXPECT_EQ(error.rfind("cannot load libruvel-no-such-curl.so.4: ", 0), 0U) << error;
  EXPECT_EQ(library.easy_init, nullptr);
}

TEST(CurlLibrary, ALibraryWithoutCurlNamesTheFirstMissingEntryPoint) {
  CurlLibrary library;
  // libm opens normally, so this failure comes from the symbol lookup.
  EXPECT_EQ(open_curl_library("libm.so.6", library), "libcurl has no curl_global_init");
  EXPECT_EQ(library.easy_perform, nullptr);
}

TEST(CurlLibrary, TheProgramsLibraryLoadsOnceWithEveryEntryPoint) {
  std::string error;
  const CurlLibrary* first = load_curl(error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(load_curl(error), first);
  EXPECT_NE(first->mime_type, nullptr);
  CURL* handle = curl().easy_init();
  ASSERT_NE(handle, nullptr);
  curl().easy_cleanup(handle);
}

}  // namespace
}  // namespace ruvel::http

/*
 * Tests text against HTTP's grammar before it is put into a request: tokens, header values and
 * media types with their parameters. The functions read only the view they are given and keep no
 * state, so calls may overlap. The media type check cuts the text at the slash and the semicolons
 * and hands the pieces to the token and quoted-string tests.
 */
#include "http/http_syntax.hpp"

namespace ruvel::http {
namespace {

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    return true;
  }
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  // The view's length leaves out the literal's terminating zero, so a NUL byte is not found here
  // and is refused.
  return kSymbols.find(c) != std::string_view::npos;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// A quoted string with backslash escapes, taking the whole text.
bool is_quoted_string(std::string_view text) {
  // The size test comes first because a lone quote would count as both the opening and the closing
  // one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
    return false;
  }
  text = text.substr(1, text.size() - 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      // A backslash as the last inner byte would escape the closing quote, so the string never
      // ends, as in "a\".
      if (++i == text.size()) {
        return false;
      }
      continue;
    }
    if (c == '"' || (c < 0x20 && c != '\t') || c == 0x7F) {
      return false;
    }
  }
  return true;
}

bool is_parameter(std::string_view text) {
  // Splitting at the first "=" is enough: a name cannot contain one, and a value can only inside
  // quotes, as in a="x=y".
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) {
    return false;
  }
  const std::string_view name = trim_blanks(text.substr(0, equals));
  const std::string_view value = trim_blanks(text.substr(equals + 1));
  return is_token(name) && (is_token(value) || is_quoted_string(value));
}

}  // namespace

bool is_token(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (const char c : text) {
    if (!is_token_char(c)) {
      return false;
    }
  }
  return true;
}

bool is_header_value(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below; the cast
    // lets UTF-8 text through.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      return false;
    }
  }
  return true;
}

bool is_media_type(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) {
    return false;
  }
  std::string_view rest = text.substr(slash + 1);
  const auto semicolon = rest.find(';');
  std::string_view subtype = rest.substr(0, semicolon);
  // Permits blanks before the semicolon, as in "text/plain ; charset=utf-8".
  while (!subtype.empty() && is_blank(subtype.back())) {
    subtype.remove_suffix(1);
  }
  if (!is_token(text.substr(0, slash)) || !is_token(subtype)) {
    return false;
  }
  if (semicolon == std::string_view::npos) {
    return true;
  }
  rest.remove_prefix(semicolon + 1);
  // Parameters are split on ";" outside quoted strings.
  std::size_t start = 0;
  bool quoted = false;
  bool escaped = false;
  // Runs one step past the end so that the last parameter is tested too. For " a=1; b=2" the first
  // piece ends at index 4 and the second at 9, the size.
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size()) {
      const char c = rest[i];
      if (escaped) {
        escaped = false;
        continue;
      }
      // An escaped quote must not end the quoted part, or a ";" after it would split the value in
      // two.
      if (quoted && c == '\\') {
        escaped = true;
        continue;
      }
      if (c == '"') {
        quoted = !quoted;
      }
      if (quoted || c != ';') {
        continue;
      }
    }
    const std::string_view parameter = trim_blanks(rest.substr(start, i - start));
    // Empty pieces are accepted, so a trailing semicolon as in "text/plain;" does no harm.
    if (!parameter.empty() && !is_parameter(parameter)) {
      return false;
    }
    start = i + 1;
  }
  return !quoted;
}

}  // namespace ruvel::http

/*
 * Copies a command's arguments out of JSON into plain records and checks types on the way. The
 * public functions find the outer argument with member(), then read its parts through Field, which
 * remembers the command and argument for error texts. The first problem throws, so a caller gets
 * either a complete record or an ArgumentProblem. The order of the reads therefore decides which
 * of several problems is reported.
 */
#include "lib/arguments.hpp"

#include <optional>
#include <utility>

namespace ruvel::arguments {
namespace {

// Marked noreturn because callers go on to use the looked-up value without another check.
[[noreturn]] void missing(std::string_view command, std::string_view key) {
  throw ArgumentProblem("Argumen '" + std::string(key) + "' untuk perintah " +
                        std::string(command) + " tidak ada");
}

[[noreturn]] void invalid(std::string_view command, std::string_view key, std::string_view what) {
  throw ArgumentProblem("Argumen '" + std::string(key) + "' untuk perintah " +
                        std::string(command) + " tidak valid: " + std::string(what));
}

// The result refers into args, so it is valid only as long as args is. Arguments that are not an
// object at all are reported as a missing key.
const Json& member(std::string_view command, const Json& args, std::string_view key) {
  if (!args.is_object()) missing(command, key);
  auto found = args.find(key);
  if (found == args.end()) missing(command, key);
  return *found;
}

// Fields inside a record: the problem is reported against the outer argument.
struct Field {
  // Views into the caller's strings: a Field must not outlive the call that made it.
  std::string_view command;
  std::string_view argument;

  const Json& required(const Json& record, std::string_view path, std::string_view name) const {
    // Callers have already made sure that record is an object, so only an absent name can fail
    // here.
    auto found = record.find(name);
    if (found == record.end()) {
      invalid(command, argument, std::string(path) + "." + std::string(name) + " tidak ada");
    }
    return *found;
  }

  std::string text(const Json& record, std::string_view path, std::string_view name) const {
    const Json& value = required(record, path, name);
    if (!value.is_string()) {
      invalid(command, argument, std::string(path) + "." + std::string(name) + " harus teks");
    }
    return value.get<std::string>();
  }

  TextMap text_map(const Json& record, std::string_view path, std::string_view name) const {
    const Json& value = required(record, path, name);
    // Names the exact spot in the error: a number under "Accept" is reported as
    // "request.headers.Accept harus teks".
    const std::string where = std::string(path) + "." + std::string(name);
    if (!value.is_object()) invalid(command, argument, where + " harus objek teks");
    TextMap out;
    out.reserve(value.size());
    for (const auto& [key, item] : value.items()) {
      if (!item.is_string()) {
        std::string what = where;
        what.append(".").append(key).append(" harus teks");
        invalid(command, argument, what);
      }
      // Json is an ordered type, so the entries are appended in the order the page wrote them.
      out.emplace_back(key, item.get<std::string>());
    }
    return out;
  }

  void require_object(const Json& value) const {
    if (!value.is_object()) invalid(command, argument, "harus objek");
  }
};

}  // namespace

std::string take_text(std::string_view command, const Json& args, std::string_view key) {
  const Json& value = member(command, args, key);
  if (!value.is_string()) invalid(command, key, "harus teks");
  return value.get<std::string>();
}

// Reads url, method, headers and body in that order. If both url and headers are wrong, the error
// names url.
ApiRequest take_api_request(std::string_view command, const Json& args, std::string_view key) {
  const Json& value = member(command, args, key);
  const Field field{command, key};
  field.require_object(value);
  ApiRequest request;
  request.url = field.text(value, key, "url");
  request.method = field.text(value, key, "method");
  request.headers = field.text_map(value, key, "headers");
  // A missing body and a null body both mean "no body".
  if (auto body = value.find("body"); body != value.end() && !body->is_null()) {
    if (!body->is_string()) invalid(command, key, std::string(key) + ".body harus teks atau null");
    request.body = body->get<std::string>();
  }
  return request;
}

// Unlike the body of a plain request, the files key must be present, but an empty list is accepted
// and gives a request without parts.
MultipartRequest take_multipart_request(std::string_view command, const Json& args,
                                        std::string_view key) {
  const Json& value = member(command, args, key);
  const Field field{command, key};
  field.require_object(value);
  MultipartRequest request;
  request.url = field.text(value, key, "url");
  request.headers = field.text_map(value, key, "headers");
  request.fields = field.text_map(value, key, "fields");
  const Json& files = field.required(value, key, "files");
  if (!files.is_array()) invalid(command, key, std::string(key) + ".files harus daftar");
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The index starts at zero, so a bad type in the first file reads "request.files[0].mime harus
    // teks".
    const std::string path = std::string(key) + ".files[" + std::to_string(i) + "]";
    const Json& file = files[i];
    if (!file.is_object()) invalid(command, key, path + " harus objek");
    MultipartFile part;
    part.field = field.text(file, path, "field");
    part.name = field.text(file, path, "name");
    part.mime = field.text(file, path, "mime");
    // Only checked to be text; the Base64 is not decoded here.
    part.dataBase64 = field.text(file, path, "dataBase64");
    request.files.push_back(std::move(part));
  }
  return request;
}

}  // namespace ruvel::arguments

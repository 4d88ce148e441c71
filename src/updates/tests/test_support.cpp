/*
 * Builds the updater tests' inputs: signed messages, archives packed in memory, fake AppImages and
 * HTTPS answers. TestKey::generate initialises libsodium and fills the key that public_key_setting
 * and sign then turn into text through base64. UpdateServer runs its accept loop on a thread of
 * its own, and serve shares the answer map with the request handler under one mutex, so answers
 * can change while the server runs.
 */
#include "test_support.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ruvel::updates::testing {

std::string base64(std::string_view bytes) {
  // ENCODED_LEN counts the closing NUL too: 3 bytes need 5, four characters and the NUL, which the
  // resize below cuts off.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::string unbase64(std::string_view text) {
  // Decoded bytes are never more than the characters they came from, so the text's length is room
  // enough: "QUJD" takes 4 and yields 3, and len trims the rest.
  std::string out(text.size(), '\0');
  size_t len = 0;
  // No characters are listed to be ignored and no end pointer is asked for, so a line break or any
  // other trailing text makes the call fail instead of being skipped.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    throw std::runtime_error("not base64");
  }
  out.resize(len);
  return out;
}

std::span<const std::uint8_t> as_bytes(const std::string& s) {
  // The span borrows the string's buffer: the string must outlive it and stay unmodified.
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TestKey TestKey::generate() {
  // A repeated call returns 1, not an error, so every key can be generated without tracking
  // whether the library is ready.
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  TestKey key;
  crypto_sign_keypair(key.pk.data(), key.sk.data());
  randombytes_buf(key.id.data(), key.id.size());
  return key;
}

std::string TestKey::public_key_setting() const {
  // The raw key is "Ed", the key id and the 32 key bytes in that order. It is encoded as the
  // file's second line, then the whole file is encoded again, so a reader decodes twice.
  std::string raw = "Ed";
  raw.append(reinterpret_cast<const char*>(id.data()), id.size());
  raw.append(reinterpret_cast<const char*>(pk.data()), pk.size());
  std::string file =
      "untrusted comment: minisign public key " + key_id_hex(id) + "\n" + base64(raw) + "\n";
  return base64(file);
}

std::string TestKey::sign(const std::string& message, const std::string& trusted_comment,
                          bool prehashed, std::optional<KeyId> claimed_id) const {
  std::string signed_bytes = message;
  // In this form the signature covers the 64-byte BLAKE2b digest, not the message. The "ED" or
  // "Ed" tag written below has to agree with this choice, as it tells a verifier which bytes were
  // signed.
  if (prehashed) {
    std::string digest(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       nullptr, 0);
    signed_bytes = digest;
  }
  std::string sig(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(signed_bytes.data()),
                       signed_bytes.size(), sk.data());
  std::string global(crypto_sign_BYTES, '\0');
  // The second signature covers the first one's 64 raw bytes followed by the comment text without
  // its "trusted comment: " label, so changing either breaks it.
  std::string covered = sig + trusted_comment;
  crypto_sign_detached(reinterpret_cast<unsigned char*>(global.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                       sk.data());
  // Only the written id changes. Neither signature covers it, so a claimed id gives a file whose
  // signatures still match this key while its id names another.
  const KeyId& written_id = claimed_id ? *claimed_id : id;
  std::string line = prehashed ? "ED" : "Ed";
  line.append(reinterpret_cast<const char*>(written_id.data()), written_id.size());
  line += sig;
  return "untrusted comment: signature from a test key\n" + base64(line) +
         "\ntrusted comment: " + trusted_comment + "\n" + base64(global) + "\n";
}

std::string trusted_comment_for(const std::string& version) {
  return "timestamp:" + std::to_string(std::time(nullptr)) +
         "\tfile:ruvel-pos-desktop.AppImage\tversion:" + version;
}

std::string fake_appimage(const std::string& marker, std::size_t payload_size) {
  std::string head(64, '\0');
  // The literal is split because E is a hex digit: "\x7fELF" in one piece would read \x7fE as a
  // single escape. Four bytes replace four, so the header stays 64 long.
  head.replace(0, 4,
               "\x7f"
               "ELF");
  head[4] = 2;  // 64-bit
  head[5] = 1;  // little-endian
  head[6] = 1;
  // 'A', 'I' and 2 form the AppImage type 2 mark, placed in the padding of the ELF identification
  // bytes.
  head[8] = 'A';
  head[9] = 'I';
  head[10] = 2;
  head[16] = 2;   // executable
  head[18] = 62;  // x86-64
  // payload_size counts the header and marker as well. With a 6-character marker the body starts
  // at 70 bytes, so the first filler is 'a' + 70 % 26 = 's'. A body already long enough is neither
  // padded nor cut.
  std::string body = head + marker;
  while (body.size() < payload_size) body += static_cast<char>('a' + body.size() % 26);
  return body;
}

std::string make_archive(const std::string& format, const std::string& filter,
                         const std::vector<std::pair<std::string, std::string>>& files) {
  // The memory writer cannot grow its buffer, so the finished archive has to fit in these 16 MiB.
  std::vector<char> buffer(16 << 20);
  size_t used = 0;
  archive* a = archive_write_new();
  archive_write_set_format_by_name(a, format.c_str());
  if (filter != "none") archive_write_add_filter_by_name(a, filter.c_str());
  archive_write_set_bytes_in_last_block(a, 1);
  if (archive_write_open_memory(a, buffer.data(), buffer.size(), &used) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(a));
  }
  for (const auto& [name, content] : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    // The size has to be known before the header is written, because tar headers carry it ahead of
    // the content.
    archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0755);
    archive_write_header(a, e);
    archive_write_data(a, content.data(), content.size());
    archive_entry_free(e);
  }
  // Closing flushes the filter and writes the archive's trailer, so `used` is final only after
  // this call.
  archive_write_close(a);
  archive_write_free(a);
  return {buffer.data(), used};
}

std::string read_file(const std::string& path) {
  // A path that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& content, unsigned mode) {
  // The temporary stream closes at the end of this statement, so the content is written before
  // chmod, even for a mode without write permission. chmod also sets the bits regardless of the
  // umask.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  ::chmod(path.c_str(), mode);
}

std::optional<std::string> test_ca_dir() {
  if (const char* dir = std::getenv("RUVEL_TEST_CA_DIR"); dir != nullptr && *dir != '\0') {
    return std::string(dir);
  }
  // The same directory the project's test command uses, so the one trusted test CA stays shared.
  const std::string dir = std::string(RUVEL_SOURCE_DIR) + "/build/test-ca";
  // The script is named by a relative path, hence the cd first. A non-zero exit becomes an empty
  // optional, not an exception.
  const std::string cmd =
      "cd '" RUVEL_SOURCE_DIR "' && tools/test-ca.sh '" + dir + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  return dir;
}

UpdateServer::UpdateServer(const std::string& ca_dir)
    : server_((ca_dir + "/server.crt").c_str(), (ca_dir + "/server.key").c_str()) {
  // One catch-all route looks each path up at request time, so serve needs no new route. Handlers
  // run on the server's worker threads, hence the lock.
  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = answers_.find(req.path);
    if (it == answers_.end()) {
      res.status = 404;
      return;
    }
    res.status = it->second.status;
    if (res.status >= 300 && res.status < 400) {
      res.set_header("Location", it->second.body);  // a redirect answer's body is its target
      return;
    }
    res.set_content(it->second.body, "application/octet-stream");
  });
  if (!server_.is_valid()) throw std::runtime_error("the test server certificate is unusable");
  // The system picks a free port, so servers can run side by side. The port is stored before the
  // thread starts, and url depends on it.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() only takes effect once the accept loop runs.
  for (int i = 0; i < 5000 && !server_.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

UpdateServer::~UpdateServer() {
  // stop makes listen_after_bind return, which lets join finish. Destroying a thread that is still
  // joinable would terminate the process.
  server_.stop();
  thread_.join();
}

void UpdateServer::serve(const std::string& path, int status, std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Serving a path again replaces its answer for later requests.
  answers_[path] = {status, std::move(body)};
}

std::string UpdateServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace ruvel::updates::testing

// Sign-in, refresh and the two kinds of token.
//
// Long-lived token: opaque random text, stored hashed per (user, device)
// session; a new sign-in of the same user on the same device revokes the
// older session. Access token: three base64url segments (header, payload
// with `exp`, HMAC-SHA256 signature) bound to its session.
#include "app.h"

namespace ruvel {

namespace {

constexpr const char* kExpired = "token_expired";

// Both token paths end here. The active=1 condition is part of the query, so a deactivated user
// looks the same as a missing one and loses access even while the session stands.
User load_user(Db& db, std::int64_t user_id, std::int64_t session_id) {
  auto row = db.one(
      "SELECT id, username, first_name, last_name, email, warehouse_id, biller_id FROM users "
      "WHERE id=? AND active=1",
      user_id);
  if (row.is_null()) refuse(401, kExpired, "user_inactive");
  User u;
  u.id = row["id"].get<std::int64_t>();
  u.session_id = session_id;
  u.username = row["username"].get<std::string>();
  u.first_name = as_text(row["first_name"]);
  u.last_name = as_text(row["last_name"]);
  u.email = as_text(row["email"]);
  u.warehouse_id = to_i64(row["warehouse_id"]);
  u.biller_id = to_i64(row["biller_id"]);
  return u;
}

// Sign-in and the seed both go through this formula. Changing it makes the password hashes already
// stored in users stop matching.
std::string hash_password(const std::string& salt, const std::string& password) {
  return sha256_hex(salt + ":" + password);
}

}  // namespace

std::string App::make_access_token(const User& user) {
  // One clock reading serves both times, so exp is exactly access_ttl after iat: with 900 seconds,
  // iat 1000000 gives exp 1000900.
  const std::int64_t now = unix_now();
  json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  json payload = {{"sub", user.id}, {"sid", user.session_id},      {"username", user.username},
                  {"iat", now},     {"exp", now + opt.access_ttl}, {"jti", random_hex(8)},
                  {"typ", "access"}};
  // The signature covers the encoded text, dot included, not the JSON. The check can therefore
  // sign the received characters again without having to rebuild the same JSON.
  std::string signing = base64url(header.dump()) + "." + base64url(payload.dump());
  return signing + "." + base64url(hmac_sha256(secret, signing));
}

// Every access token that cannot be used answers 401 "token_expired": the
// client's only way on is a refresh, and the refresh decides whether the
// session still stands (the `error` member tells the cases apart).
User App::user_from_access_token(const std::string& token) {
  if (token.empty())
    refuse(401, "Token akses tidak ditemukan. Silakan masuk kembali.", "unauthorized");
  // For "aaa.bbbb.cc" a is 3 and b is 8: the signed part is the first 8 characters, the payload
  // the 4 after the first dot, and the signature starts at 9. With fewer than two dots b is npos.
  size_t a = token.find('.');
  size_t b = a == std::string::npos ? a : token.find('.', a + 1);
  if (b == std::string::npos) refuse(401, kExpired, "token_invalid");
  std::string signing = token.substr(0, b);
  if (base64url(hmac_sha256(secret, signing)) != token.substr(b + 1)) {
    refuse(401, kExpired, "token_invalid");
  }
  // The payload is parsed only after the signature matched. With exceptions turned off, broken
  // JSON gives a discarded value, which is not an object and is refused below.
  json payload = json::parse(base64url_decode(token.substr(a + 1, b - a - 1)), nullptr, false);
  if (!payload.is_object()) refuse(401, kExpired, "token_invalid");
  // A token is already expired in the second named by exp, not one second later.
  if (to_i64(payload.value("exp", json()), 0) <= unix_now()) refuse(401, kExpired, "token_expired");
  std::int64_t sid = to_i64(payload.value("sid", json()), 0);
  // Reading the session on each use lets a revocation take effect before exp. The user id is then
  // taken from this row, not from the token's sub.
  auto session = db.one("SELECT user_id, revoked_at FROM sessions WHERE id=?", sid);
  if (session.is_null() || !session["revoked_at"].is_null()) {
    refuse(401, kExpired, "session_revoked");
  }
  return load_user(db, session["user_id"].get<std::int64_t>(), sid);
}

User App::user_from_refresh_token(const std::string& token) {
  const char* msg = "Sesi login sudah tidak berlaku. Silakan masuk kembali.";
  if (token.empty()) refuse(401, msg, "refresh_token_missing");
  // The table holds only the hash, so the presented token is hashed and looked up by that. No
  // expiry is checked here: the session stands until revoked_at is set.
  auto session =
      db.one("SELECT id, user_id, revoked_at FROM sessions WHERE token_hash=?", sha256_hex(token));
  if (session.is_null()) refuse(401, msg, "refresh_token_invalid");
  if (!session["revoked_at"].is_null()) refuse(401, msg, "session_revoked");
  return load_user(db, session["user_id"].get<std::int64_t>(), session["id"].get<std::int64_t>());
}

void routes_auth(App& app, httplib::Server& server) {
  app.write(
      server, "POST", "/go-api/auth/login",
      [](Ctx& ctx) -> Reply {
        App& app = ctx.app;
        std::string app_key = ctx.req.get_header_value("X-App-Secret");
        // The header wins; the app_secret field is read only when the header is missing or empty.
        if (app_key.empty()) app_key = ctx.in.get("app_secret");
        if (app_key != app.opt.app_key) {
          refuse(403, "Aplikasi tidak dikenali. Kunci aplikasi (app secret) tidak cocok.",
                 "invalid_app_secret");
        }
        std::string username = trim(ctx.in.get("username"));
        std::string password = ctx.in.get("password");
        if (username.empty() || password.empty()) {
          refuse(422, "Username dan password wajib diisi.", "validation_error");
        }
        auto row = app.db.one(
            "SELECT id, salt, password_hash, active FROM users WHERE lower(username)=lower(?)",
            username);
        // An unknown name and a wrong password get the same answer. The null test must come first,
        // because there is no salt to read without a row.
        if (row.is_null() || hash_password(row["salt"].get<std::string>(), password) !=
                                 row["password_hash"].get<std::string>()) {
          refuse(401, "Username atau password salah.", "invalid_credentials");
        }
        // Checked after the password, so only someone who knows it learns that the account is
        // disabled.
        if (to_i64(row["active"]) != 1) refuse(403, "Akun ini dinonaktifkan.", "user_inactive");
        std::string device = trim(ctx.in.get("device_id"));
        if (device.empty()) device = trim(ctx.req.get_header_value("X-Device-ID"));
        // Clients that send no device id share this name, so for one user each such sign-in ends
        // the previous one, even from another machine.
        if (device.empty()) device = "unknown-device";
        std::int64_t uid = row["id"].get<std::int64_t>();
        // A new sign-in on the same device ends the older session there.
        app.db.run(
            "UPDATE sessions SET revoked_at=? WHERE user_id=? AND device_id=? AND revoked_at IS "
            "NULL",
            now_text(), uid, device);
        // The plain token exists only here and in the reply. It cannot be read back from the
        // database later.
        std::string token = "rvl_" + random_hex(32);
        app.db.run(
            "INSERT INTO sessions(user_id, device_id, token_hash, created_at) VALUES(?,?,?,?)", uid,
            device, sha256_hex(token), now_text());
        // last_id is the row id of the latest insert on this connection, so no other insert may
        // come between the INSERT above and this call.
        User user = load_user(app.db, uid, app.db.last_id());
        app.db.run("UPDATE users SET last_login=? WHERE id=?", now_text(), uid);
        json data = {{"token", token},
                     {"access_token", app.make_access_token(user)},
                     {"token_type", "Bearer"},
                     {"expires_in", app.opt.access_ttl},
                     {"user",
                      {{"id", user.id},
                       {"username", user.username},
                       {"first_name", user.first_name},
                       {"last_name", user.last_name},
                       {"email", user.email},
                       {"warehouse_id", user.warehouse_id},
                       {"biller_id", user.biller_id}}}};
        return ok(data, "Login berhasil.");
      },
      kPublic);

  app.write(
      server, "POST", "/go-api/auth/refresh",
      [](Ctx& ctx) -> Reply {
        // Only a new access token is issued; the long-lived token stays the same and remains
        // usable.
        ctx.app.db.run("UPDATE sessions SET last_refresh=? WHERE id=?", now_text(),
                       ctx.user.session_id);
        return ok({{"access_token", ctx.app.make_access_token(ctx.user)},
                   {"token_type", "Bearer"},
                   {"expires_in", ctx.app.opt.access_ttl}});
      },
      kRefreshToken);

  // Not used by the client; ends the session of the long-lived token.
  app.write(
      server, "POST", "/go-api/auth/logout",
      [](Ctx& ctx) -> Reply {
        // This also stops the access tokens of the session, since user_from_access_token looks at
        // revoked_at.
        ctx.app.db.run("UPDATE sessions SET revoked_at=? WHERE id=?", now_text(),
                       ctx.user.session_id);
        return ok(nullptr, "Logout berhasil.");
      },
      kRefreshToken);
}

std::string password_hash_for_seed(const std::string& salt, const std::string& password) {
  return hash_password(salt, password);
}

}  // namespace ruvel

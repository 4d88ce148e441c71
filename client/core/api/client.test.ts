import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "./apiError";
import { callApi } from "./callApi";
import {
  freshToken,
  installFakeHost,
  removeFakeHost,
  tokenExpiringAt,
  tokenWithPayload,
  type FakeHost,
} from "../testing/fakeHost";
import { submitMultipart } from "./multipart";
import { sendRequest } from "./sendRequest";
import { setCurrentSessionReader, type Session } from "./session";
import { clearRefreshSlot, getAccessToken, isTokenExpiring, refreshAccessToken } from "./tokens";

const NOW_MS = Date.UTC(2026, 4, 2, 9, 30, 0, 500);
const NOW_S = Math.floor(NOW_MS / 1000);
const HOST = "https://toko.example";
const REFRESH_URL = `${HOST}/go-api/auth/refresh`;

let host: FakeHost;

function session(accessToken?: string): Session {
  return { host: HOST, token: "long-lived", accessToken };
}

function refreshReply(accessToken: string) {
  return { json: { success: true, data: { access_token: accessToken } } };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW_MS);
  clearRefreshSlot();
  host = installFakeHost();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  removeFakeHost();
});

describe("sendRequest", () => {
  it("passes url, method, headers and a text body to api_request", async () => {
    host.reply({ json: { ok: 1 } });
    await expect(
      sendRequest(`${HOST}/x`, "POST", { Accept: "application/json" }, "a=1"),
    ).resolves.toEqual({ ok: 1 });
    expect(host.calls).toEqual([
      {
        command: "api_request",
        args: {
          request: {
            url: `${HOST}/x`,
            method: "POST",
            headers: { Accept: "application/json" },
            body: "a=1",
          },
        },
      },
    ]);
  });

  it("defaults to GET, no headers and a null body", async () => {
    await sendRequest(`${HOST}/y`);
    expect(host.requests()).toEqual([{ url: `${HOST}/y`, method: "GET", headers: {}, body: null }]);
  });

  it.each([
    ["message wins", 422, '{"message":"Stok kurang","error":"x"}', "Stok kurang"],
    ["error when message is empty", 400, '{"message":"","error":"bad_input"}', "bad_input"],
    ["HTTP status for an empty body", 502, "", "HTTP 502"],
    ["HTTP status for a body without text", 404, '{"success":false}', "HTTP 404"],
    ["HTTP status for a list body", 500, "[]", "HTTP 500"],
    ["HTTP status for an error flag", 500, '{"error":true}', "HTTP 500"],
  ])("fails outside 2xx with ApiError: %s", async (_label, status, body, message) => {
    host.reply({ status, body });
    const failure = await sendRequest(`${HOST}/z`).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status, message });
  });

  it.each([200, 204])("gives null for an empty %i body", async (status) => {
    host.reply({ status, body: "" });
    await expect(sendRequest(`${HOST}/z`)).resolves.toBeNull();
  });

  it.each([
    ["a 2xx answer", 200],
    ["an error answer", 502],
  ])("fails with the parser's error for a non-JSON body in %s", async (_label, status) => {
    host.reply({ status, body: "<html>Bad gateway</html>" });
    const failure = await sendRequest(`${HOST}/z`).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(SyntaxError);
  });

  it("passes a failed command on as its plain text", async () => {
    host.reply({ fail: "Koneksi API gagal: Could not resolve host" });
    await expect(sendRequest(`${HOST}/z`)).rejects.toBe(
      "Koneksi API gagal: Could not resolve host",
    );
  });

  describe("browser mode", () => {
    it("uses fetch with the same request and tolerates a non-JSON answer", async () => {
      removeFakeHost();
      const fetchMock = vi.fn(async () => new Response("not json", { status: 200 }));
      vi.stubGlobal("fetch", fetchMock);
      await expect(
        sendRequest(`${HOST}/b`, "POST", { Accept: "application/json" }, "q=1"),
      ).resolves.toBeNull();
      expect(fetchMock).toHaveBeenCalledWith(`${HOST}/b`, {
        method: "POST",
        headers: [["Accept", "application/json"]],
        body: "q=1",
      });
    });

    it("turns an error answer into ApiError", async () => {
      removeFakeHost();
      vi.stubGlobal("fetch", async () => new Response('{"error":"nope"}', { status: 403 }));
      await expect(sendRequest(`${HOST}/b`)).rejects.toMatchObject({
        status: 403,
        message: "nope",
      });
    });
  });
});

describe("isTokenExpiring", () => {
  it.each([
    ["exp exactly now + 60", tokenExpiringAt(NOW_S + 60), true],
    ["exp now + 61", tokenExpiringAt(NOW_S + 61), false],
    ["exp as numeric text now + 61", tokenWithPayload({ exp: String(NOW_S + 61) }), false],
    ["exp in the past", tokenExpiringAt(NOW_S - 5), true],
    ["no token", undefined, true],
    ["empty token", "", true],
    ["no second segment", "abc", true],
    ["payload without exp", tokenWithPayload({ sub: "x" }), true],
    ["non-numeric exp", tokenWithPayload({ exp: "soon" }), true],
    ["payload not JSON", tokenWithPayload("not json"), true],
    ["payload JSON null", tokenWithPayload("null"), true],
    ["second segment not base64url", "a.!!!.c", true],
  ])("%s → %s", (_label, token, expiring) => {
    expect(isTokenExpiring(token)).toBe(expiring);
  });

  it("reads unpadded base64url with - and _", () => {
    // {"exp":…,"n":"??>"} encodes with "-" / "_" in base64url.
    const token = tokenWithPayload({ exp: NOW_S + 3600, n: "??>~~~" });
    expect(token.split(".")[1]).toMatch(/[-_]/);
    expect(isTokenExpiring(token)).toBe(false);
  });
});

describe("callApi", () => {
  it("refreshes a restored session first, then sends the new token in both headers", async () => {
    const fresh = freshToken();
    host.reply(refreshReply(fresh), { json: { success: true } });
    const restored = session();
    await callApi(restored, "/go-api/pos/config");
    expect(host.requests()).toEqual([
      {
        url: REFRESH_URL,
        method: "POST",
        headers: {
          Accept: "application/json",
          Authorization: "Bearer long-lived",
          "X-Authorization": "Bearer long-lived",
        },
        body: null,
      },
      {
        url: `${HOST}/go-api/pos/config`,
        method: "GET",
        headers: {
          Accept: "application/json",
          Authorization: `Bearer ${fresh}`,
          "X-Authorization": `Bearer ${fresh}`,
        },
        body: null,
      },
    ]);
    expect(restored.accessToken).toBe(fresh);
  });

  it.each([
    ["exp now + 60", tokenExpiringAt(NOW_S + 60), 2],
    ["exp now + 61", tokenExpiringAt(NOW_S + 61), 1],
    ["no exp", tokenWithPayload({}), 2],
    ["malformed", "garbage", 2],
  ])("with an access token of %s sends %i requests", async (_label, token, count) => {
    host.reply(refreshReply(freshToken()));
    await callApi(session(token), "/go-api/pos/config");
    expect(host.requests()).toHaveLength(count);
    expect(host.requests()[0].url === REFRESH_URL).toBe(count === 2);
  });

  it("refreshes a malformed token before every call", async () => {
    host.fallback = (call) =>
      (call.args.request as { url: string }).url === REFRESH_URL
        ? refreshReply("not-a-jwt")
        : { json: { success: true } };
    const current = session("garbage");
    await callApi(current, "/go-api/a");
    await callApi(current, "/go-api/b");
    expect(host.requests().map((r) => r.url)).toEqual([
      REFRESH_URL,
      `${HOST}/go-api/a`,
      REFRESH_URL,
      `${HOST}/go-api/b`,
    ]);
  });

  it("uses the long-lived token outside /go-api/ and never refreshes there", async () => {
    await callApi(session(), "/other/path");
    expect(host.requests()).toEqual([
      expect.objectContaining({
        url: `${HOST}/other/path`,
        headers: {
          Accept: "application/json",
          Authorization: "Bearer long-lived",
          "X-Authorization": "Bearer long-lived",
        },
      }),
    ]);
  });

  it("appends the caller's headers and lets one replace a default in place", async () => {
    const token = freshToken();
    await callApi(session(token), "/go-api/x", {
      method: "POST",
      headers: { "Content-Type": "application/json", accept: "text/plain" },
      body: "{}",
    });
    const [request] = host.requests();
    expect(Object.entries(request.headers as object)).toEqual([
      ["accept", "text/plain"],
      ["Authorization", `Bearer ${token}`],
      ["X-Authorization", `Bearer ${token}`],
      ["Content-Type", "application/json"],
    ]);
  });

  it("coalesces five concurrent calls with an expiring token into one refresh", async () => {
    const fresh = freshToken();
    const release = host.hold();
    host.fallback = (call) =>
      (call.args.request as { url: string }).url === REFRESH_URL
        ? refreshReply(fresh)
        : { json: { success: true } };
    const shared = session(tokenExpiringAt(NOW_S + 10));
    const calls = [1, 2, 3, 4, 5].map((n) => callApi(shared, `/go-api/n/${n}`));
    await vi.waitFor(() => expect(host.calls).toHaveLength(1));
    release();
    await Promise.all(calls);
    const urls = host.requests().map((r) => r.url);
    expect(urls.filter((url) => url === REFRESH_URL)).toHaveLength(1);
    expect(urls[0]).toBe(REFRESH_URL);
    for (const request of host.requests().slice(1)) {
      expect((request.headers as Record<string, string>).Authorization).toBe(`Bearer ${fresh}`);
    }
  });

  it("hands every waiting caller the same refresh failure", async () => {
    host.reply({ status: 401, body: '{"message":"revoked"}' });
    const shared = session();
    const results = await Promise.all(
      [1, 2, 3].map((n) => callApi(shared, `/go-api/n/${n}`).catch((e: unknown) => e)),
    );
    expect(host.requests()).toHaveLength(1);
    expect(host.expiredEvents).toBe(1);
    for (const failure of results) {
      expect(failure).toMatchObject({
        status: 401,
        message: "Sesi telah berakhir. Masuk kembali untuk melanjutkan.",
      });
    }
  });

  it("resends a token_expired 401 once with a new token and the same body and key", async () => {
    const old = freshToken();
    const fresh = tokenExpiringAt(NOW_S + 7200);
    host.reply({ status: 401, body: '{"message":"token_expired"}' }, refreshReply(fresh), {
      json: { success: true, id: 9 },
    });
    const current = session(old);
    const options = {
      method: "POST",
      headers: { "Idempotency-Key": "desktop-expense-k1" },
      body: "amount=5000",
    };
    await expect(callApi(current, "/go-api/expenses", options)).resolves.toEqual({
      success: true,
      id: 9,
    });
    const [first, refresh, resend] = host.requests();
    expect(refresh.url).toBe(REFRESH_URL);
    expect(first).toEqual({ ...resend, headers: first.headers });
    expect(resend.headers).toEqual({
      Accept: "application/json",
      Authorization: `Bearer ${fresh}`,
      "X-Authorization": `Bearer ${fresh}`,
      "Idempotency-Key": "desktop-expense-k1",
    });
    expect((first.headers as Record<string, string>)["Idempotency-Key"]).toBe("desktop-expense-k1");
    expect(current.accessToken).toBe(fresh);
  });

  it.each([
    ["a second token_expired", '{"message":"token_expired"}', "token_expired"],
    ["another failure", '{"message":"Server sibuk"}', "Server sibuk"],
  ])("reports %s after the resend", async (_label, body, message) => {
    host.reply({ status: 401, body: '{"message":"token_expired"}' }, refreshReply(freshToken()), {
      status: 401,
      body,
    });
    await expect(callApi(session(freshToken()), "/go-api/x")).rejects.toMatchObject({
      status: 401,
      message,
    });
    expect(host.requests()).toHaveLength(3);
  });

  it.each([
    [
      "message Unauthorized with error token_expired",
      '{"message":"Unauthorized","error":"token_expired"}',
    ],
    ["any other 401 message", '{"message":"Unauthorized"}'],
  ])("does not resend %s and raises no event", async (_label, body) => {
    host.reply({ status: 401, body });
    await expect(callApi(session(freshToken()), "/go-api/x")).rejects.toBeInstanceOf(ApiError);
    expect(host.requests()).toHaveLength(1);
    expect(host.expiredEvents).toBe(0);
  });

  it("does not resend token_expired outside /go-api/ or on the refresh path", async () => {
    host.fallback = () => ({ status: 401, body: '{"message":"token_expired"}' });
    await expect(callApi(session(), "/api/x")).rejects.toMatchObject({ status: 401 });
    await expect(
      callApi(session(freshToken()), "/go-api/auth/refresh", { method: "POST" }),
    ).rejects.toMatchObject({ message: "token_expired" });
    expect(host.requests()).toHaveLength(2);
  });
});

describe("refreshAccessToken", () => {
  it.each([
    ["success without access_token", { json: { success: true, data: {} } }],
    ["no data at all", { json: { success: true } }],
    ["an empty access_token", { json: { success: true, data: { access_token: "" } } }],
    ["a 401", { status: 401, body: '{"message":"Refresh token tidak valid."}' }],
  ])("raises the session-expired event and fails for %s", async (_label, reply) => {
    host.reply(reply);
    const current = session();
    await expect(refreshAccessToken(current)).rejects.toMatchObject({
      status: 401,
      message: "Sesi telah berakhir. Masuk kembali untuk melanjutkan.",
    });
    expect(host.expiredEvents).toBe(1);
    expect(current.accessToken).toBeUndefined();
  });

  it.each([
    ["with the body's message", '{"message":"Database down"}', "Database down"],
    ["as HTTP 500 without one", "", "HTTP 500"],
  ])("reports a 500 %s and raises no event", async (_label, body, message) => {
    host.reply({ status: 500, body });
    const current = session();
    await expect(refreshAccessToken(current)).rejects.toMatchObject({ status: 500, message });
    expect(host.expiredEvents).toBe(0);
  });

  it("passes a transport failure on unchanged without an event", async () => {
    host.reply({ fail: "Koneksi API gagal: timeout" });
    await expect(refreshAccessToken(session())).rejects.toBe("Koneksi API gagal: timeout");
    expect(host.expiredEvents).toBe(0);
  });

  it("starts a new refresh after the previous one ended", async () => {
    host.reply(refreshReply("t1"), refreshReply("t2"));
    const current = session();
    await expect(refreshAccessToken(current)).resolves.toBe("t1");
    await expect(refreshAccessToken(current)).resolves.toBe("t2");
    expect(current.accessToken).toBe("t2");
  });

  it("does not hand a refresh of a replaced session to the new one, nor raise its expiry", async () => {
    const release = host.hold();
    host.reply({ status: 401, body: "" });
    const old = refreshAccessToken(session()).catch((e: unknown) => e);
    await vi.waitFor(() => expect(host.calls).toHaveLength(1));
    clearRefreshSlot(); // sign-out, then a new sign-in
    host.reply(refreshReply("new-token"));
    const next = { host: HOST, token: "next-login" };
    const fresh = refreshAccessToken(next);
    release();
    await expect(fresh).resolves.toBe("new-token");
    expect(await old).toMatchObject({ status: 401 });
    expect(host.expiredEvents).toBe(0);
    expect(host.requests()[1].headers).toMatchObject({ Authorization: "Bearer next-login" });
  });

  it("keys the single flight by session even when nobody cleared the slot", async () => {
    const release = host.hold();
    host.reply({ status: 401, body: "" }, refreshReply("new-token"));
    const replaced = session();
    const old = refreshAccessToken(replaced).catch((e: unknown) => e);
    await vi.waitFor(() => expect(host.calls).toHaveLength(1));
    const next = { host: HOST, token: "next-login" };
    setCurrentSessionReader(() => next);
    try {
      const fresh = refreshAccessToken(next);
      release();
      await expect(fresh).resolves.toBe("new-token");
      expect(await old).toMatchObject({ status: 401 });
      // The replaced session's late refusal asks nobody to sign in again.
      expect(host.expiredEvents).toBe(0);
      expect(host.requests()[1].headers).toMatchObject({ Authorization: "Bearer next-login" });
    } finally {
      setCurrentSessionReader(null);
    }
  });

  it("raises the expiry for the current session", async () => {
    host.reply({ status: 401, body: "" });
    const current = session();
    setCurrentSessionReader(() => current);
    try {
      await expect(refreshAccessToken(current)).rejects.toMatchObject({ status: 401 });
      expect(host.expiredEvents).toBe(1);
    } finally {
      setCurrentSessionReader(null);
    }
  });

  it("getAccessToken returns a valid token without a request", async () => {
    const token = freshToken();
    await expect(getAccessToken(session(token))).resolves.toBe(token);
    expect(host.calls).toHaveLength(0);
  });
});

describe("submitMultipart", () => {
  const fields = { sale_id: "7", "amount-paid": "5000" };
  const files = [{ field: "userfile", name: "bukti.jpg", mime: "image/jpeg", dataBase64: "AAE=" }];

  it("sends one multipart request with bearer headers and the key", async () => {
    const token = freshToken();
    host.reply({ json: { success: true } });
    await expect(
      submitMultipart(session(token), "/go-api/sales/7/payments", fields, files, "desktop-k"),
    ).resolves.toEqual({ success: true });
    expect(host.calls).toEqual([
      {
        command: "api_multipart_request",
        args: {
          request: {
            url: `${HOST}/go-api/sales/7/payments`,
            headers: {
              Accept: "application/json",
              Authorization: `Bearer ${token}`,
              "X-Authorization": `Bearer ${token}`,
              "Idempotency-Key": "desktop-k",
            },
            fields,
            files,
          },
        },
      },
    ]);
  });

  it.each([
    ["message", '{"message":"token_expired"}'],
    ["error", '{"message":"Unauthorized","error":"token_expired"}'],
  ])("resends once when the marker is in %s, with the same key", async (_label, body) => {
    const fresh = tokenExpiringAt(NOW_S + 7200);
    host.reply({ status: 401, body }, refreshReply(fresh), { json: { success: true } });
    await submitMultipart(session(freshToken()), "/go-api/p", fields, files, "desktop-k");
    const uploads = host.requests("api_multipart_request");
    expect(uploads).toHaveLength(2);
    expect(uploads[1].headers).toMatchObject({
      Authorization: `Bearer ${fresh}`,
      "Idempotency-Key": "desktop-k",
    });
    expect(uploads[1].fields).toEqual(uploads[0].fields);
    expect(uploads[1].files).toEqual(uploads[0].files);
  });

  it.each([
    ["a second expiry", 401, '{"error":"token_expired"}', "token_expired"],
    ["an error without text", 413, "", "HTTP 413"],
    ["error when message is missing", 422, '{"error":"Nominal salah"}', "Nominal salah"],
  ])("fails with ApiError for %s", async (_label, status, body, message) => {
    host.reply({ status: 401, body: '{"message":"token_expired"}' }, refreshReply(freshToken()));
    host.reply({ status, body });
    const failure = await submitMultipart(
      session(freshToken()),
      "/go-api/p",
      fields,
      [],
      "k",
    ).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status, message });
    expect(host.requests("api_multipart_request")).toHaveLength(2);
  });

  it("refreshes a restored session before the upload", async () => {
    host.reply(refreshReply("fresh-one"), { status: 200, body: "" });
    await expect(submitMultipart(session(), "/go-api/p", fields, [], "k")).resolves.toBeNull();
    expect(host.calls.map((call) => call.command)).toEqual([
      "api_request",
      "api_multipart_request",
    ]);
  });
});

// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeDesktop, jsonReply, type FakeDesktop } from "../testing/fakeDesktop";
import { getDeviceId } from "./deviceId";
import { migrateRememberedHost } from "./loginMigration";
import { normalizeHost } from "./normalizeHost";
import {
  clearSession,
  loadRememberedPassword,
  restoreSession,
  saveRememberedPassword,
  signIn,
} from "./sessionStorage";

let host: FakeDesktop;
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  host = installFakeDesktop();
});
afterEach(() => host.remove());

describe("normalizeHost", () => {
  it.each([
    ["toko.example.id/", "https://toko.example.id"],
    ["  toko.example.id///  ", "https://toko.example.id"],
    ["HTTPS://Toko.Example.id/", "HTTPS://Toko.Example.id"],
    ["http://10.0.0.5:8080", "http://10.0.0.5:8080"],
    ["Toko.Example.id/cabang/", "https://Toko.Example.id/cabang"],
    ["   ", ""],
    ["///", ""],
  ])("%j → %j", (typed, expected) => {
    expect(normalizeHost(typed)).toBe(expected);
  });
});

describe("device id", () => {
  it("is created once and reused", () => {
    const id = getDeviceId();
    expect(id).toMatch(
      /^ruvel-pos-desktop-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
    expect(getDeviceId()).toBe(id);
    expect(localStorage.getItem("ruvel-pos-desktop-device-id")).toBe(id);
  });
});

describe("signIn", () => {
  it("stores host and token only, and signs in without an access token", async () => {
    localStorage.setItem("ruvel-pos-desktop-session", '{"host":"x","token":"y"}');
    host.handle("api_request", () => jsonReply({ success: true, data: { token: "long-1" } }));
    const session = await signIn("toko.example.id/", " kasir ", "rahasia");
    expect(session).toEqual({ host: "https://toko.example.id", token: "long-1" });
    expect(JSON.parse(host.secrets.get("session") ?? "")).toEqual({
      host: "https://toko.example.id",
      token: "long-1",
    });
    expect(localStorage.getItem("ruvel-pos-desktop-session")).toBeNull();
    const request = host.commands("api_request")[0].request as Record<string, unknown>;
    expect(request.url).toBe("https://toko.example.id/go-api/auth/login");
    expect(String(request.body)).toMatch(/^username=\+kasir\+&password=rahasia&app_secret=/);
  });

  it("fails and leaves nothing in the clear when the credential store refuses", async () => {
    const token = "long-token-7f3a";
    host.handle("api_request", () =>
      jsonReply({ success: true, data: { token, access_token: "access-token-91c2" } }),
    );
    host.handle("secure_set", () => {
      throw "Secret Service tidak tersedia";
    });
    // An older session left in local storage must go even though the new one cannot be kept.
    localStorage.setItem(
      "ruvel-pos-desktop-session",
      JSON.stringify({ host: "https://toko.example.id", token: "older-token-55aa" }),
    );
    await expect(signIn("toko.example.id", "kasir", "sandi-kasir")).rejects.toBe(
      "Secret Service tidak tersedia",
    );
    expect(host.commands("secure_set")).toHaveLength(1);
    for (const storage of [localStorage, sessionStorage]) {
      const entries = Object.entries(storage);
      expect(entries.map(([key]) => key)).not.toContain("ruvel-pos-desktop-session");
      expect(
        entries.map(([key]) => key).filter((key) => key.startsWith("ruvel-dev-secure-")),
      ).toEqual([]);
      for (const [, value] of entries) {
        for (const secret of [token, "access-token-91c2", "sandi-kasir", "older-token-55aa"]) {
          expect(value).not.toContain(secret);
        }
      }
    }
  });
});

describe("restoreSession", () => {
  it("moves an older local-storage session into the credential store", async () => {
    const stored = { host: "https://toko.example.id", token: "old-token" };
    localStorage.setItem("ruvel-pos-desktop-session", JSON.stringify(stored));
    expect(await restoreSession()).toEqual(stored);
    expect(JSON.parse(host.secrets.get("session") ?? "")).toEqual(stored);
    expect(localStorage.getItem("ruvel-pos-desktop-session")).toBeNull();
  });

  it.each([
    ["malformed JSON", "{nope"],
    ["an empty token", '{"host":"https://a","token":""}'],
    ["a bare string", '"text"'],
  ])("yields nothing for %s", async (_, value) => {
    host.secrets.set("session", value);
    expect(await restoreSession()).toBeNull();
  });

  it("yields nothing, and drops the older token, when the store is unreadable", async () => {
    localStorage.setItem("ruvel-pos-desktop-session", '{"host":"https://a","token":"t"}');
    host.handle("secure_get", () => {
      throw "locked";
    });
    expect(await restoreSession()).toBeNull();
    expect(localStorage.getItem("ruvel-pos-desktop-session")).toBeNull();
  });

  it("clearSession removes the stored session but keeps the password and device id", async () => {
    host.secrets.set("session", '{"host":"https://a","token":"t"}');
    host.secrets.set("password", "pw");
    const id = getDeviceId();
    await clearSession();
    expect(host.secrets.has("session")).toBe(false);
    expect(host.secrets.get("password")).toBe("pw");
    expect(getDeviceId()).toBe(id);
  });
});

describe("remembered password", () => {
  it("moves an older local-storage password into the credential store once", async () => {
    localStorage.setItem("ruvel-login-password", "lama");
    expect(await loadRememberedPassword()).toBe("lama");
    expect(host.secrets.get("password")).toBe("lama");
    expect(localStorage.getItem("ruvel-login-password")).toBeNull();
  });

  it("drops the local-storage password even when the move fails", async () => {
    localStorage.setItem("ruvel-login-password", "lama");
    host.handle("secure_set", () => {
      throw "locked";
    });
    await expect(loadRememberedPassword()).rejects.toBe("locked");
    expect(localStorage.getItem("ruvel-login-password")).toBeNull();
  });

  it("saving nothing deletes it, saving a password stores it", async () => {
    await saveRememberedPassword("baru");
    expect(host.secrets.get("password")).toBe("baru");
    await saveRememberedPassword(null);
    expect(host.secrets.has("password")).toBe(false);
    expect(await loadRememberedPassword()).toBe("");
  });
});

describe("browser mode", () => {
  it("keeps credential values for the tab only, never in local storage", async () => {
    host.remove();
    localStorage.setItem("ruvel-dev-secure-password", "tersisa");
    await saveRememberedPassword("dev");
    expect(await loadRememberedPassword()).toBe("dev");
    expect(localStorage.getItem("ruvel-dev-secure-password")).toBeNull();
    expect(sessionStorage.getItem("ruvel-dev-secure-password")).toBe("dev");
  });
});

describe("remembered host migration", () => {
  it.each([
    ["http://192.168.1.10:8080", null],
    ["HTTPS://192.168.1.10:8080/", null],
    ["https://toko.example.id", "https://toko.example.id"],
  ])("%j is kept as %j", (stored, expected) => {
    localStorage.setItem("ruvel-login-host", stored);
    migrateRememberedHost();
    expect(localStorage.getItem("ruvel-login-host")).toBe(expected);
    expect(localStorage.getItem("ruvel-login-empty-host-migrated")).toBe("1");
  });

  it("runs only once", () => {
    localStorage.setItem("ruvel-login-empty-host-migrated", "1");
    localStorage.setItem("ruvel-login-host", "http://192.168.1.10:8080");
    migrateRememberedHost();
    expect(localStorage.getItem("ruvel-login-host")).toBe("http://192.168.1.10:8080");
  });
});

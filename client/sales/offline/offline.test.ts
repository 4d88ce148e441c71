// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { ApiError } from "../../core/api/apiError";
import { SessionExpiredError } from "../../core/api/tokens";
import { isOfflineModeOn, OFFLINE_MODE_KEY, setOfflineMode } from "../../core/status/offlineMode";
import { offlineStaffNote, provisionalNumber } from "./provisional";
import { classifySaleFailure } from "./saleFailure";

describe("the offline mode setting", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    [null, false],
    ["1", true],
    ["0", false],
    ["true", false],
  ])("stored %j reads as on = %j", (stored, on) => {
    if (stored !== null) localStorage.setItem(OFFLINE_MODE_KEY, stored);
    expect(isOfflineModeOn()).toBe(on);
  });

  it('writes "1" when turned on and removes the key when turned off', () => {
    setOfflineMode(true);
    expect(localStorage.getItem("ruvel-offline-mode")).toBe("1");
    setOfflineMode(false);
    expect(localStorage.getItem("ruvel-offline-mode")).toBeNull();
  });
});

describe("provisional number and staff note", () => {
  it.each([
    // The standard id: its fixed prefix would name every till "ruve".
    ["ruvel-pos-desktop-3f2a9c1e-0000-4000-8000-000000000000", 7, "OFF-3f2a-7"],
    ["  ab12cd  ", 12, "OFF-ab12-12"],
  ])("device %j, sequence %j → %j", (deviceId, sequence, number) => {
    expect(provisionalNumber(deviceId, sequence)).toBe(number);
  });

  it("adds the offline line after the cashier's own note", () => {
    const soldAt = new Date(2026, 11, 15, 8, 5);
    expect(offlineStaffNote("", soldAt, "OFF-3f2a-7")).toBe(
      "Dijual offline 15 Des 2026, 08.05 · OFF-3f2a-7",
    );
    expect(offlineStaffNote("  titip kasir 2 ", soldAt, "OFF-3f2a-8")).toBe(
      "titip kasir 2\nDijual offline 15 Des 2026, 08.05 · OFF-3f2a-8",
    );
  });
});

describe("what a failed post of a queued sale means", () => {
  it.each([
    [
      "connection refused",
      "Koneksi API gagal: Failed to connect: Connection refused",
      "unanswered",
    ],
    ["name not found", "Koneksi API gagal: Could not resolve host: toko.id", "unanswered"],
    ["time-out while reading", "Operation timed out after 30000 milliseconds", "unanswered"],
    ["reset while reading", "Recv failure: Connection reset by peer", "unanswered"],
    ["upload cut", "Upload pembayaran gagal: Connection reset by peer", "unanswered"],
    ["browser fetch", new TypeError("Failed to fetch"), "unanswered"],
    ["gateway answer", new ApiError(502, "HTTP 502"), "unanswered"],
    ["proxy error page", new SyntaxError("Unexpected token '<'"), "unanswered"],
    ["expired access token", new ApiError(401, "token_expired"), "expired"],
    ["refused sign-in", new SessionExpiredError(), "signedOut"],
  ])("%s is %s", (_case, failure, kind) => {
    expect(classifySaleFailure(failure).kind).toBe(kind);
  });

  it.each([
    ["the shop's refusal", new ApiError(422, "Stok tidak cukup."), "Stok tidak cukup."],
    [
      "the multipart path's rewrapped refusal",
      new Error("Register belum dibuka.", { cause: new ApiError(422, "Register belum dibuka.") }),
      "Register belum dibuka.",
    ],
    ["another 401", new ApiError(401, "Unauthorized"), "Unauthorized"],
    [
      "a URL the host refuses",
      "URL API harus menggunakan HTTPS.",
      "URL API harus menggunakan HTTPS.",
    ],
  ])("%s is a refusal with its message", (_case, failure, message) => {
    expect(classifySaleFailure(failure)).toEqual({ kind: "refused", message });
  });
});

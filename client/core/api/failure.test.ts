import { describe, expect, it } from "vitest";
import { ApiError, apiErrorFor } from "./apiError";
import { refusedWhenFalse, refusedWhenFalseOrError } from "./envelope";
import {
  answerText,
  failureText,
  refusal,
  unlessRefused,
  type FailureTextOptions,
} from "./failure";

describe("an answer's own text", () => {
  it.each<[string, unknown, boolean, string | undefined]>([
    ["message before error", { message: "m", error: "e" }, false, "m"],
    ["error before message for sales and holds", { message: "m", error: "e" }, true, "e"],
    ["the other member when the first is missing", { error: "e" }, false, "e"],
    [
      "the other member when the first is blank",
      { message: "  ", error: "Stok habis" },
      false,
      "Stok habis",
    ],
    ["no text from an error flag", { success: false, error: true }, false, undefined],
    ["no text from numbers", { message: 404, error: 0 }, false, undefined],
    ["nothing from a list", ["m"], false, undefined],
    ["nothing from null", null, false, undefined],
  ])("%s", (_name, answer, errorFirst, text) => {
    expect(answerText(answer, errorFirst)).toBe(text);
  });

  it.each<[unknown, number, string]>([
    [{ message: "Akses ditolak", error: "forbidden" }, 403, "Akses ditolak"],
    [{ message: "", error: "token_expired" }, 401, "token_expired"],
    [{ message: " " }, 500, "HTTP 500"],
    [null, 502, "HTTP 502"],
  ])("an answer %j with status %d fails with %j", (body, status, message) => {
    const error = apiErrorFor(status, body);
    expect(error).toBeInstanceOf(ApiError);
    expect([error.status, error.message]).toEqual([status, message]);
  });
});

describe("a refusal", () => {
  it.each<[string, unknown, (answer: unknown) => boolean, string | null]>([
    [
      "success false, with its text",
      { success: false, message: "Register sudah dibuka" },
      refusedWhenFalse,
      "Register sudah dibuka",
    ],
    ["success false, without text", { success: false }, refusedWhenFalse, "fallback"],
    ["an answer without success is done", { message: "ok" }, refusedWhenFalse, null],
    [
      "a status error where that counts",
      { status: "error", error: "Kategori tidak dikenal." },
      refusedWhenFalseOrError,
      "Kategori tidak dikenal.",
    ],
    ["a status error where it does not", { status: "error", error: "x" }, refusedWhenFalse, null],
  ])("%s", (_name, answer, refused, text) => {
    expect(refusal(answer, "fallback", refused)?.message ?? null).toBe(text);
  });

  it("lets a check's answer through, or throws its text (empty for the caller's fallback)", () => {
    expect(unlessRefused({ success: true, verification_token: "t" })).toEqual({
      success: true,
      verification_token: "t",
    });
    expect(unlessRefused("odd")).toEqual({});
    expect(() => unlessRefused({ success: false, error: "Mutasi dipakai" })).toThrow(
      "Mutasi dipakai",
    );
    let thrown: unknown;
    try {
      unlessRefused({ success: false });
    } catch (failure) {
      thrown = failure;
    }
    expect(failureText(thrown, "Mutasi belum ditemukan.")).toBe("Mutasi belum ditemukan.");
  });
});

describe("a failure's text", () => {
  const hostFailure = "Koneksi API gagal: connection refused";
  it.each<[string, unknown, FailureTextOptions, string]>([
    ["an error's message", new Error("Akses ditolak"), {}, "Akses ditolak"],
    ["an API error's message", new ApiError(500, "HTTP 500"), {}, "HTTP 500"],
    ["the fallback for a blank message", new Error("  "), {}, "fallback"],
    ["a host's plain text", hostFailure, {}, hostFailure],
    ["the fallback for blank plain text", " ", {}, "fallback"],
    [
      "the fallback for plain text where the caller words it",
      hostFailure,
      { hostText: false },
      "fallback",
    ],
    [
      "an error's message where plain text is not shown",
      new Error("Akses ditolak"),
      { hostText: false },
      "Akses ditolak",
    ],
    ["the fallback for anything else", { message: "not an error" }, {}, "fallback"],
    ["the fallback for nothing", undefined, {}, "fallback"],
    [
      "the lead-in before the text",
      "printer offline",
      { prefix: "Pembaruan gagal: " },
      "Pembaruan gagal: printer offline",
    ],
    ["the fallback alone without text", null, { prefix: "Pembaruan gagal: " }, "fallback"],
  ])("%s", (_name, failure, options, text) => {
    expect(failureText(failure, "fallback", options)).toBe(text);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshToken, installFakeHost, removeFakeHost, type FakeHost } from "../testing/fakeHost";
import { submitMultipart } from "./multipart";
import { sendRequest } from "./sendRequest";
import { onUnanswered } from "./transport";

const HOST = "https://toko.example";

let host: FakeHost;
let heard: ReturnType<typeof vi.fn<(failure: unknown) => void>>;
let stop: () => void;

beforeEach(() => {
  host = installFakeHost();
  heard = vi.fn<(failure: unknown) => void>();
  stop = onUnanswered(heard);
});
afterEach(() => {
  stop();
  removeFakeHost();
});

describe("an exchange that got no answer is heard", () => {
  it.each<[string, Parameters<FakeHost["reply"]>[0], boolean]>([
    ["connection refused", { fail: "Koneksi API gagal: Couldn't connect to server" }, true],
    ["time-out", { fail: "Koneksi API gagal: Timeout was reached" }, true],
    ["name not found", { fail: "Koneksi API gagal: Couldn't resolve host name" }, true],
    ["refused by the host before sending", { fail: "URL API harus menggunakan HTTPS." }, false],
    ["the shop's refusal", { json: { message: "Stok habis" }, status: 422 }, false],
    ["a gateway's answer", { status: 502, body: "" }, false],
  ])("%s", async (_name, reply, unanswered) => {
    host.reply(reply);
    await expect(sendRequest(`${HOST}/go-api/health`)).rejects.toBeDefined();
    expect(heard).toHaveBeenCalledTimes(unanswered ? 1 : 0);
  });

  it("a success says nothing, and a stopped listener hears nothing more", async () => {
    host.reply({ json: { status: "success" } });
    await sendRequest(`${HOST}/go-api/health`);
    stop();
    host.reply({ fail: "Koneksi API gagal: Connection reset by peer" });
    await expect(sendRequest(`${HOST}/go-api/health`)).rejects.toBe(
      "Koneksi API gagal: Connection reset by peer",
    );
    expect(heard).not.toHaveBeenCalled();
  });

  it("also for an upload", async () => {
    host.reply({ fail: "Upload pembayaran gagal: Operation timed out" });
    const session = { host: HOST, token: "t", accessToken: freshToken() };
    await expect(submitMultipart(session, "/go-api/pos/sales", {}, [], "k")).rejects.toBe(
      "Upload pembayaran gagal: Operation timed out",
    );
    expect(heard).toHaveBeenCalledWith("Upload pembayaran gagal: Operation timed out");
  });
});

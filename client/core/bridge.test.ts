import { afterEach, describe, expect, it } from "vitest";
import { invoke, isDesktopHost, rejectionText } from "./bridge";

const globalWithWindow = globalThis as unknown as { window?: Window };

function installHost(impl: (command: string, args: unknown) => Promise<unknown>) {
  globalWithWindow.window = { ruvelHost: { invoke: impl } } as unknown as Window;
}

afterEach(() => {
  delete globalWithWindow.window;
});

describe("bridge", () => {
  it("is in browser mode without the injected host", async () => {
    expect(isDesktopHost()).toBe(false);
    await expect(invoke("list_printers")).rejects.toMatch(/hanya tersedia/);
  });

  it("passes the command and one argument object through", async () => {
    const calls: unknown[] = [];
    installHost(async (command, args) => {
      calls.push([command, args]);
      return { status: 200, body: "" };
    });
    expect(isDesktopHost()).toBe(true);
    await expect(invoke("api_request", { request: { url: "https://x" } })).resolves.toEqual({
      status: 200,
      body: "",
    });
    expect(calls).toEqual([["api_request", { request: { url: "https://x" } }]]);
  });

  it.each([
    ["an Error from the web view", new Error("Printer belum dipilih."), "Printer belum dipilih."],
    ["a plain string", "Printer belum dipilih.", "Printer belum dipilih."],
    ["an error-like object", { message: "x" }, "x"],
  ])("turns %s into plain text", async (_label, reason, text) => {
    installHost(() => Promise.reject(reason));
    const failure = await invoke("print_receipt").catch((e: unknown) => e);
    expect(failure).toBe(text);
    expect(rejectionText(reason)).toBe(text);
  });
});

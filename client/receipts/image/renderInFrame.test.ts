// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { frameDeps, renderInFrame } from "./renderInFrame";

const original = frameDeps.rasterize;

function job(build = (doc: Document) => doc.createElement("div")) {
  return {
    width: 384,
    css: ".receipt { color: #000; }",
    build,
    renderLimit: { ms: 12000, message: "Render gambar struk tidak selesai." },
    noDocumentMessage: "Dokumen render struk tidak tersedia.",
  };
}

const frames = () => document.querySelectorAll("iframe").length;

describe("renderInFrame", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    frameDeps.rasterize = original;
  });

  it("lays the block out at the receipt width and removes the frame", async () => {
    let seen: { width: number; inFrame: boolean; frameWidth: string } | null = null;
    frameDeps.rasterize = async (element, options) => {
      const frame = document.querySelector("iframe");
      seen = {
        width: options.width,
        inFrame: element.ownerDocument === frame?.contentDocument,
        frameWidth: frame?.style.width ?? "",
      };
      return "UE5H";
    };
    const rendered = renderInFrame(job());
    await vi.advanceTimersByTimeAsync(20);
    await expect(rendered).resolves.toBe("UE5H");
    expect(seen).toEqual({ width: 384, inFrame: true, frameWidth: "384px" });
    expect(frames()).toBe(0);
  });

  it("gives up on a hanging render after its limit and still removes the frame", async () => {
    frameDeps.rasterize = () => new Promise(() => {});
    const rendered = renderInFrame(job()).catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(20);
    expect(frames()).toBe(1);
    await vi.advanceTimersByTimeAsync(12000);
    expect(await rendered).toBe("Render gambar struk tidak selesai.");
    expect(frames()).toBe(0);
  });

  it("removes the frame when building the block fails", async () => {
    const rendered = renderInFrame(
      job(() => {
        throw new Error("rusak");
      }),
    );
    await expect(rendered).rejects.toThrow("rusak");
    expect(frames()).toBe(0);
  });
});

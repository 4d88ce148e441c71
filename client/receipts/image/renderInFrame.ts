import { markReceipt } from "./marks";
import { rasterizeElement } from "./rasterize";
import { withTimeout, type TimeLimit } from "./withTimeout";

// Layout happens in a throwaway frame at the receipt width, away from the
// screen and out of the page's styles; the frame never outlives one render.

export const MAX_FRAME_HEIGHT = 30000;
const SETTLE_MS = 20;

export interface FrameRender {
  /** Receipt width in pixels. */
  width: number;
  /** The block's stylesheet, used for layout and for the bitmap alike. */
  css: string;
  /** Builds the block with the frame's document; it is attached by the caller. */
  build(doc: Document): HTMLElement;
  /** Bounds the bitmap step. */
  renderLimit: TimeLimit;
  /** The failure when the frame has no document. */
  noDocumentMessage: string;
}

const EMPTY_PAGE =
  '<!DOCTYPE html><html><head><meta charset="utf-8"></head>' +
  '<body style="margin:0;background:#ffffff"></body></html>';

function createFrame(width: number): HTMLIFrameElement {
  const frame = document.createElement("iframe");
  frame.setAttribute("aria-hidden", "true");
  frame.tabIndex = -1;
  Object.assign(frame.style, {
    position: "fixed",
    left: "-20000px",
    top: "0",
    width: `${width}px`,
    height: "1px",
    border: "0",
    pointerEvents: "none",
  });
  return frame;
}

export const frameDeps = { rasterize: rasterizeElement };

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Lays a block out in an off-screen frame and renders it to a PNG (base64, no prefix). */
export async function renderInFrame(job: FrameRender): Promise<string> {
  const frame = createFrame(job.width);
  document.body.append(frame);
  try {
    const doc = frame.contentDocument;
    if (!doc) throw new Error(job.noDocumentMessage);
    doc.open();
    doc.write(EMPTY_PAGE);
    doc.close();
    const style = doc.createElement("style");
    style.textContent = job.css;
    doc.head.append(style);
    const block = job.build(doc);
    doc.body.append(block);
    await pause(SETTLE_MS);
    const height = Math.max(1, Math.ceil(block.scrollHeight));
    frame.style.height = `${Math.min(height, MAX_FRAME_HEIGHT)}px`;
    markReceipt("ruvel-receipt-laid-out");
    return await withTimeout(
      frameDeps.rasterize(block, { width: job.width, height, css: job.css, background: "#ffffff" }),
      job.renderLimit.ms,
      job.renderLimit.message,
    );
  } finally {
    frame.remove();
  }
}

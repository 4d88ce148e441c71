import { markReceipt } from "./marks";

// The HTML-to-bitmap step: the block is drawn by the web view itself, as an SVG
// image whose foreignObject holds a copy of the block and its stylesheet. A
// data: URL keeps it inside the page's image policy, and the canvas is sized in
// image pixels, so the bitmap is one pixel per layout pixel on any screen.

export interface RasterizeOptions {
  /** Image width in pixels (the block's layout width). */
  width: number;
  /** Image height in pixels (the block's full content height). */
  height: number;
  /** The stylesheet the block is laid out with. */
  css: string;
  background?: string;
}

const XHTML = "http://www.w3.org/1999/xhtml";
const SVG = "http://www.w3.org/2000/svg";

function svgMarkup(element: Element, options: RasterizeOptions): string {
  const doc = element.ownerDocument;
  const svg = doc.createElementNS(SVG, "svg");
  svg.setAttribute("width", String(options.width));
  svg.setAttribute("height", String(options.height));
  svg.setAttribute("viewBox", `0 0 ${options.width} ${options.height}`);
  const object = doc.createElementNS(SVG, "foreignObject");
  object.setAttribute("x", "0");
  object.setAttribute("y", "0");
  object.setAttribute("width", String(options.width));
  object.setAttribute("height", String(options.height));
  const root = doc.createElementNS(XHTML, "div");
  root.setAttribute("style", `margin:0;width:${options.width}px;background:#ffffff`);
  const style = doc.createElementNS(XHTML, "style");
  style.textContent = options.css;
  root.append(style, element.cloneNode(true));
  object.append(root);
  svg.append(object);
  return new XMLSerializer().serializeToString(svg);
}

function loadImage(url: string, doc: Document): Promise<HTMLImageElement> {
  const view = doc.defaultView ?? window;
  const image = new view.Image();
  return new Promise((resolve, reject) => {
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("Gambar struk tidak dapat digambar."));
    image.src = url;
  });
}

/** Draws a laid-out element into a PNG; answers the base64 text without a data-URL prefix. */
export async function rasterizeElement(
  element: Element,
  options: RasterizeOptions,
): Promise<string> {
  const doc = element.ownerDocument;
  const markup = svgMarkup(element, options);
  const image = await loadImage(
    `data:image/svg+xml;charset=utf-8,${encodeURIComponent(markup)}`,
    doc,
  );
  const canvas = doc.createElement("canvas");
  canvas.width = options.width;
  canvas.height = options.height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Kanvas gambar struk tidak tersedia.");
  context.fillStyle = options.background ?? "#ffffff";
  context.fillRect(0, 0, options.width, options.height);
  context.drawImage(image, 0, 0, options.width, options.height);
  markReceipt("ruvel-receipt-drawn");
  const url = canvas.toDataURL("image/png");
  markReceipt("ruvel-receipt-encoded");
  release(canvas, image);
  return url.slice(url.indexOf(",") + 1);
}

/**
 * The bitmap (four bytes a pixel of a whole receipt) and the drawn SVG document
 * would otherwise wait for the collector with their frame; they go at once.
 */
function release(canvas: HTMLCanvasElement, image: HTMLImageElement): void {
  canvas.width = 0;
  canvas.height = 0;
  image.onload = null;
  image.onerror = null;
  image.removeAttribute("src");
}

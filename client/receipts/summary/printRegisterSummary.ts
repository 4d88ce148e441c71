import { isDesktopHost } from "../../core/bridge";
import type { RegisterSummary } from "../../core/records/register";
import { printImage, renderInFrame, TimeLimitError, withTimeout } from "../image";
import { buildSummaryBlock, summaryCss } from "./summaryBlock";
import { receiptPixelWidth } from "../model/paper";
import { printText } from "../text";
import { summaryFigures, type CountedAmounts } from "./summaryFigures";
import { summaryText } from "./summaryText";

// The close summary goes out as a picture, and as plain text when the picture
// cannot be made or the host refuses it. Every wait is bounded: the register is
// already closed when this runs, and a hung render or printer must not keep the
// close dialog busy for good.

export const RENDER_LIMIT = { ms: 12000, message: "Render gambar struk tidak selesai." };

// The host gives one job at most 33 s (`lp` 30 s; a network printer 3 s to
// connect and 30 s without progress) and runs jobs one at a time, so a receipt
// we stopped waiting for may still be ahead of ours. Waiting for two such jobs
// means a time-out here is a host that truly hangs, not a slow printer.
const HOST_JOB_MS = 33000;
const PRINT_WAIT_MS = 2 * HOST_JOB_MS + 4000;
export const HOST_LIMIT = { ms: PRINT_WAIT_MS, message: "Printer gambar tidak merespons." };
export const TEXT_LIMIT = { ms: PRINT_WAIT_MS, message: "Printer tidak merespons." };

export interface SummaryPrintDeps {
  isDesktopHost(): boolean;
  browserPrint(): void;
  /** The block as a PNG (base64 without prefix). */
  renderImage(build: (doc: Document) => HTMLElement, css: string, width: number): Promise<string>;
  printImage(printer: string, dataBase64: string): Promise<void>;
  printText(printer: string, content: string): Promise<void>;
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

async function fontsThenTwoFrames(): Promise<void> {
  await document.fonts.ready;
  await nextFrame();
  await nextFrame();
}

export const summaryPrintDeps: SummaryPrintDeps = {
  isDesktopHost,
  browserPrint: () => window.print(),
  renderImage: (build, css, width) =>
    withTimeout(
      (async () => {
        await fontsThenTwoFrames();
        return renderInFrame({
          width,
          css,
          build,
          renderLimit: RENDER_LIMIT,
          noDocumentMessage: RENDER_LIMIT.message,
        });
      })(),
      RENDER_LIMIT.ms,
      RENDER_LIMIT.message,
    ),
  printImage: (printer, dataBase64) => printImage(printer, dataBase64, HOST_LIMIT),
  printText: (printer, content) => printText(printer, content, TEXT_LIMIT),
};

/**
 * Prints the close summary on `printer`: the image, else the text. Fails when
 * the text fails too, with that failure, or when the host has not answered the
 * image in time.
 */
export async function printRegisterSummary(
  printer: string,
  summary: RegisterSummary,
  counted: CountedAmounts,
  paper: string,
  deps: SummaryPrintDeps = summaryPrintDeps,
): Promise<void> {
  const figures = summaryFigures(summary, counted);
  const text = summaryText(figures, paper);
  if (!deps.isDesktopHost()) {
    deps.browserPrint();
    return;
  }
  let png: string;
  try {
    png = await deps.renderImage(
      (doc) => buildSummaryBlock(doc, figures),
      summaryCss(paper),
      receiptPixelWidth(paper),
    );
  } catch {
    await deps.printText(printer, text);
    return;
  }
  try {
    await deps.printImage(printer, png);
  } catch (failure) {
    // Past our wait the host may still hold the picture and print it; the text
    // behind it would come out as a second summary.
    if (failure instanceof TimeLimitError) throw failure;
    await deps.printText(printer, text);
  }
}

import { receiptFontSize, receiptPixelWidth } from "../model/paper";

/** The sale receipt's stylesheet; every size is relative to the paper's base size. */
export function receiptCss(paper: string): string {
  const at = (factor: number) => `calc(var(--base) * ${factor})`;
  return `
.receipt { box-sizing: border-box; width: ${receiptPixelWidth(paper)}px; margin: 0;
  padding: 10px 12px; background: #ffffff; color: #000000;
  font-family: Arial, sans-serif; --base: ${receiptFontSize(paper)}px; font-size: var(--base);
  line-height: 1.22; }
.receipt * { box-sizing: border-box; }
.receipt .heading { text-align: center; font-size: ${at(1.5)}; font-weight: 900;
  letter-spacing: 2px; border: 2px solid #000000; padding: 2px 0; margin-bottom: 6px; }
.receipt .title { text-align: center; font-size: ${at(1.35)}; font-weight: 800; margin-bottom: 5px;
  overflow-wrap: anywhere; }
.receipt .dash { border-top: 2px dashed #000000; margin: 7px 0; height: 0; }
.receipt .pair { display: flex; justify-content: space-between; align-items: flex-start;
  gap: 12px; margin: 2px 0; }
.receipt .pair > :first-child { flex: 0 1 auto; min-width: 0; overflow-wrap: anywhere; }
.receipt .pair > :last-child { flex: 0 0 auto; white-space: nowrap; text-align: right; }
.receipt .info { font-size: ${at(0.82)}; }
.receipt .head, .receipt .item-values { display: grid;
  grid-template-columns: minmax(0, 1fr) minmax(0, 0.82fr) minmax(0, 0.95fr); column-gap: 6px; }
.receipt .head > :last-child, .receipt .item-values > :last-child { text-align: right; }
.receipt .head { font-size: ${at(0.72)}; font-weight: 800; }
.receipt .item { padding: 4px 0; border-bottom: 1px dashed #777777; }
.receipt .name { display: flex; gap: 5px; font-size: ${at(0.88)}; }
.receipt .name > :last-child { min-width: 0; word-break: break-all; }
.receipt .trace { font-size: ${at(0.67)}; margin: 2px 0 1px; overflow-wrap: anywhere; }
.receipt .item-values { font-size: ${at(0.78)}; margin-top: 3px; }
.receipt .item-values > :last-child { font-weight: bold; }
.receipt .totals { font-size: ${at(0.88)}; }
.receipt .grand { font-size: ${at(1.08)}; font-weight: 900; margin-top: 5px; }
.receipt .center { text-align: center; }
.receipt .small { font-size: ${at(0.72)}; }
.receipt .invoice-note { white-space: pre-wrap; overflow-wrap: anywhere; }
.receipt .warning { font-weight: 800; }
.receipt .footer { text-align: center; font-size: ${at(0.76)}; white-space: pre-wrap;
  overflow-wrap: anywhere; }
.receipt .end-space { height: 28px; }
`;
}

// The ESC/POS codes a text receipt carries itself. The host starts every job
// with ESC @ and ends it with line feeds and a cut.
const ESC = "\u001b";

/** The US character set and code page 437, in which every ASCII byte prints as itself. */
export const TEXT_START = `${ESC}R\u0000${ESC}t\u0000`;
export const BOLD_ON = `${ESC}E\u0001`;
export const BOLD_OFF = `${ESC}E\u0000`;

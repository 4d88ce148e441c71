// Text receipts for ESC/POS printers: printable text, columns, codes and the host command.
export { printableText, stripControls } from "./printable";
export { Columns, ELLIPSIS, truncate, wrap } from "./columns";
export { BOLD_OFF, BOLD_ON, TEXT_START } from "./escpos";
export { printText } from "./printText";

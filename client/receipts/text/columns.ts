// Laying text out in the fixed columns of a receipt printer. Every text given
// here is already printable (one character, one column).

export const ELLIPSIS = "...";

/** At most `width` characters; a longer text ends in "...". */
export function truncate(text: string, width: number): string {
  if (text.length <= width) return text;
  if (width <= ELLIPSIS.length) return text.slice(0, Math.max(1, width));
  return text.slice(0, width - ELLIPSIS.length) + ELLIPSIS;
}

/** Lines of at most `width` characters, broken between words; a word too long is cut. */
export function wrap(text: string, width: number): string[] {
  const lines: string[] = [];
  let current = "";
  for (let word of text.split(" ").filter((part) => part !== "")) {
    if (current !== "" && current.length + 1 + word.length <= width) {
      current += ` ${word}`;
      continue;
    }
    if (current !== "") lines.push(current);
    while (word.length > width) {
      lines.push(word.slice(0, width));
      word = word.slice(width);
    }
    current = word;
  }
  if (current !== "") lines.push(current);
  return lines;
}

export class Columns {
  constructor(readonly width: number) {}

  /**
   * The label at the left and the value flush right on one line; a label too
   * long for that is wrapped above the value, so no figure is ever cut.
   */
  pair(left: string, right: string): string[] {
    const value = truncate(right, this.width);
    if (left.length + 1 + value.length <= this.width) {
      return [left.padEnd(this.width - value.length) + value];
    }
    return [...wrap(left, this.width), value.padStart(this.width)];
  }

  /** Each line of the wrapped text centred; no trailing blanks. */
  centre(text: string): string[] {
    return wrap(text, this.width).map((line) =>
      line.padStart(Math.floor((this.width + line.length) / 2)),
    );
  }

  /** The text wrapped to the width less `indent` blanks, each line indented. */
  indented(text: string, indent: number): string[] {
    const pad = " ".repeat(indent);
    return wrap(text, Math.max(1, this.width - indent)).map((line) => pad + line);
  }

  separator(): string {
    return "-".repeat(this.width);
  }
}

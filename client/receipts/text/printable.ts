// Text on its way to a printer as raw bytes. The host sends the content as
// UTF-8, and a thermal printer reads every byte through its code page, so only
// ASCII prints as typed: other letters are folded to their plain form or shown
// as "?", never dropped, and control characters never reach the printer as
// commands (an escape sequence in a shop's name must not drive the printer).

// C0 controls but the line feed, DEL and the C1 controls.
// eslint-disable-next-line no-control-regex
const CONTROLS = /[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/g;
// Accents left over once a letter is decomposed, and format marks that take no room.
const MARKS = /[\p{Mn}\p{Cf}]/gu;
const PUNCTUATION: Record<string, string> = {
  "\u2018": "'",
  "\u2019": "'",
  "\u201a": "'",
  "\u201c": '"',
  "\u201d": '"',
  "\u201e": '"',
  "\u2010": "-",
  "\u2011": "-",
  "\u2012": "-",
  "\u2013": "-",
  "\u2014": "-",
  "\u2015": "-",
  "\u2022": "*",
  "\u00b7": "*",
  "\u00d7": "x",
};

export const stripControls = (text: string): string => text.replace(CONTROLS, "");

/** ASCII and line feeds only: "Café…" gives "Cafe...", "Kopi ☕" gives "Kopi ?". */
export function printableText(text: string): string {
  const folded = stripControls(text).normalize("NFKD").replace(MARKS, "");
  let out = "";
  for (const char of folded) {
    const plain = PUNCTUATION[char] ?? char;
    out += plain === "\n" || (plain >= " " && plain <= "~") ? plain : "?";
  }
  return out;
}

// Prints one line per group of skipped ctest tests with the reason they gave, read from
// ctest's JUnit report (ctest --output-junit FILE). A skip must never pass unseen.
// Usage: node tests/support/report-skips.mjs JUNIT_FILE
import { readFileSync } from "node:fs";

const xml = readFileSync(process.argv[2], "utf8");
const unescape = (text) =>
  text
    .replaceAll("&lt;", "<")
    .replaceAll("&gt;", ">")
    .replaceAll("&quot;", '"')
    .replaceAll("&apos;", "'")
    .replaceAll("&amp;", "&");

// gtest: the line after "file:line: Skipped"; scripts: "SKIP: reason".
function reasonOf(output, message) {
  const lines = output.split("\n");
  const gtest = lines.findIndex((line) => /: Skipped$/.test(line));
  if (gtest >= 0) return lines[gtest + 1]?.trim() || "no reason given";
  const script = lines.find((line) => line.startsWith("SKIP: "));
  if (script) return script.slice("SKIP: ".length).trim();
  return message || "no reason given";
}

const groups = new Map();
for (const [, attributes, body] of xml.matchAll(/<testcase\b([^>]*)>([\s\S]*?)<\/testcase>/g)) {
  const skipped = /<skipped\b(?:[^>]*\bmessage="([^"]*)")?/.exec(body);
  if (!skipped) continue;
  const name = unescape(/\bname="([^"]*)"/.exec(attributes)?.[1] ?? "?");
  const output = unescape(/<system-out>([\s\S]*?)<\/system-out>/.exec(body)?.[1] ?? "");
  // "suite.Case.Test" groups by "suite.Case"; a plain test name is its own group.
  const parts = name.split(".");
  const group = parts.length > 2 ? parts.slice(0, -1).join(".") : name;
  const reason = reasonOf(output, unescape(skipped[1] ?? ""));
  const key = `${group}\0${reason}`;
  groups.set(key, { group, reason, count: (groups.get(key)?.count ?? 0) + 1 });
}

if (groups.size === 0) console.log("No native test was skipped.");
for (const { group, reason, count } of groups.values()) {
  console.log(`SKIPPED ${group} (${count} ${count === 1 ? "test" : "tests"}): ${reason}`);
}

// Random argument objects, from the page, to every command of the bridge and to names it
// does not know: the host must not crash, every refusal must be a text, and the window must
// still answer afterwards. RUVEL_FUZZ_CALLS sets the round (short by default),
// RUVEL_FUZZ_SEED repeats one.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { processes, startApp, waitFor } from "./harness.mjs";

const calls = Number(process.env.RUVEL_FUZZ_CALLS ?? 3000);
const seed = Number(process.env.RUVEL_FUZZ_SEED ?? Math.floor(Math.random() * 2 ** 31));
const BATCH = 500;
// Under a sanitizer build (the opt-in long run) the reports go to files here, so a fault at
// any moment, the window's teardown included, fails the run instead of only reaching the log.
const sanitized = Boolean(process.env.ASAN_OPTIONS || process.env.UBSAN_OPTIONS);
const reportDir = sanitized ? mkdtempSync(join(tmpdir(), "ruvel-fuzz-reports-")) : null;
const sanitizerEnv = sanitized
  ? {
      ASAN_OPTIONS: `${process.env.ASAN_OPTIONS ?? ""}:log_path=${reportDir}/asan`,
      UBSAN_OPTIONS: `${process.env.UBSAN_OPTIONS ?? ""}:log_path=${reportDir}/ubsan`,
    }
  : {};
// A long run prints where it is every this many calls.
const PROGRESS_EVERY = 5000;

// Runs in the page: the next `count` calls of the seeded sequence (`start` 0 begins it).
const FUZZ_BATCH = `
const [seed, start, count, done] = arguments;
function random(n) {
  let a = n >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const COMMANDS = {
  api_request: ["request"], api_multipart_request: ["request"], fetch_image: ["url"],
  fetch_protected_image: ["url", "token"], secure_get: ["account"],
  secure_set: ["account", "value"], secure_delete: ["account"], list_printers: [],
  print_receipt: ["printer", "content"], open_cash_drawer: ["printer"],
  print_receipt_image: ["printer", "image", "paper"], automatic_updates_supported: [],
  "sql:load": ["db"], "sql:recovered": ["db"], "sql:execute": ["db", "query", "values"],
  "sql:select": ["db", "query", "values"], "sql:close": ["db"], "window:inner_size": [],
  "window:scale_factor": [], "window:is_maximized": [], "window:set_min_size": ["width", "height"],
  "window:set_size": ["width", "height"], "app:version": [], "updater:check": [],
};
const REQUEST_KEYS = ["url", "method", "headers", "body", "fields", "files", "timeout"];
const UNKNOWN = ["", "x", "API_REQUEST", "api_request ", " sql:load", "sql:drop", "process:exit",
  "window:close", "__proto__", "constructor", "toString", "\\ud800", "a\\u0000b", "perintah😀"];
const NUMBERS = [0, -0, -1, 1, 0.5, NaN, Infinity, -Infinity, 2 ** 31, -(2 ** 31), 2 ** 32,
  2 ** 53, -(2 ** 53), 2 ** 53 + 2, 1e308, -1e308, 5e-324, Number.MAX_VALUE];
const STRINGS = ["", " ", "a", "\\u0000", "\\ud800", "\\udc00x\\ud800", "😀", "\\u202e", "%s%n%x",
  "../../../etc/passwd", "/etc/shadow", "sqlite:ruvel-pos.db", "sqlite:../x.db", "https://",
  "https://127.0.0.1:1/x", "http://127.0.0.1:1/", "file:///etc/passwd", "data:image/png;base64,AAAA",
  "SELECT 1", "DROP TABLE x", "ATTACH '/tmp/x' AS y", "58", "80", "-1", "1e999", "null", "{}",
  "Ruvel Emulator", "' OR 1=1 --", "<script>", "\\r\\n\\r\\n"];

function run(rand) {
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const longString = () => {
    const unit = pick(["a", "\\ud800", "é", "😀", "\\u0000", "%"]);
    return unit.repeat(pick([1000, 65536, 1 << 20]));
  };
  const randomString = () => {
    const r = rand();
    if (r < 0.5) return pick(STRINGS);
    if (r < 0.55) return longString();
    let text = "";
    const n = Math.floor(rand() * 40);
    for (let i = 0; i < n; i += 1) text += String.fromCharCode(Math.floor(rand() * 0x10000));
    return text;
  };
  const nested = (depth) => {
    let value = pick([[], {}, "deep", 0]);
    for (let i = 0; i < depth; i += 1) value = rand() < 0.5 ? [value] : { a: value };
    return value;
  };
  const value = (depth) => {
    const r = rand();
    if (r < 0.25) return randomString();
    if (r < 0.45) return rand() < 0.5 ? pick(NUMBERS) : Math.floor(rand() * 2 ** 40) - 2 ** 39;
    if (r < 0.5) return pick([true, false, null, undefined]);
    if (r < 0.53) return nested(pick([64, 1000, 5000]));
    if (depth > 3) return null;
    if (r < 0.75) {
      const n = Math.floor(rand() * 5);
      return Array.from({ length: n }, () => value(depth + 1));
    }
    const object = {};
    const keys = Math.floor(rand() * 5);
    for (let i = 0; i < keys; i += 1) {
      object[rand() < 0.7 ? pick(REQUEST_KEYS) : randomString().slice(0, 20)] = value(depth + 1);
    }
    return object;
  };
  const args = (keys) => {
    const r = rand();
    if (r < 0.1) return value(3);
    const object = {};
    for (const key of keys) if (rand() < 0.85) object[key] = value(0);
    if (rand() < 0.3) object[randomString().slice(0, 30)] = value(1);
    return object;
  };
  const names = Object.keys(COMMANDS);
  const r = rand();
  if (r < 0.05) return { raw: value(1) };
  if (r < 0.12) return { command: rand() < 0.8 ? pick(UNKNOWN) : randomString(), args: args([]), unknown: true };
  const command = pick(names);
  return { command, args: args(COMMANDS[command]) };
}

(async () => {
  // One sequence across batches, so a seed repeats the whole run.
  if (start === 0) window.__fuzzRandom = random(seed);
  const rand = window.__fuzzRandom;
  const plans = Array.from({ length: count }, () => run(rand));
  const problems = [];
  const tally = { answered: 0, refused: {} };
  // Refusals grouped by kind, without the names and values that vary from call to call.
  const kindOf = (plan, text) => {
    if (text.startsWith("Perintah tidak dikenal")) return "unknown command";
    if (text.startsWith("Pesan perintah tidak valid")) return "invalid message";
    if (/^Operasi .* tidak diizinkan/s.test(text)) return "operation not allowed";
    if (/^Argumen '.*' untuk perintah .* tidak ada$/s.test(text)) return "missing argument";
    if (/^Argumen '.*' untuk perintah .* tidak valid/s.test(text)) return "invalid argument";
    return "refused by " + (plan.raw !== undefined ? "raw message" : plan.command);
  };
  const describe = (plan) => (plan.raw !== undefined ? "raw message" : JSON.stringify(plan.command));
  const one = async (plan) => {
    const timer = new Promise((resolve) => setTimeout(() => resolve("timeout"), 45000));
    const call =
      plan.raw !== undefined
        ? window.webkit.messageHandlers.ruvel.postMessage(plan.raw)
        : window.ruvelHost.invoke(plan.command, plan.args);
    const outcome = await Promise.race([
      call.then(() => "answered", (error) => error),
      timer,
    ]);
    if (outcome === "timeout") problems.push(describe(plan) + ": no answer in 45 s");
    else if (outcome === "answered") {
      tally.answered += 1;
      if (plan.unknown) problems.push(describe(plan) + ": an unknown name was answered");
    } else {
      const text = outcome instanceof Error ? outcome.message : outcome;
      if (typeof text !== "string" || text.trim() === "") {
        problems.push(describe(plan) + ": refused without a text");
      } else {
        const kind = kindOf(plan, text);
        tally.refused[kind] = (tally.refused[kind] ?? 0) + 1;
      }
    }
  };
  // Eight at a time, as a busy page would.
  let next = 0;
  const worker = async () => {
    while (next < plans.length) await one(plans[next++]);
  };
  await Promise.all(Array.from({ length: 8 }, worker));
  done({ problems: problems.slice(0, 20), problemCount: problems.length, tally });
})().catch((error) => done({ problems: ["the fuzzer itself failed: " + error], problemCount: 1 }));
`;

describe("the command bridge under random calls from the page", () => {
  let app;
  let hostPid;
  before(async () => {
    // A GLib critical (an argument that got past its check) ends the host, so it counts as a crash.
    app = await startApp({ env: { G_DEBUG: "fatal-criticals", ...sanitizerEnv } });
    await app.driver.manage().setTimeouts({ script: 600000 });
    // Our driver's own child: other tests may run hosts on this machine at the same time.
    hostPid = processes().find(
      (entry) =>
        entry.ppid === app.driverPid &&
        entry.cmdline[0]?.endsWith("ruvel-pos-desktop") &&
        entry.cmdline.includes("--automation"),
    )?.pid;
    assert.ok(hostPid, "the host process was not found");
  });
  after(async () => {
    try {
      await app?.stop();
    } finally {
      if (sanitized && hostPid !== undefined) {
        await waitFor(
          () => !processes().some((entry) => entry.pid === hostPid),
          30000,
          "the host's end",
        );
        const reports = readdirSync(reportDir).map((name) =>
          readFileSync(join(reportDir, name), "utf8"),
        );
        rmSync(reportDir, { recursive: true, force: true });
        assert.equal(reports.length, 0, `sanitizer reports:\n${reports.join("\n")}`);
      }
    }
  });

  it(`survives ${calls} calls (seed ${seed}) and answers afterwards`, async () => {
    console.log(`bridge fuzz: seed ${seed}, ${calls} calls`);
    const started = Date.now();
    let answered = 0;
    const refused = {};
    const refusals = () => Object.values(refused).reduce((sum, n) => sum + n, 0);
    const elapsed = () => `${((Date.now() - started) / 1000).toFixed(0)} s`;
    for (let start = 0; start < calls; start += BATCH) {
      const count = Math.min(BATCH, calls - start);
      const result = await app.driver.executeAsyncScript(FUZZ_BATCH, seed, start, count);
      assert.deepEqual(result.problems, [], `calls ${start}–${start + count} of seed ${seed}`);
      answered += result.tally.answered;
      for (const [kind, n] of Object.entries(result.tally.refused)) {
        refused[kind] = (refused[kind] ?? 0) + n;
      }
      const done = start + count;
      if (done % PROGRESS_EVERY === 0 && done < calls) {
        console.log(
          `bridge fuzz: ${done} calls, ${answered} answered, ${refusals()} refused, ${elapsed()}`,
        );
      }
    }
    console.log(
      `bridge fuzz: ${calls} calls, ${answered} answered, ${refusals()} refused, ${elapsed()}`,
    );
    const kinds = Object.entries(refused).sort(([, a], [, b]) => b - a);
    console.log(`bridge fuzz: refusals ${kinds.map(([kind, n]) => `${kind} ${n}`).join(", ")}`);
    // Still the same host process, and the window still answers.
    const alive = processes().some((entry) => entry.pid === hostPid);
    assert.ok(alive, "the host process is gone");
    const version = await app.invoke("app:version", {});
    assert.equal(version.ok, true, JSON.stringify(version));
    const echo = await app.invoke("sql:select", { db: "sqlite:fuzz.db", query: "SELECT 7 AS n" });
    assert.deepEqual(echo, { ok: true, value: [{ n: 7 }] });
    const title = await app.driver.executeScript("return document.title");
    assert.equal(title, "Ruvel POS");
  });
});

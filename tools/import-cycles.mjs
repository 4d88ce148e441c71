#!/usr/bin/env node
// Lists import cycles between folders of the client (tests left out: a test may
// reach across folders without making the production code tangle).
// Usage: node tools/import-cycles.mjs [root ...]   (default: client)
// Exits 1 when a cycle is found, so it can guard the lint step.
import { readFileSync, readdirSync, statSync, existsSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";

const repo = resolve(dirname(new URL(import.meta.url).pathname), "..");
const roots = process.argv.slice(2);
const scanned = (roots.length ? roots : ["client"]).map((r) => resolve(repo, r));

const isSource = (f) => /\.(ts|tsx|mts|js|mjs)$/.test(f) && !/\.d\.ts$/.test(f);
const isTest = (f) => /\.test\.[^.]+$/.test(f) || f.split("/").includes("testing");

function walk(dir, out) {
  for (const name of readdirSync(dir)) {
    if (name === "node_modules" || name.startsWith(".")) continue;
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path, out);
    else if (isSource(path) && !isTest(path)) out.push(path);
  }
  return out;
}

// Static imports, re-exports and dynamic imports; comments are blanked first so a
// commented-out import does not count.
const importPattern =
  /(?:\bimport\s+(?:type\s+)?(?:[^'"`;]*?\s+from\s+)?|\bexport\s+(?:type\s+)?[^'"`;]*?\s+from\s+|\bimport\s*\(\s*)["']([^"']+)["']/g;

function specifiers(text) {
  const code = text.replace(/\/\*[\s\S]*?\*\//g, "").replace(/(^|[^:"'`])\/\/.*$/gm, "$1");
  return [...code.matchAll(importPattern)].map((m) => m[1]);
}

const extensions = ["", ".ts", ".tsx", ".mts", ".js", ".mjs", "/index.ts", "/index.tsx"];
function resolveImport(from, spec) {
  if (!spec.startsWith(".")) return null;
  const base = resolve(dirname(from), spec);
  for (const ext of extensions) {
    const candidate = base + ext;
    if (existsSync(candidate) && statSync(candidate).isFile()) return candidate;
  }
  return null;
}

// folder -> folder -> one example "file -> file" edge
const edges = new Map();
for (const root of scanned) {
  for (const file of walk(root, [])) {
    for (const spec of specifiers(readFileSync(file, "utf8"))) {
      const target = resolveImport(file, spec);
      if (!target) continue;
      const a = relative(repo, dirname(file));
      const b = relative(repo, dirname(target));
      if (a === b) continue;
      if (!edges.has(a)) edges.set(a, new Map());
      const to = edges.get(a);
      if (!to.has(b)) to.set(b, `${relative(repo, file)} -> ${relative(repo, target)}`);
    }
  }
}

// Tarjan's strongly connected components: every component of two or more folders
// holds at least one cycle.
function components(graph) {
  let index = 0;
  const stack = [];
  const state = new Map();
  const found = [];
  const visit = (v) => {
    state.set(v, { index, low: index, onStack: true });
    index++;
    stack.push(v);
    for (const w of graph.get(v)?.keys() ?? []) {
      if (!state.has(w)) {
        visit(w);
        state.get(v).low = Math.min(state.get(v).low, state.get(w).low);
      } else if (state.get(w).onStack) {
        state.get(v).low = Math.min(state.get(v).low, state.get(w).index);
      }
    }
    if (state.get(v).low === state.get(v).index) {
      const group = [];
      let w;
      do {
        w = stack.pop();
        state.get(w).onStack = false;
        group.push(w);
      } while (w !== v);
      if (group.length > 1) found.push(group.sort());
    }
  };
  for (const v of [...graph.keys()].sort()) if (!state.has(v)) visit(v);
  return found;
}

const groups = components(edges);
for (const group of groups) {
  console.log(`cycle among: ${group.join(", ")}`);
  const members = new Set(group);
  for (const a of group) {
    for (const [b, example] of edges.get(a) ?? []) {
      if (members.has(b)) console.log(`  ${a} -> ${b}   (${example})`);
    }
  }
}
if (groups.length === 0) console.log("no folder import cycles");
process.exit(groups.length === 0 ? 0 : 1);

import { defineConfig } from "vitest/config";
import type { Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { resolve } from "node:path";

// The packaged client is exactly: index.html, main.js, signed-in.js (the signed-in
// screen, imported once a session exists), styles.css, icon.svg (and barcode-decoder.js
// from vite.decoder.config.ts). Fixed names, no hashes: the host embeds them and serves
// them by path, so a script under any other name would be missing from the app.
const outDir = process.env.RUVEL_CLIENT_OUT ?? resolve(__dirname, "build/client-dist");
const signedInEntry = resolve(__dirname, "client/SignedInFrame.tsx");
const scripts = ["main.js", "signed-in.js"];

const onlyPackagedScripts: Plugin = {
  name: "only-packaged-scripts",
  generateBundle(_options, bundle) {
    const extra = Object.values(bundle)
      .filter((file) => file.type === "chunk" && !scripts.includes(file.fileName))
      .map((file) => file.fileName);
    if (extra.length > 0) {
      this.error(
        `scripts the host does not embed: ${extra.join(", ")} (expected ${scripts.join(", ")})`,
      );
    }
  },
};

export default defineConfig({
  root: resolve(__dirname, "assets"),
  publicDir: resolve(__dirname, "assets/public"),
  base: "/",
  plugins: [react(), onlyPackagedScripts],
  build: {
    outDir,
    emptyOutDir: true,
    modulePreload: false,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        entryFileNames: "main.js",
        chunkFileNames: (chunk) =>
          chunk.facadeModuleId === signedInEntry ? "signed-in.js" : "main-[name].js",
        assetFileNames: (info) =>
          (info.names?.[0] ?? "").endsWith(".css") ? "styles.css" : "[name][extname]",
      },
    },
  },
  test: {
    root: __dirname,
    include: ["client/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});

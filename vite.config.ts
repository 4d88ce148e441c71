import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { resolve } from "node:path";

// The packaged client is exactly: index.html, main.js, styles.css, icon.svg
// (and barcode-decoder.js from vite.decoder.config.ts). Fixed names, no hashes:
// the host embeds them and serves them by path.
const outDir = process.env.RUVEL_CLIENT_OUT ?? resolve(__dirname, "build/client-dist");

export default defineConfig({
  root: resolve(__dirname, "assets"),
  publicDir: resolve(__dirname, "assets/public"),
  base: "/",
  plugins: [react()],
  build: {
    outDir,
    emptyOutDir: true,
    modulePreload: false,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        entryFileNames: "main.js",
        chunkFileNames: "main-[name].js",
        assetFileNames: (info) =>
          (info.names?.[0] ?? "").endsWith(".css") ? "styles.css" : "[name][extname]",
        codeSplitting: false,
      },
    },
  },
  test: {
    root: __dirname,
    include: ["client/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});

import { defineConfig } from "vite";
import { resolve } from "node:path";

// The barcode decoder is its own script, loaded only when the camera opens.
const outDir = process.env.RUVEL_CLIENT_OUT ?? resolve(__dirname, "build/client-dist");

export default defineConfig({
  publicDir: false,
  build: {
    outDir,
    emptyOutDir: false,
    lib: {
      entry: resolve(__dirname, "client/sales/scanner/barcode-decoder.ts"),
      formats: ["es"],
      fileName: () => "barcode-decoder.js",
    },
  },
});

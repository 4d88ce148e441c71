// The client's own local store (client/core/store), run in the test process with its SQL
// calls going through the page's bridge to the app's SQL facility: the test reads and writes
// the database exactly as the client does, never with statements of its own.
import { createServer } from "vite";
import { repoRoot } from "./harness.mjs";

/** The store's operations, calling the app that `currentApp()` returns at each call. */
export async function clientStore(currentApp) {
  const server = await createServer({
    configFile: false,
    root: repoRoot,
    logLevel: "error",
    appType: "custom",
    server: { middlewareMode: true, hmr: false, ws: false },
    optimizeDeps: { noDiscovery: true },
  });
  try {
    globalThis.window ??= {};
    globalThis.window.ruvelHost = {
      async invoke(command, args) {
        const outcome = await currentApp().invoke(command, args);
        if (outcome.ok) return outcome.value;
        throw outcome.error;
      },
    };
    return await server.ssrLoadModule("/client/core/store/localStore.ts");
  } finally {
    await server.close();
  }
}

// Runs real operations against a running substitute backend when
// RUVEL_TEST_BACKEND_URL (for example https://127.0.0.1:8443) and
// RUVEL_TEST_BACKEND_PASSWORD are set; skipped otherwise. "api_request" is carried by Node's fetch here, so Node must trust
// the backend's certificate (NODE_EXTRA_CA_CERTS).
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { runBackendScenario } from "./backendScenario";
import { removeFakeHost } from "./fakeHost";
import { refusedUnlessTrue } from "./envelope";
import { clearRefreshSlot } from "./tokens";

const backendUrl = process.env.RUVEL_TEST_BACKEND_URL ?? "";
const username = process.env.RUVEL_TEST_BACKEND_USER ?? "kasir";
const password = process.env.RUVEL_TEST_BACKEND_PASSWORD ?? "";

interface Request {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | null;
}

async function apiRequest(request: Request) {
  if (!request.url.startsWith("https://")) throw "URL API harus menggunakan HTTPS.";
  const response = await fetch(request.url, {
    method: request.method,
    headers: Object.entries(request.headers),
    body: request.body ?? undefined,
  });
  return { status: response.status, body: await response.text() };
}

describe.skipIf(backendUrl === "" || password === "")("against the substitute backend", () => {
  beforeAll(() => {
    clearRefreshSlot();
    (globalThis as unknown as { window: unknown }).window = Object.assign(new EventTarget(), {
      ruvelHost: {
        invoke: (command: string, args: { request: Request }) => {
          if (command !== "api_request") return Promise.reject(`no ${command} here`);
          return apiRequest(args.request);
        },
      },
    });
  });
  afterAll(() => removeFakeHost());

  it("signs in, reads, corrects the cart and replays a keyed sale", async () => {
    const report = await runBackendScenario(backendUrl, username, password);
    expect(report.session.token).not.toBe("");
    expect(report.warehouseId).not.toBe("");
    expect(report.product).toHaveProperty("id");
    expect(report.correction.length).toBeGreaterThan(0);
    expect(refusedUnlessTrue(report.firstSale)).toBe(false);
    expect(report.saleId).toBeDefined();
    expect(report.replayedSaleId).toEqual(report.saleId);
  });
});

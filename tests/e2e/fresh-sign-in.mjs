// Signs in to this test's backend whatever the session store holds from an
// earlier test file: the stored session is dropped and the page starts again.
import assert from "node:assert/strict";
import { CashierScreen, SignInScreen, saveScreenshot } from "./frame-support.mjs";
import { reloadPage, startApp } from "./harness.mjs";
import { openRegister } from "./checkout-support.mjs";

const kasir = { username: "kasir", password: "kasir123" };

// No screen can be used while the cashier has no open register, so signing in
// opens one through the backend first; the register's own tests pass
// `register: false` to meet the open-register dialog.

export async function freshSignIn(app, backend, timeout = 60000, { register = true } = {}) {
  if (register) await openRegister(app, backend, kasir);
  const dropped = await app.invoke("secure_delete", { account: "session" });
  assert.equal(dropped.ok, true, dropped.error);
  await reloadPage(app.driver);
  const signIn = await new SignInScreen(app.driver).waitUntilShown();
  await signIn.signIn({
    host: backend.url,
    username: "kasir",
    password: "kasir123",
    remember: false,
  });
  return new CashierScreen(app.driver).waitUntilShown(timeout);
}

/**
 * A new app signed in to `backend`, once the shop's configuration has settled the
 * customer, so no search is re-run under the first scans. A screenshot named
 * `name` is kept when the cashier screen does not come.
 */
export async function startSignedIn(backend, name, { register = true } = {}) {
  const app = await startApp();
  if (register) await openRegister(app, backend, kasir);
  const signIn = await new SignInScreen(app.driver).waitUntilShown();
  await signIn.signIn({
    host: backend.url,
    username: "kasir",
    password: "kasir123",
    remember: false,
  });
  // The shared test machine can be slow to load the shop's configuration.
  await new CashierScreen(app.driver).waitUntilShown(60000).catch(async (error) => {
    await saveScreenshot(app.driver, name);
    throw error;
  });
  await app.driver.wait(
    () =>
      app.driver.executeScript(
        "return document.querySelector('input[name=\"customer-search\"]').value !== '';",
      ),
    20000,
  );
  return app;
}

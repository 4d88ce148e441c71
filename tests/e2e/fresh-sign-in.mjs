// Signs in to this test's backend whatever the session store holds from an
// earlier test file: the stored session is dropped and the page starts again.
import assert from "node:assert/strict";
import { CashierScreen, SignInScreen } from "./frame-support.mjs";

export async function freshSignIn(app, backend, timeout = 60000) {
  const dropped = await app.invoke("secure_delete", { account: "session" });
  assert.equal(dropped.ok, true, dropped.error);
  await app.driver.executeScript("window.__beforeReload = true; location.reload();");
  await app.driver.wait(
    async () =>
      (await app.driver.executeScript(
        "return !window.__beforeReload && document.readyState === 'complete'",
      )) === true,
    20000,
  );
  const signIn = await new SignInScreen(app.driver).waitUntilShown();
  await signIn.signIn({
    host: backend.url,
    username: "kasir",
    password: "kasir123",
    remember: false,
  });
  return new CashierScreen(app.driver).waitUntilShown(timeout);
}

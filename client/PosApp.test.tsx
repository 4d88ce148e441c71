// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { PosApp } from "./PosApp";
import { useSessionStore } from "./core/state/session";
import { installFakeDesktop, jsonReply, type FakeDesktop } from "./core/testing/fakeDesktop";
import { forgetRegister } from "./register/registerState";

let host: FakeDesktop;
beforeEach(() => {
  localStorage.clear();
  host = installFakeDesktop();
  host.handle("api_request", () => jsonReply({ success: true, data: {} }));
});
afterEach(() => {
  cleanup();
  host.remove();
  forgetRegister();
});

const signIn = () =>
  act(() =>
    useSessionStore.setState({
      phase: "signedIn",
      session: { host: "https://toko.id", token: "t" },
    }),
  );

it(
  "shows the cashier screen once its code has loaded, and at once after the next sign-in",
  {
    timeout: 30000,
  },
  async () => {
    render(<PosApp />);
    signIn();
    // The first import of the whole screen is slow under the test transform.
    const logout = await screen.findByRole("button", { name: "Logout" }, { timeout: 15000 });
    expect(logout).toBeTruthy();

    act(() => useSessionStore.setState({ phase: "signedOut", session: null }));
    expect(screen.queryByRole("button", { name: "Logout" })).toBeNull();
    signIn();
    expect(screen.getByRole("button", { name: "Logout" })).toBeTruthy();
  },
);

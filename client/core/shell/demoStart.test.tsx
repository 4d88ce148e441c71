// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeDesktop, type FakeDesktop } from "../testing/fakeDesktop";
import { SignInScreen } from "../ui/SignInScreen";
import { demoStart } from "./demoStart";

const demoShop = "https://127.0.0.1:8443";
const emulator = "ESC/POS Emulator (127.0.0.1:9100)";

let host: FakeDesktop;
beforeEach(() => {
  localStorage.clear();
  host = installFakeDesktop();
});
afterEach(() => {
  cleanup();
  host.remove();
  delete window.ruvelDemoStart;
});

describe("demo start values", () => {
  it.each([
    ["absent", undefined, { shop: "", printer: "" }],
    ["not an object", "https://127.0.0.1:8443", { shop: "", printer: "" }],
    [
      "both given",
      { shop: ` ${demoShop} `, printer: emulator },
      { shop: demoShop, printer: emulator },
    ],
    [
      "a printer that is no text",
      { shop: demoShop, printer: 9100 },
      { shop: demoShop, printer: "" },
    ],
  ])("%s", (_name, given, expected) => {
    window.ruvelDemoStart = given;
    expect(demoStart()).toEqual(expected);
  });
});

describe("sign-in form address", () => {
  it.each([
    ["a fresh profile of the demo run gets the demo shop", null, { shop: demoShop }, demoShop],
    [
      "a profile with its own address keeps it",
      "https://toko.example",
      { shop: demoShop },
      "https://toko.example",
    ],
    ["without demo values a fresh profile starts empty", null, undefined, ""],
  ])("%s", (_name, stored, given, expected) => {
    if (stored !== null) localStorage.setItem("ruvel-login-host", stored);
    window.ruvelDemoStart = given;
    const { container } = render(<SignInScreen />);
    expect(container.querySelector<HTMLInputElement>('input[name="host"]')?.value).toBe(expected);
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { forgetRegister } from "./register/registerState";
import { loadSignedInFrame, PosApp } from "./PosApp";
import { useConfigStore } from "./core/state/config";
import { useSessionStore } from "./core/state/session";
import { installFakeDesktop, jsonReply, type FakeDesktop } from "./core/testing/fakeDesktop";

// An access token valid for years, for the calls screens make once a session exists.
const FRESH_ACCESS_TOKEN = `e30.${btoa(JSON.stringify({ exp: 4102444800 })).replace(/=+$/, "")}.sig`;

let host: FakeDesktop;
// The signed-in screen is here before the first render, as it is a moment after sign-in.
beforeAll(async () => {
  await loadSignedInFrame();
});
beforeEach(() => {
  localStorage.clear();
  host = installFakeDesktop();
  host.handle("api_request", () => jsonReply({ success: true, data: { token: "long" } }));
  useSessionStore.setState({
    phase: "signedOut",
    session: null,
    expired: false,
    logoutConfirmOpen: false,
  });
});
afterEach(() => {
  cleanup();
  host.remove();
  // The register the screen checked belongs to this test only.
  forgetRegister();
});

const field = (name: string) => document.querySelector(`[name="${name}"]`) as HTMLInputElement;
const submit = () =>
  screen.getByRole("button", { name: /Masuk ke POS|Menghubungkan/ }) as HTMLButtonElement;

describe("sign-in screen", () => {
  it("enables the button only with host, user name and password", async () => {
    render(<PosApp />);
    expect(submit().disabled).toBe(true);
    fireEvent.change(field("host"), { target: { value: "  " } });
    fireEvent.change(field("username"), { target: { value: "kasir" } });
    fireEvent.change(field("password"), { target: { value: "pw" } });
    expect(submit().disabled).toBe(true);
    fireEvent.change(field("host"), { target: { value: "toko.id" } });
    expect(submit().disabled).toBe(false);
    expect(field("host").placeholder).toBe("https://toko-anda.contoh.id");
    expect(screen.getByText("Alamat toko, misalnya https://toko-anda.contoh.id")).toBeTruthy();
  });

  it("focuses the password when a user name is remembered, else the user name", () => {
    render(<PosApp />);
    expect(document.activeElement).toBe(field("username"));
    cleanup();
    localStorage.setItem("ruvel-login-username", "kasir");
    render(<PosApp />);
    expect(document.activeElement).toBe(field("password"));
    expect(field("username").value).toBe("kasir");
  });

  it("fills a remembered password and deletes it when unticked", async () => {
    host.secrets.set("password", "rahasia");
    render(<PosApp />);
    await waitFor(() => expect(field("password").value).toBe("rahasia"));
    expect(field("remember").checked).toBe(true);
    fireEvent.click(field("remember"));
    await waitFor(() => expect(host.secrets.has("password")).toBe(false));
  });

  it("signs in, remembers host, user name and (ticked) password", async () => {
    host.secrets.set("password", "lama");
    render(<PosApp />);
    await waitFor(() => expect(field("remember").checked).toBe(true));
    fireEvent.change(field("host"), { target: { value: " toko.id/ " } });
    fireEvent.change(field("username"), { target: { value: " kasir " } });
    fireEvent.change(field("password"), { target: { value: "baru" } });
    fireEvent.click(submit());
    await waitFor(() => expect(useSessionStore.getState().phase).toBe("signedIn"));
    expect(useSessionStore.getState().session).toEqual({ host: "https://toko.id", token: "long" });
    expect(localStorage.getItem("ruvel-login-host")).toBe("toko.id/");
    expect(localStorage.getItem("ruvel-login-username")).toBe("kasir");
    expect(host.secrets.get("password")).toBe("baru");
  });

  it("with remember unticked, a sign-in deletes the remembered password", async () => {
    render(<PosApp />);
    fireEvent.change(field("host"), { target: { value: "toko.id" } });
    fireEvent.change(field("username"), { target: { value: "kasir" } });
    fireEvent.change(field("password"), { target: { value: "pw" } });
    host.secrets.set("password", "lama");
    fireEvent.click(submit());
    await waitFor(() => expect(useSessionStore.getState().phase).toBe("signedIn"));
    expect(host.secrets.has("password")).toBe(false);
  });

  it.each([
    [
      "the backend's message",
      () => jsonReply({ success: false, message: "Password salah" }, 401),
      "Password salah",
    ],
    [
      "Login gagal. for a failed command",
      () => {
        throw "Koneksi API gagal: refused";
      },
      "Login gagal.",
    ],
    ["Login gagal. without a token", () => jsonReply({ success: true, data: {} }), "Login gagal."],
  ])("shows %s and stays", async (_, reply, expected) => {
    host.handle("api_request", reply);
    render(<PosApp />);
    fireEvent.change(field("host"), { target: { value: "toko.id" } });
    fireEvent.change(field("username"), { target: { value: "kasir" } });
    fireEvent.change(field("password"), { target: { value: "pw" } });
    fireEvent.click(submit());
    expect((await screen.findByRole("alert")).textContent).toBe(expected);
    expect(useSessionStore.getState().phase).toBe("signedOut");
    expect(submit().disabled).toBe(false);
  });
});

describe("a sign-in that fails after the session was stored", () => {
  it("removes the stored session, so the next start does not sign in silently", async () => {
    host.handle("secure_set", ({ account, value }) => {
      if (account === "password") throw "Penyimpanan kredensial terkunci";
      host.secrets.set(String(account), String(value));
      return null;
    });
    render(<PosApp />);
    fireEvent.change(field("host"), { target: { value: "toko.id" } });
    fireEvent.change(field("username"), { target: { value: "kasir" } });
    fireEvent.change(field("password"), { target: { value: "pw" } });
    fireEvent.click(field("remember"));
    fireEvent.click(submit());
    expect((await screen.findByRole("alert")).textContent).toBe("Login gagal.");
    expect(useSessionStore.getState().phase).toBe("signedOut");
    await waitFor(() => expect(host.secrets.has("session")).toBe(false));
  });
});

describe("re-authentication", () => {
  // The screen behind the dialog calls the backend too; its token refresh must succeed.
  beforeEach(() => {
    host.handle("api_request", ({ request }) =>
      jsonReply({
        success: true,
        data: String((request as { url: string }).url).endsWith("/go-api/auth/refresh")
          ? { access_token: FRESH_ACCESS_TOKEN }
          : { token: "long" },
      }),
    );
  });

  function expire() {
    act(() => {
      useSessionStore.setState({
        phase: "signedIn",
        session: { host: "https://toko.id", token: "old" },
      });
      useConfigStore.setState({ config: { user: { username: " kasir2 " } }, loading: false });
      useSessionStore.getState().sessionExpired();
    });
  }

  // Other screens may call the backend as soon as a session exists; only sign-ins count here.
  const loginRequests = () =>
    host
      .commands("api_request")
      .map((call) => call.request as { url: string; body: string })
      .filter((request) => request.url.endsWith("/go-api/auth/login"));

  it("falls back to the configuration's user name and keeps the screen", async () => {
    render(<PosApp />);
    expire();
    const dialog = await screen.findByTestId("reauth-dialog");
    expect(dialog.textContent).toContain("Sesi telah berakhir");
    expect(dialog.querySelector("button[title='Tutup']")).toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.change(field("reauth-password"), { target: { value: "pw" } });
    fireEvent.click(screen.getByRole("button", { name: "Masuk Kembali (Enter)" }));
    await waitFor(() => expect(screen.queryByTestId("reauth-dialog")).toBeNull());
    expect(String(loginRequests()[0]?.body)).toMatch(/^username=kasir2&/);
    expect(useSessionStore.getState().changeKind).toBe("reauth");
    expect(screen.getByTestId("toast").textContent).toContain(
      "Sesi berhasil dipulihkan. Cart tetap tersimpan.",
    );
  });

  it("keeps the typed password and error when the expiry is raised again", async () => {
    host.handle("api_request", () => jsonReply({ success: false, message: "Password salah" }, 401));
    render(<PosApp />);
    expire();
    fireEvent.change(field("reauth-password"), { target: { value: "salah" } });
    fireEvent.click(screen.getByRole("button", { name: "Masuk Kembali (Enter)" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Password salah");
    fireEvent.change(field("reauth-password"), { target: { value: "kasir1" } });
    // The health poll's next refusal, 30 s later.
    act(() => useSessionStore.getState().sessionExpired());
    expect(field("reauth-password").value).toBe("kasir1");
    expect(screen.getByRole("alert").textContent).toBe("Password salah");
  });

  it("asks to sign out again when no user name is known", async () => {
    render(<PosApp />);
    expire();
    act(() => useConfigStore.setState({ config: null }));
    fireEvent.change(field("reauth-password"), { target: { value: "pw" } });
    fireEvent.click(screen.getByRole("button", { name: "Masuk Kembali (Enter)" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "Username tidak ditemukan. Silakan keluar dan login kembali.",
    );
    expect(loginRequests()).toHaveLength(0);
  });

  it("a failed re-authentication shows its fallback text", async () => {
    host.handle("api_request", () => {
      throw "Koneksi API gagal";
    });
    render(<PosApp />);
    expire();
    fireEvent.change(field("reauth-password"), { target: { value: "pw" } });
    fireEvent.click(screen.getByRole("button", { name: "Masuk Kembali (Enter)" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "Password tidak benar atau login gagal.",
    );
  });
});

describe("sign-out", () => {
  it("leaves Enter on a focused Batal (Esc) to the button", () => {
    act(() =>
      useSessionStore.setState({
        phase: "signedIn",
        session: { host: "https://toko.id", token: "t" },
      }),
    );
    render(<PosApp />);
    fireEvent.click(screen.getByRole("button", { name: "Logout" }));
    const cancel = screen.getByRole("button", { name: "Batal (Esc)" });
    act(() => cancel.focus());
    const enter = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
    cancel.dispatchEvent(enter);
    expect(enter.defaultPrevented).toBe(false);
    expect(host.commands("secure_delete")).toHaveLength(0);
    expect(useSessionStore.getState().phase).toBe("signedIn");
  });

  it("keeps everything when the stored session cannot be removed", async () => {
    host.handle("secure_delete", () => {
      throw "locked";
    });
    act(() =>
      useSessionStore.setState({
        phase: "signedIn",
        session: { host: "https://toko.id", token: "t" },
      }),
    );
    render(<PosApp />);
    fireEvent.click(screen.getByRole("button", { name: "Logout" }));
    fireEvent.keyDown(window, { key: "Enter" });
    // The host's own reason follows the lead-in.
    await waitFor(() =>
      expect(screen.getByTestId("toast").textContent).toContain(
        "Gagal menghapus sesi aman: locked",
      ),
    );
    expect(useSessionStore.getState().phase).toBe("signedIn");
    expect(screen.getByTestId("logout-dialog")).toBeTruthy();
  });
});

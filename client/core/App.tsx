import { isDesktopHost } from "./bridge";

// Placeholder until the sign-in and cashier screens arrive.
export function App() {
  return (
    <main className="placeholder">
      <div>
        <img src="/icon.svg" alt="" />
        <h1>Ruvel POS</h1>
        <p>{isDesktopHost() ? "Aplikasi desktop siap." : "Mode peramban (pengembangan)."}</p>
      </div>
    </main>
  );
}

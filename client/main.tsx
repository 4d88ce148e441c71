import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./core/App";
import { startFrame } from "./core/frame/startFrame";

const root = document.getElementById("root");
if (root) {
  startFrame();
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

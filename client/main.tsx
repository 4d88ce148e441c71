import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { startFrame } from "./core/frame/startFrame";
import { PosApp } from "./PosApp";

const root = document.getElementById("root");
if (root) {
  startFrame();
  createRoot(root).render(
    <StrictMode>
      <PosApp />
    </StrictMode>,
  );
}

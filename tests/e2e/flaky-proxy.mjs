// A TCP proxy between the app and the demo backend that can misbehave on cue.
// TLS passes through untouched (the backend's certificate names 127.0.0.1), so
// in "pass" mode the app cannot tell it from the backend itself. Modes:
//   pass     bytes flow both ways;
//   down     the port refuses connections and open ones are dropped;
//   cut      a connection is destroyed once it has sent more than `after`
//            bytes upstream (an upload broken off half-way), or, with
//            `answer`, once the backend answers after that much was sent
//            (the request went through whole, its answer is lost);
//   bad-tls  the proxy answers TLS itself with a throwaway self-signed
//            certificate, which the app must refuse.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer, connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createServer as createTlsServer } from "node:tls";

/** A key and a self-signed certificate for 127.0.0.1 that no one trusts. */
function throwawayCertificate() {
  const dir = mkdtempSync(join(tmpdir(), "ruvel-bad-tls-"));
  try {
    execFileSync(
      "openssl",
      [
        "req",
        "-x509",
        "-newkey",
        "ec",
        "-pkeyopt",
        "ec_paramgen_curve:prime256v1",
        "-nodes",
        "-keyout",
        join(dir, "key.pem"),
        "-out",
        join(dir, "cert.pem"),
        "-days",
        "1",
        "-subj",
        "/CN=127.0.0.1",
        "-addext",
        "subjectAltName=IP:127.0.0.1",
      ],
      { stdio: "ignore" },
    );
    return {
      key: readFileSync(join(dir, "key.pem")),
      cert: readFileSync(join(dir, "cert.pem")),
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * Starts the proxy in front of `targetUrl` (https://127.0.0.1:PORT) on a free
 * loopback port. `counts` tells what happened: connections accepted, cut
 * uploads (with the bytes that got through), handshakes the app refused.
 */
export async function startFlakyProxy(targetUrl) {
  const target = new URL(targetUrl);
  const badTls = createTlsServer(throwawayCertificate(), (socket) => {
    // Reached only if the app accepted the certificate: answer nothing useful.
    counts.badTlsAccepted += 1;
    socket.destroy();
  });
  badTls.on("tlsClientError", (_error, socket) => {
    counts.badTlsRefused += 1;
    socket.destroy();
  });

  let mode = "pass";
  let cutAfter = Infinity;
  let cutAnswer = false;
  const counts = {
    connections: 0,
    cuts: [],
    lostAnswers: 0,
    badTlsRefused: 0,
    badTlsAccepted: 0,
  };
  const open = new Set();

  function passThrough(client) {
    const upstream = connect(Number(target.port), target.hostname);
    open.add(upstream);
    upstream.on("close", () => open.delete(upstream));
    let sent = 0;
    const cutting = mode === "cut";
    const limit = cutting && !cutAnswer ? cutAfter : Infinity;
    const answerAfter = cutting && cutAnswer ? cutAfter : Infinity;
    let cut = false;
    const drop = () => {
      client.destroy();
      // A cut request still ends cleanly upstream: the backend must read the
      // short body to its end rather than lose it to a reset.
      if (!cut) upstream.destroy();
    };
    client.on("data", (chunk) => {
      if (sent + chunk.length > limit) {
        // The part below the limit goes through and the request ends there.
        cut = true;
        counts.cuts.push(limit);
        upstream.end(chunk.subarray(0, limit - sent));
        upstream.setTimeout(30000, () => upstream.destroy());
        client.destroy();
        sent = limit + 1;
        return;
      }
      sent += chunk.length;
      if (!upstream.write(chunk)) client.pause();
    });
    upstream.on("drain", () => {
      if (sent <= limit) client.resume();
    });
    upstream.on("data", (chunk) => {
      if (cut) return;
      if (sent > answerAfter) {
        counts.lostAnswers += 1;
        drop();
        return;
      }
      if (!client.write(chunk)) upstream.pause();
    });
    client.on("drain", () => upstream.resume());
    client.on("end", () => upstream.end());
    upstream.on("end", () => client.end());
    client.on("error", drop);
    upstream.on("error", drop);
    client.on("close", drop);
    upstream.on("close", drop);
  }

  function accept(client) {
    counts.connections += 1;
    open.add(client);
    client.on("close", () => open.delete(client));
    client.on("error", () => client.destroy());
    if (mode === "bad-tls") badTls.emit("connection", client);
    else passThrough(client);
  }

  let server = null;
  let port = 0;
  async function listen() {
    server = createServer(accept);
    await new Promise((done, fail) => {
      server.once("error", fail);
      server.listen(port, "127.0.0.1", () => {
        server.off("error", fail);
        done();
      });
    });
    port = server.address().port;
  }
  async function close() {
    const closing = server;
    server = null;
    if (!closing) return;
    const closed = new Promise((done) => closing.close(done));
    for (const socket of open) socket.destroy();
    await closed;
  }
  await listen();

  return {
    url: `https://127.0.0.1:${port}`,
    counts,
    get mode() {
      return mode;
    },
    /** Switches the behaviour for new connections; `after` and `answer` shape a cut. */
    async setMode(next, { after = Infinity, answer = false } = {}) {
      if (next === "down") {
        mode = next;
        await close();
        return;
      }
      mode = next;
      cutAfter = after;
      cutAnswer = answer;
      if (!server) await listen();
    },
    async stop() {
      await close();
      badTls.close();
    },
  };
}

// ruvel-demo-backend: the substitute shop backend (HTTPS on 127.0.0.1).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <openssl/ssl.h>

#include "app.h"

namespace {

void usage(std::ostream& out) {
  out << "Usage: ruvel-demo-backend --port PORT --data DIR --cert FILE --key FILE\n"
         "                          [--app-key KEY] [--access-ttl SECONDS] [--test-controls]\n"
         "                          [--seed-products N]\n"
         "Serves the demo shop over HTTPS on 127.0.0.1 (--port 0 picks a free port) and prints\n"
         "its base URL as the first line when ready. The application key defaults to\n"
         "\"rvl-desk-01\" (or $RUVEL_APP_KEY).\n";
}

}  // namespace

int main(int argc, char** argv) {
  ruvel::Options opt;
  // Read before the arguments so that --app-key can override it. A variable that is set but empty
  // is ignored.
  if (const char* env = std::getenv("RUVEL_APP_KEY"); env && *env) opt.app_key = env;
  // Marks the port as not given, so that leaving out --port fails the range check after the loop.
  opt.port = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the value, so the loop does not read it as an option. It ends the process with
    // status 2 when the option is the last argument.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "ruvel-demo-backend: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--port") {
      opt.port = static_cast<int>(ruvel::to_i64(value(), -1));
    } else if (a == "--data") {
      opt.data_dir = value();
    } else if (a == "--cert") {
      opt.cert = value();
    } else if (a == "--key") {
      opt.key = value();
    } else if (a == "--app-key") {
      opt.app_key = value();
    } else if (a == "--access-ttl") {
      opt.access_ttl = static_cast<int>(ruvel::to_i64(value(), -1));
    } else if (a == "--test-controls") {
      opt.test_controls = true;
    } else if (a == "--seed-products") {
      opt.seed_products = static_cast<int>(ruvel::to_i64(value(), -1));
    } else if (a == "--help" || a == "-h") {
      usage(std::cout);
      return 0;
    } else {
      std::cerr << "ruvel-demo-backend: unknown option " << a << "\n";
      usage(std::cerr);
      return 2;
    }
  }
  // Bad numbers were given the fallback -1 and are caught here. Port 0 and zero seeded products
  // are valid, but a token lifetime of 0 is not.
  if (opt.port < 0 || opt.port > 65535 || opt.data_dir.empty() || opt.cert.empty() ||
      opt.key.empty() || opt.access_ttl <= 0 || opt.app_key.empty() || opt.seed_products < 0) {
    usage(std::cerr);
    return 2;
  }

  // Signals are taken by one thread so that the server stops cleanly.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Must come before any thread starts, because new threads inherit the signal mask. In a thread
  // that had the signals unblocked, SIGINT or SIGTERM would take its default action and kill the
  // process instead of waiting for sigwait.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the client has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  ruvel::App app(opt);
  try {
    // Data problems, like certificate and bind problems, end with status 1, while usage errors end
    // with 2.
    app.open();
  } catch (const std::exception& e) {
    std::cerr << "ruvel-demo-backend: cannot open the data in " << opt.data_dir << ": " << e.what()
              << "\n";
    return 1;
  }

  httplib::SSLServer server(opt.cert.c_str(), opt.key.c_str());
  if (!server.is_valid()) {
    std::cerr << "ruvel-demo-backend: cannot load the certificate " << opt.cert << " or key "
              << opt.key << "\n";
    return 1;
  }
  // No session tickets: the client opens a new connection per request and never
  // resumes, and a ticket written after the handshake reaches a byte-watching test
  // proxy mid-upload, where it looks like the answer.
  SSL_CTX_set_num_tickets(server.ssl_context(), 0);
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000);
  server.set_keep_alive_timeout(10);
  // 32 shifted left by 20 is 33,554,432 bytes, or 32 MiB per request body.
  server.set_payload_max_length(32u << 20);
  app.install_routes(server);

  int port = opt.port;
  // Binding is separate from listening so that the port picked by the system is known before the
  // URL is printed.
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
      std::cerr << "ruvel-demo-backend: cannot bind 127.0.0.1\n";
      return 1;
    }
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    std::cerr << "ruvel-demo-backend: cannot bind 127.0.0.1:" << port << "\n";
    return 1;
  }

  // Turns the signal into a normal stop() call on an ordinary thread, where no signal handler
  // limits apply.
  std::thread stopper([&server, signals]() {
    int sig = 0;
    sigwait(&signals, &sig);
    server.stop();
  });
  // If listening fails, this thread is still waiting when main returns, and destroying a joinable
  // std::thread would terminate the program.
  stopper.detach();

  std::printf("https://127.0.0.1:%d\n", port);
  // Output to a pipe is buffered, so without the flush a parent process waiting for the URL would
  // not see it. The readable notice goes to stderr to keep stdout to that one line.
  std::fflush(stdout);
  std::cerr << "ruvel-demo-backend: serving the demo shop at https://127.0.0.1:" << port
            << " (data in " << opt.data_dir << (opt.test_controls ? ", test controls on" : "")
            << ")\n";
  // Blocks until the stopper thread calls stop() or listening fails.
  bool ok = server.listen_after_bind();
  return ok ? 0 : 1;
}

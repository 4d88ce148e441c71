// A stand-in for the desktop portal's Settings interface on the session bus, for tests:
// owns org.freedesktop.portal.Desktop, answers Read/ReadOne for the appearance
// color-scheme, and on each stdin line "dark", "light" or "none" changes it and emits
// SettingChanged. Prints "ready" once the name is owned.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The contract GDBus enforces before on_call runs: calls whose arguments do not match these types
// are rejected. Any change here has to be matched in the handlers and the emitted signal.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// A single instance lives in main and reaches on_call and on_stdin through their data pointer.
// Both run from the same main loop, so scheme needs no lock.
struct Portal {
  GDBusConnection* connection = nullptr;
  guint32 scheme = 2;  // 1 dark, 2 light, 0 no preference
};

bool is_color_scheme(const gchar* group, const gchar* key) {
  return g_strcmp0(group, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0;
}

void on_call(GDBusConnection* /*connection*/, const gchar* /*sender*/, const gchar* /*path*/,
             const gchar* /*interface*/, const gchar* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer data) {
  const auto* portal = static_cast<Portal*>(data);
  const gchar* group = nullptr;
  const gchar* key = nullptr;
  // The & in the format borrows the strings from parameters, so they are not freed and must not be
  // kept beyond this call.
  g_variant_get(parameters, "(&s&s)", &group, &key);
  if (!is_color_scheme(group, key)) {
    // Each path has to answer the invocation once, as a caller left without a reply waits for its
    // timeout.
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "Requested setting not found");
    return;
  }
  // For dark, ReadOne answers (<uint32 1>) and Read answers (<<uint32 1>>). Each new variant is
  // floating and is taken over by the one around it, and the last by the reply, so nothing is
  // released here.
  GVariant* value = g_variant_new_uint32(portal->scheme);
  // Read wraps the value in one more variant than ReadOne.
  if (g_strcmp0(method, "Read") == 0) value = g_variant_new_variant(value);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

GVariant* on_get_property(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                          const gchar* /*path*/, const gchar* /*interface*/,
                          const gchar* /*property*/, GError** /*error*/, gpointer /*data*/) {
  // The interface declares one property, version, so the name needs no check.
  return g_variant_new_uint32(2);
}

gboolean on_stdin(GIOChannel* channel, GIOCondition /*condition*/, gpointer data) {
  auto* portal = static_cast<Portal*>(data);
  gchar* line = nullptr;
  // Any status but NORMAL, end of input included, ends the process with success, so it does not
  // outlive the test that drives it.
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    g_free(line);
    std::exit(0);  // the test closed its end
  }
  // g_strstrip edits the line in place and drops its newline. The text is copied into word, so
  // line can be freed next.
  const std::string word = g_strstrip(line);
  g_free(line);
  if (word == "dark") {
    portal->scheme = 1;
  } else if (word == "light") {
    portal->scheme = 2;
  } else if (word == "none") {
    portal->scheme = 0;
  } else {
    std::fprintf(stderr, "settings-portal: unknown word %s\n", word.c_str());
    // TRUE keeps the stdin watch alive; FALSE would remove it. An unknown word changes nothing,
    // sends no signal and prints no "changed" line.
    return TRUE;
  }
  // The null destination broadcasts to all subscribers. scheme is already updated, so a client
  // that reads on the signal gets the new value. Repeating the current word emits again.
  g_dbus_connection_emit_signal(portal->connection, nullptr, "/org/freedesktop/portal/desktop",
                                "org.freedesktop.portal.Settings", "SettingChanged",
                                g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                              g_variant_new_uint32(portal->scheme)),
                                nullptr);
  // Waits until the signal has been written to the bus, so "changed" is not printed while it still
  // sits in the queue.
  g_dbus_connection_flush_sync(portal->connection, nullptr, nullptr);
  std::printf("changed %s\n", word.c_str());
  std::fflush(stdout);
  return TRUE;
}

void on_name_acquired(GDBusConnection* /*connection*/, const gchar* /*name*/, gpointer /*data*/) {
  std::printf("ready\n");
  // stdout is fully buffered when piped, so without the flush a test waiting for "ready" would
  // hang.
  std::fflush(stdout);
}

// With DO_NOT_QUEUE this runs at once if another process holds the name, so a portal already on
// the bus ends the program instead of leaving it waiting.
void on_name_lost(GDBusConnection* /*connection*/, const gchar* name, gpointer /*data*/) {
  std::fprintf(stderr, "settings-portal: cannot own %s\n", name);
  std::exit(1);
}

}  // namespace

int main() {
  Portal portal;
  GError* error = nullptr;
  portal.connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (portal.connection == nullptr) {
    std::fprintf(stderr, "settings-portal: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  // The null entry is the property setter, not needed because the interface is read-only.
  const GDBusInterfaceVTable vtable{on_call, on_get_property, nullptr, {}};
  // The null test comes first, so node->interfaces is read only if the XML parsed. A registration
  // id of 0 means failure.
  if (node == nullptr || g_dbus_connection_register_object(
                             portal.connection, "/org/freedesktop/portal/desktop",
                             node->interfaces[0], &vtable, &portal, nullptr, &error) == 0) {
    std::fprintf(stderr, "settings-portal: %s\n", error != nullptr ? error->message : "no node");
    return 1;
  }
  // Owned only after the object is registered, so a client that sees the name can already call its
  // methods.
  g_bus_own_name_on_connection(portal.connection, "org.freedesktop.portal.Desktop",
                               G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_name_acquired, on_name_lost,
                               nullptr, nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  // G_IO_HUP wakes on_stdin when the other end closes without sending more, which leads to its
  // exit.
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_stdin, &portal);
  // Nothing here quits the loop; the process ends through std::exit in on_stdin or on_name_lost.
  // portal therefore stays valid for the callbacks that point to it.
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
  return 0;
}

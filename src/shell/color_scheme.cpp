/*
 * Asks the desktop's settings portal over the session bus for its colour scheme and turns the
 * answer into GTK's dark preference. The start is a chain of asynchronous steps:
 * follow_desktop_color_scheme requests a proxy, on_proxy sends a Read, on_read hands the reply to
 * apply. Later changes come in through on_setting_changed and end in apply too. A failed proxy or
 * Read ends its step without touching GTK's setting.
 */
#include "shell/color_scheme.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace ruvel::shell {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";

// 1 = prefer dark, 2 = prefer light, 0 = no preference.
void apply(GVariant* value) {
  // Takes a reference of its own so the loop can release one layer per turn; the caller still owns
  // the value it passed.
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);  // Read() wraps the value twice
    g_variant_unref(inner);
    inner = next;
  }
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    const bool dark = g_variant_get_uint32(inner) == 1;
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 dark ? TRUE : FALSE, nullptr);
  }
  g_variant_unref(inner);
}

void on_setting_changed(GDBusProxy* /*proxy*/, const gchar* /*sender*/, const gchar* signal,
                        GVariant* parameters, gpointer /*data*/) {
  if (g_strcmp0(signal, "SettingChanged") != 0) return;
  const gchar* group = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // "&s" lends strings that live inside parameters, so they are not freed; "v" hands over a new
  // reference, released below whether or not the setting matched.
  g_variant_get(parameters, "(&s&sv)", &group, &key, &value);
  if (g_strcmp0(group, kAppearance) == 0 && g_strcmp0(key, "color-scheme") == 0) apply(value);
  g_variant_unref(value);
}

void on_read(GObject* source, GAsyncResult* result, gpointer /*data*/) {
  GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, nullptr);
  if (reply == nullptr) return;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  apply(value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void on_proxy(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, nullptr);
  if (proxy == nullptr) return;
  // Connected before the Read is sent, so a change made while the reply is under way is still
  // heard.
  g_signal_connect(proxy, "g-signal", G_CALLBACK(on_setting_changed), nullptr);
  g_dbus_proxy_call(proxy, "Read", g_variant_new("(ss)", kAppearance, "color-scheme"),
                    G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, on_read, nullptr);
  // The proxy lives as long as the process, to keep receiving changes.
}

}  // namespace

void follow_desktop_color_scheme() {
  // The flag keeps the proxy's construction from launching the portal; the Read that follows may
  // still start it.
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START_AT_CONSTRUCTION,
                           nullptr, kPortalName, kPortalPath, kSettingsInterface, nullptr, on_proxy,
                           nullptr);
}

}  // namespace ruvel::shell

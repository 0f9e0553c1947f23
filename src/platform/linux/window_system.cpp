// The window system on Linux: GTK 3 windows holding WebKitGTK web views, and GTK's event loop.

#include "platform/window_system.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>

namespace kovalin::platform {

namespace {

class GtkWindowSystem;

// One window with its web view. Lives from creation until GTK destroys the window.
struct NativeWindow {
  GtkWindowSystem* system = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* web_view = nullptr;
  desktop::NavigationGuard navigation;
};

class GtkWindowSystem final : public WindowSystem {
 public:
  explicit GtkWindowSystem(WindowEvents& events) : events_(events) {}
  ~GtkWindowSystem() override;

  Result<void> create_window(const shell::WindowRequest& request, WebViewSpec web_view) override;
  void destroy_window(const std::string& label) override;
  int run(const std::function<void()>& on_ready) override;
  void exit(int code) override;

  WindowEvents& events() { return events_; }
  void forget(const std::string& label) { windows_.erase(label); }

 private:
  WebKitWebContext* context_for(const std::optional<std::filesystem::path>& data_folder);

  WindowEvents& events_;
  std::map<std::string, std::unique_ptr<NativeWindow>> windows_;
  std::map<std::string, WebKitWebContext*> contexts_;  // one per profile folder
  const std::function<void()>* on_ready_ = nullptr;
  int exit_code_ = 0;
};

GtkWindowSystem::~GtkWindowSystem() {
  for (auto& [folder, context] : contexts_) g_object_unref(context);
}

WebKitWebContext* GtkWindowSystem::context_for(
    const std::optional<std::filesystem::path>& data_folder) {
  const std::string key = data_folder ? data_folder->string() : std::string();
  if (auto it = contexts_.find(key); it != contexts_.end()) return it->second;

  WebKitWebContext* context = nullptr;
  if (data_folder) {
    // The whole profile (cookies, local storage, caches) lives in the profile folder.
    const std::string caches = (*data_folder / "caches").string();
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", key.c_str(), "base-cache-directory", caches.c_str(), nullptr);
    // Cookies are kept in memory only unless they are given a file of their own.
    const std::string cookies = (*data_folder / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                                 cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
  } else {
    context = webkit_web_context_new();
  }
  contexts_.emplace(key, context);
  return context;
}

std::string request_uri(WebKitURIRequest* request) {
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto& navigation = static_cast<NativeWindow*>(data)->navigation;
  desktop::NavigationVerdict verdict = desktop::NavigationVerdict::allow;
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      verdict = navigation.before_request(request_uri(webkit_navigation_action_get_request(action)));
      break;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // No new-window handler exists: nothing opens.
      verdict = desktop::NavigationVerdict::cancel;
      break;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
      const char* uri = response ? webkit_uri_response_get_uri(response) : nullptr;
      verdict = navigation.on_response(
          uri ? uri : request_uri(webkit_response_policy_decision_get_request(response_decision)),
          webkit_response_policy_decision_is_main_frame_main_resource(response_decision));
      break;
    }
    default:
      return FALSE;
  }
  if (verdict == desktop::NavigationVerdict::cancel) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;  // the engine's own handling: use, or download what it cannot show
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                        gpointer data) {
  const auto& navigation = static_cast<NativeWindow*>(data)->navigation;
  const bool interrupted = error->domain == WEBKIT_POLICY_ERROR ||
                           g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  const bool show_failure_page = navigation.on_top_level_failure(
      failing_uri ? failing_uri : "",
      interrupted ? desktop::LoadFailure::interrupted : desktop::LoadFailure::failed);
  return show_failure_page ? FALSE : TRUE;
}

// `window.open` and the like: no window is given, so nothing opens and the page gets null.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* native = static_cast<NativeWindow*>(data);
  if (native->system->events().close_requested(native->label)) {
    native->system->destroy_window(native->label);
  }
  return TRUE;  // the shell, not GTK, decides whether the window goes
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* native = static_cast<NativeWindow*>(data);
  GtkWindowSystem* system = native->system;
  const std::string label = native->label;
  // The web view goes with the window; it must not call into the state freed here.
  g_signal_handlers_disconnect_by_data(native->web_view, native);
  system->forget(label);  // frees `native`
  system->events().destroyed(label);
}

Result<void> GtkWindowSystem::create_window(const shell::WindowRequest& request,
                                            WebViewSpec web_view) {
  auto native = std::make_unique<NativeWindow>(NativeWindow{
      this, request.label, nullptr, nullptr, std::move(web_view.navigation)});

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(window);
  gtk_window_set_title(gtk_window, request.title.c_str());
  gtk_window_set_default_size(gtk_window, static_cast<gint>(request.inner_size.width),
                              static_cast<gint>(request.inner_size.height));
  GdkGeometry geometry{};
  int hints = 0;
  if (request.min_width || request.min_height) {
    geometry.min_width = static_cast<gint>(request.min_width.value_or(0));
    geometry.min_height = static_cast<gint>(request.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (request.max_width || request.max_height) {
    geometry.max_width = static_cast<gint>(request.max_width.value_or(G_MAXINT));
    geometry.max_height = static_cast<gint>(request.max_height.value_or(G_MAXINT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(gtk_window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
  if (request.position) {
    gtk_window_move(gtk_window, static_cast<gint>(request.position->x),
                    static_cast<gint>(request.position->y));
  }
  gtk_window_set_resizable(gtk_window, request.resizable);
  gtk_window_set_decorated(gtk_window, request.decorations);
  gtk_window_set_deletable(gtk_window, request.closable);
  gtk_window_set_keep_above(gtk_window, request.always_on_top);
  gtk_window_set_keep_below(gtk_window, request.always_on_bottom);
  gtk_window_set_focus_on_map(gtk_window, request.focused);
  if (request.maximized) gtk_window_maximize(gtk_window);
  if (request.fullscreen) gtk_window_fullscreen(gtk_window);

  WebKitWebContext* context = context_for(web_view.data_folder);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  native->window = window;
  native->web_view = view;
  NativeWindow* state = native.get();
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), state);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), state);
  g_signal_connect(view, "create", G_CALLBACK(on_create), state);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), state);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), state);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  windows_.emplace(request.label, std::move(native));
  webkit_web_view_load_uri(view, web_view.url.c_str());
  if (request.visible) {
    gtk_widget_show_all(window);
    if (request.focused) gtk_widget_grab_focus(GTK_WIDGET(view));
  }
  return {};
}

void GtkWindowSystem::destroy_window(const std::string& label) {
  if (auto it = windows_.find(label); it != windows_.end()) gtk_widget_destroy(it->second->window);
}

int GtkWindowSystem::run(const std::function<void()>& on_ready) {
  on_ready_ = &on_ready;
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<GtkWindowSystem*>(data);
        (*self->on_ready_)();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  gtk_main();
  return exit_code_;
}

void GtkWindowSystem::exit(int code) {
  exit_code_ = code;
  gtk_main_quit();
}

}  // namespace

Result<std::unique_ptr<WindowSystem>> create_window_system(const context::Icon& default_icon,
                                                           WindowEvents& events) {
  g_set_prgname("kovalin");
  if (!gtk_init_check(nullptr, nullptr)) {
    return Error{"cannot open the display (GTK could not be initialised)"};
  }
  // The icon's pixels are constant data of the program, used where they lie.
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(
      const_cast<guchar*>(default_icon.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(default_icon.width),
      static_cast<int>(default_icon.height), static_cast<int>(default_icon.width * 4), nullptr,
      nullptr);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
  return std::unique_ptr<WindowSystem>(std::make_unique<GtkWindowSystem>(events));
}

std::optional<std::filesystem::path> local_data_folder() {
  const char* folder = g_get_user_data_dir();
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return std::filesystem::path(folder);
}

Result<void> open_uri(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    Error failure{error ? error->message : "the desktop could not open the address"};
    g_clear_error(&error);
    return failure;
  }
  return {};
}

}  // namespace kovalin::platform

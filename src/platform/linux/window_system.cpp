// The window system on Linux: GTK 3 windows holding WebKitGTK web views, and GTK's event loop.

#include "platform/window_system.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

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
  // Bridge requests that will never be answered (a wrong invoke key): they stay open, unanswered,
  // as long as the web view lives.
  std::vector<WebKitURISchemeRequest*> unanswered;

  ~NativeWindow() {
    for (WebKitURISchemeRequest* request : unanswered)
      g_object_unref(request);
  }
};

// Runs `task` on the thread of the event loop: at once when called there, else soon.
void run_on_event_loop(std::function<void()> task) {
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The message channel. WebKit's script message handlers say nothing of the frame that posted,
// so the handler lives in a script world of its own, where page scripts cannot reach it. In the
// page's world, `window.chrome.webview.postMessage` hands the text to a DOM event on the
// document's window; in every frame the private world's script passes it on together with that
// frame's own address, which the page cannot forge.
constexpr const char* kChannelWorld = "kovalin-channel";
constexpr const char* kChannelHandler = "kovalin";
constexpr const char* kChannelPageScript = R"js((function () {
  var dispatch = EventTarget.prototype.dispatchEvent;
  var MessageEvent = CustomEvent;
  var webview = Object.freeze({
    postMessage: function (message) {
      dispatch.call(window, new MessageEvent('kovalin-channel-message', { detail: String(message) }));
    }
  });
  Object.defineProperty(window, 'chrome', { value: Object.freeze({ webview: webview }) });
})();)js";
constexpr const char* kChannelWorldScript = R"js((function () {
  var handler = window.webkit.messageHandlers.kovalin;
  window.addEventListener('kovalin-channel-message', function (event) {
    if (typeof event.detail === 'string') handler.postMessage([location.href, event.detail]);
  }, true);
})();)js";

class GtkWindowSystem final : public WindowSystem {
 public:
  explicit GtkWindowSystem(WindowEvents& events) : events_(events) {}
  ~GtkWindowSystem() override;

  Result<void> create_window(const shell::WindowRequest& request, WebViewSpec web_view) override;
  void destroy_window(const std::string& label) override;
  void evaluate_script(const std::string& label, const std::string& script) override {
    evaluate(label, script);
  }
  int run(const std::function<void()>& on_ready) override;
  void exit(int code) override;

  WindowEvents& events() { return events_; }
  void forget(const std::string& label) { windows_.erase(label); }
  NativeWindow* find(const std::string& label);
  NativeWindow* find(WebKitWebView* web_view);

  void ipc_request(WebKitURISchemeRequest* request);
  void evaluate(const std::string& label, const std::string& script);

 private:
  WebKitWebContext* context_for(const std::optional<std::filesystem::path>& data_folder,
                                const std::vector<std::string>& custom_protocols);

  WindowEvents& events_;
  std::map<std::string, std::unique_ptr<NativeWindow>> windows_;
  std::map<std::string, WebKitWebContext*> contexts_;  // one per profile folder
  const std::function<void()>* on_ready_ = nullptr;
  int exit_code_ = 0;
};

GtkWindowSystem::~GtkWindowSystem() {
  for (auto& [folder, context] : contexts_)
    g_object_unref(context);
}

NativeWindow* GtkWindowSystem::find(const std::string& label) {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

NativeWindow* GtkWindowSystem::find(WebKitWebView* web_view) {
  for (auto& [label, native] : windows_) {
    if (native->web_view == web_view)
      return native.get();
  }
  return nullptr;
}

void on_ipc_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  static_cast<GtkWindowSystem*>(data)->ipc_request(request);
}

WebKitWebContext* GtkWindowSystem::context_for(
    const std::optional<std::filesystem::path>& data_folder,
    const std::vector<std::string>& custom_protocols) {
  const std::string key = data_folder ? data_folder->string() : std::string();
  if (auto it = contexts_.find(key); it != contexts_.end())
    return it->second;

  WebKitWebContext* context = nullptr;
  if (data_folder) {
    // The whole profile (cookies, local storage, caches) lives in the profile folder.
    const std::string caches = (*data_folder / "caches").string();
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", key.c_str(), "base-cache-directory", caches.c_str(), nullptr);
    // Cookies are kept in memory only unless they are given a file of their own.
    const std::string cookies = (*data_folder / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
  } else {
    context = webkit_web_context_new();
  }
  // Custom protocols are served as schemes of their own ("ipc://localhost/..."); they count as
  // secure so that pages served over https may reach them.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const std::string& protocol : custom_protocols) {
    webkit_web_context_register_uri_scheme(context, protocol.c_str(), on_ipc_scheme_request, this,
                                           nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, protocol.c_str());
  }
  contexts_.emplace(key, context);
  return context;
}

std::vector<std::uint8_t> read_body(WebKitURISchemeRequest* request) {
  std::vector<std::uint8_t> body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr)
    return body;
  std::uint8_t buffer[16384];
  while (true) {
    const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0)
      break;
    body.insert(body.end(), buffer, buffer + n);
  }
  g_object_unref(stream);
  return body;
}

void finish(WebKitURISchemeRequest* request, const bridge::HttpResponse& answer) {
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers.entries()) {
    if (bridge::Headers::same_name(name, "Content-Type")) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// One request to a custom protocol while it waits for its answer. Answered at most once, on the
// event loop's thread; a request whose answer is dropped unanswered is kept open with its web
// view.
class PendingRequest {
 public:
  PendingRequest(GtkWindowSystem* system, WebKitURISchemeRequest* request,
                 std::optional<std::string> label)
      : system_(system),
        request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
        label_(std::move(label)) {}
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  ~PendingRequest() {
    if (request_ == nullptr)
      return;
    run_on_event_loop([system = system_, request = request_, label = label_] {
      NativeWindow* native = label ? system->find(*label) : nullptr;
      if (native != nullptr) {
        native->unanswered.push_back(request);
      } else {
        g_object_unref(request);
      }
    });
  }

  void answer(bridge::HttpResponse response) {
    WebKitURISchemeRequest* request = std::exchange(request_, nullptr);
    if (request == nullptr)
      return;
    run_on_event_loop([request, response = std::move(response)] {
      finish(request, response);
      g_object_unref(request);
    });
  }

 private:
  GtkWindowSystem* system_;
  WebKitURISchemeRequest* request_;
  std::optional<std::string> label_;
};

void GtkWindowSystem::ipc_request(WebKitURISchemeRequest* request) {
  bridge::HttpRequest http;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  http.method = method ? method : "GET";
  const char* path = webkit_uri_scheme_request_get_path(request);
  http.path = path ? path : "/";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<bridge::Headers*>(data)->add(name, value);
        },
        &http.headers);
  }
  http.body = read_body(request);

  std::optional<std::string> label;
  if (NativeWindow* native = find(webkit_uri_scheme_request_get_web_view(request))) {
    label = native->label;
  }
  auto pending = std::make_shared<PendingRequest>(this, request, label);
  events_.ipc_request(label, http, [pending](bridge::HttpResponse response) {
    pending->answer(std::move(response));
  });
}

void GtkWindowSystem::evaluate(const std::string& label, const std::string& script) {
  if (NativeWindow* native = find(label)) {
    webkit_web_view_evaluate_javascript(native->web_view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

void on_channel_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* native = static_cast<NativeWindow*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_array(value))
    return;
  JSCValue* address = jsc_value_object_get_property_at_index(value, 0);
  JSCValue* message = jsc_value_object_get_property_at_index(value, 1);
  if (jsc_value_is_string(address) && jsc_value_is_string(message)) {
    gchar* address_text = jsc_value_to_string(address);
    gchar* message_text = jsc_value_to_string(message);
    GtkWindowSystem* system = native->system;
    native->system->events().channel_message(
        native->label, message_text, address_text,
        [system, label = native->label](std::string script) {
          run_on_event_loop(
              [system, label, script = std::move(script)] { system->evaluate(label, script); });
        });
    g_free(address_text);
    g_free(message_text);
  }
  g_object_unref(address);
  g_object_unref(message);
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
      // WebKit turns a middle click on a link into an ordinary navigation of the frame; it is a
      // request for a new window, and like every new-window request it opens nothing.
      if (webkit_navigation_action_get_navigation_type(action) ==
              WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
          webkit_navigation_action_get_mouse_button(action) == 2) {
        verdict = desktop::NavigationVerdict::cancel;
        break;
      }
      verdict =
          navigation.before_request(request_uri(webkit_navigation_action_get_request(action)));
      break;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // No new-window handler exists: nothing opens.
      verdict = desktop::NavigationVerdict::cancel;
      break;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // The request's address, as the navigation (or its last redirect) asked for it: the
      // response's copy has been through the network layer, which decodes some escapes.
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      verdict = navigation.on_response(
          request_uri(webkit_response_policy_decision_get_request(response_decision)),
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
  // Stopped by a policy decision (the navigation guard's own, among others) or replaced by the
  // next navigation; every other failure, a refused port included, is the request's own.
  const bool interrupted =
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  const bool show_failure_page = navigation.on_top_level_failure(
      failing_uri ? failing_uri : "",
      interrupted ? desktop::LoadFailure::interrupted : desktop::LoadFailure::failed);
  return show_failure_page ? FALSE : TRUE;
}

// `window.open` and the like: no window is given, so nothing opens and the page gets null.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

// The window's size and position as the window system last reported them, to tell a resize
// from a move.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

gboolean on_configure_event(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
  auto* native = static_cast<NativeWindow*>(data);
  auto* last = static_cast<Geometry*>(g_object_get_data(G_OBJECT(widget), "kovalin-geometry"));
  if (last == nullptr) {
    last = new Geometry{};
    g_object_set_data_full(G_OBJECT(widget), "kovalin-geometry", last,
                           [](gpointer p) { delete static_cast<Geometry*>(p); });
  }
  const int scale = gtk_widget_get_scale_factor(widget);
  if (event->width != last->width || event->height != last->height) {
    native->system->events().window_event(
        native->label, events::names::kResized,
        {{"width", event->width * scale}, {"height", event->height * scale}});
  }
  if (event->x != last->x || event->y != last->y) {
    native->system->events().window_event(native->label, events::names::kMoved,
                                          {{"x", event->x * scale}, {"y", event->y * scale}});
  }
  *last = Geometry{event->x, event->y, event->width, event->height};
  return FALSE;
}

gboolean on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer data) {
  auto* native = static_cast<NativeWindow*>(data);
  native->system->events().window_event(
      native->label, event->in ? events::names::kFocused : events::names::kBlurred, nullptr);
  return FALSE;
}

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
  // The window and its web view go on emitting while they are taken down; none of them may call
  // into the state freed here.
  g_signal_handlers_disconnect_by_data(native->window, native);
  g_signal_handlers_disconnect_by_data(native->web_view, native);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(native->web_view),
                                       native);
  system->forget(label);  // frees `native`
  system->events().destroyed(label);
}

Result<void> GtkWindowSystem::create_window(const shell::WindowRequest& request,
                                            WebViewSpec web_view) {
  auto native = std::make_unique<NativeWindow>(
      NativeWindow{this, request.label, nullptr, nullptr, std::move(web_view.navigation), {}});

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
    gtk_window_set_geometry_hints(gtk_window, nullptr, &geometry,
                                  static_cast<GdkWindowHints>(hints));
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
  if (request.maximized)
    gtk_window_maximize(gtk_window);
  if (request.fullscreen)
    gtk_window_fullscreen(gtk_window);

  WebKitWebContext* context = context_for(web_view.data_folder, web_view.custom_protocols);

  // Every document, in every frame, runs these before its own scripts.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const auto add_script = [content](const char* source, const char* world) {
    WebKitUserScript* script =
        world == nullptr
            ? webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
            : webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  add_script(kChannelWorldScript, kChannelWorld);
  add_script(kChannelPageScript, nullptr);
  for (const std::string& script : web_view.document_scripts)
    add_script(script.c_str(), nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  native->window = window;
  native->web_view = view;
  NativeWindow* state = native.get();
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), state);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), state);
  g_signal_connect(view, "create", G_CALLBACK(on_create), state);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), state);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), state);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure_event), state);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_change), state);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_change), state);
  g_signal_connect(content, "script-message-received::kovalin", G_CALLBACK(on_channel_message),
                   state);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kChannelHandler,
                                                                       kChannelWorld);
  g_object_unref(content);  // the web view keeps it
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  windows_.emplace(request.label, std::move(native));
  webkit_web_view_load_uri(view, web_view.url.c_str());
  if (request.visible) {
    gtk_widget_show_all(window);
    if (request.focused)
      gtk_widget_grab_focus(GTK_WIDGET(view));
  }
  return {};
}

void GtkWindowSystem::destroy_window(const std::string& label) {
  if (auto it = windows_.find(label); it != windows_.end())
    gtk_widget_destroy(it->second->window);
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
      const_cast<guchar*>(default_icon.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8,
      static_cast<int>(default_icon.width), static_cast<int>(default_icon.height),
      static_cast<int>(default_icon.width * 4), nullptr, nullptr);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
  return std::unique_ptr<WindowSystem>(std::make_unique<GtkWindowSystem>(events));
}

bridge::PlatformValues page_script_values() {
  return {"linux", "/", ":"};
}

bridge::ProtocolAddressForm protocol_address_form() {
  return bridge::ProtocolAddressForm::scheme_host;
}

std::optional<std::filesystem::path> local_data_folder() {
  const char* folder = g_get_user_data_dir();
  if (folder == nullptr || *folder == '\0')
    return std::nullopt;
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

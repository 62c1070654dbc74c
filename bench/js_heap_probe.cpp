// Benchmarks only, never shipped: a web-process extension that offers the page
// `window.__tafuJsHeap()` and `window.__tafuJsHeapCapacity()`, the JavaScript heap's live size and the
// memory it holds, in bytes as JavaScriptCore counts them, so that the memory soak can print them
// beside the process's memory. WebKitGTK has no public way to it;
// JSGetMemoryUsageStatistics is exported but declared only in a private header.
#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

extern "C" JSObjectRef JSGetMemoryUsageStatistics(JSContextRef ctx);

namespace {

double heap_figure(WebKitFrame* frame, const char* figure) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef ctx = webkit_frame_get_javascript_global_context(frame);
  G_GNUC_END_IGNORE_DEPRECATIONS
  JSObjectRef stats = JSGetMemoryUsageStatistics(ctx);
  JSStringRef name = JSStringCreateWithUTF8CString(figure);
  JSValueRef value = JSObjectGetProperty(ctx, stats, name, nullptr);
  JSStringRelease(name);
  return JSValueToNumber(ctx, value, nullptr);
}

void window_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto offer = [&](const char* name, GCallback figure) {
    JSCValue* probe = jsc_value_new_function(context, name, figure, g_object_ref(frame), g_object_unref, G_TYPE_DOUBLE,
                                             0, G_TYPE_NONE);
    jsc_context_set_value(context, name, probe);
    g_object_unref(probe);
  };
  offer("__tafuJsHeap", G_CALLBACK(+[](WebKitFrame* f) { return heap_figure(f, "heapSize"); }));
  offer("__tafuJsHeapCapacity", G_CALLBACK(+[](WebKitFrame* f) { return heap_figure(f, "heapCapacity"); }));
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(window_cleared), nullptr);
}

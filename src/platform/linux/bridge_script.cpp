#include "platform/linux/bridge_script.h"

namespace tafu {

// invoke(command, args) -> Promise: the host answers {"ok":true,"value":...} or {"ok":false,"error":"..."}
// and a failure rejects with the text itself. listen(event, handler) calls handler({event, payload}) for
// every emission and returns a function that unsubscribes. deliver() is how the host emits.
const char* const kBridgeScript = R"JS((() => {
  if (window.__TAFU_BRIDGE__ || !window.webkit || !window.webkit.messageHandlers) return;
  const channel = window.webkit.messageHandlers.tafuBridge;
  if (!channel) return;
  const listeners = new Map();
  const bridge = {
    platform: 'linux',
    invoke(command, args) {
      let message;
      try {
        message = JSON.stringify({ command: String(command), args: args === undefined ? {} : args });
      } catch (e) {
        return Promise.reject('arguments of ' + String(command) + ' cannot be sent: ' + String(e && e.message || e));
      }
      return channel.postMessage(message).then(
        (answer) => {
          const reply = JSON.parse(answer);
          if (reply.ok) return reply.value;
          throw reply.error;
        },
        (e) => { throw String(e && e.message || e); });
    },
    listen(event, handler) {
      const name = String(event);
      if (typeof handler !== 'function') throw new TypeError('listen needs a handler function');
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (e) => handler(e);
      listeners.get(name).add(entry);
      return () => { const set = listeners.get(name); if (set) set.delete(entry); };
    },
    deliver(event, payload) {
      const set = listeners.get(event);
      if (!set) return;
      for (const handler of [...set]) {
        try { handler({ event, payload }); } catch (e) { setTimeout(() => { throw e; }); }
      }
    },
  };
  Object.defineProperty(window, '__TAFU_BRIDGE__', { value: Object.freeze(bridge) });
})();)JS";

}  // namespace tafu

#include "host/gtk/bridge_script.h"

#include "core/json_string.h"
#include "host/bridge_protocol.h"

namespace qc {
namespace {

constexpr std::string_view kBody = R"js(
  if (window.__QUORVEL__) return;
  var callbacks = new Map();
  function transformCallback(callback, once) {
    var id;
    do { id = window.crypto.getRandomValues(new Uint32Array(1))[0]; } while (id === 0 || callbacks.has(id));
    callbacks.set(id, { fn: callback, once: once === true });
    return id;
  }
  function unregisterCallback(id) { callbacks.delete(id); }
  function invoke(cmd, args, options) {
    if (args === undefined) args = {};
    var headers = {};
    var given = (options && options.headers) || {};
    if (typeof Headers !== 'undefined' && given instanceof Headers) {
      given.forEach(function (value, key) { headers[key] = value; });
    } else {
      Object.keys(given).forEach(function (key) { headers[key] = String(given[key]); });
    }
    var body;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      body = args;
      headers['Content-Type'] = 'application/octet-stream';
    } else {
      body = JSON.stringify(args);
      headers['Content-Type'] = 'application/json';
    }
    return fetch(ORIGIN + '/' + encodeURIComponent(String(cmd)), { method: 'POST', body: body, headers: headers })
      .then(function (response) {
        return response.text().then(function (text) {
          var value = text === '' ? null : JSON.parse(text);
          if (response.ok) return value;
          throw value;
        });
      });
  }
  Object.defineProperty(window, '__QUORVEL__', {
    value: Object.freeze({ invoke: invoke, transformCallback: transformCallback, unregisterCallback: unregisterCallback })
  });
  Object.defineProperty(window, DELIVER, {
    value: function (message) {
      var entry = callbacks.get(message.handler);
      if (!entry) return;
      if (entry.once) callbacks.delete(message.handler);
      entry.fn(message.event);
    }
  });
})();
)js";

}  // namespace

std::string bridge_script(std::string_view origin) {
  std::string script = "(function () {\n  var ORIGIN = ";
  append_json_string(script, origin);
  script += ";\n  var DELIVER = ";
  append_json_string(script, kEventDeliveryFunction);
  script += ";";
  script += kBody;
  return script;
}

}  // namespace qc

#include "host/gtk/bridge_script.h"

#include "core/json_string.h"
#include "host/bridge_protocol.h"

namespace qc {
namespace {

constexpr std::string_view kBody = R"js(
  if (window.__QUORVEL__) return;
  // Taken before any script of the page runs: a fetch the page puts in later never sees the key.
  var send = window.fetch.bind(window);
  var newRecord = Object.create.bind(Object, null);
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
    // No prototype: a setter the page puts on Object.prototype never sees a header.
    var headers = newRecord();
    var typeGiven = false;
    function take(key, value) {
      var name = String(key).toLowerCase();
      if (name === KEY_HEADER) return;
      if (name === 'content-type') typeGiven = true;
      headers[key] = String(value);
    }
    var given = (options && options.headers) || {};
    if (typeof Headers !== 'undefined' && given instanceof Headers) {
      given.forEach(function (value, key) { take(key, value); });
    } else {
      Object.keys(given).forEach(function (key) { take(key, given[key]); });
    }
    var body;
    var type;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      body = args;
      type = 'application/octet-stream';
    } else {
      body = JSON.stringify(args);
      type = 'application/json';
    }
    // A type the caller gives wins, so a JSON text can travel as bytes.
    if (!typeGiven) headers['Content-Type'] = type;
    headers[KEY_HEADER] = KEY;
    return send(ORIGIN + '/' + encodeURIComponent(String(cmd)), { method: 'POST', body: body, headers: headers })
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

std::string bridge_script(std::string_view origin, std::string_view call_key) {
  std::string script = "(function () {\n  var ORIGIN = ";
  append_json_string(script, origin);
  script += ";\n  var DELIVER = ";
  append_json_string(script, kEventDeliveryFunction);
  script += ";\n  var KEY_HEADER = ";
  append_json_string(script, kCallKeyHeader);
  // A local of this closure, not a property of the window: page scripts cannot reach it.
  script += ";\n  var KEY = ";
  append_json_string(script, call_key);
  script += ";";
  script += kBody;
  return script;
}

}  // namespace qc

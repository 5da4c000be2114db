/*
 * Builds the bridge script as a self-invoking function. Its first lines bind the origin, the
 * delivery function's name, the key header's name and the key, each as a JSON-quoted string. The
 * fixed body follows. The body defines window.__QUORVEL__ with invoke and callback registration,
 * plus a delivery function that the host calls with {handler, event} messages.
 */
#include "host/gtk/bridge_script.h"

#include "core/json_string.h"
#include "host/bridge_protocol.h"

namespace qc {
namespace {

// The tail of the function that bridge_script opens, ending with its "})();". A second injection
// into the same window returns at once. Callback ids are random nonzero 32-bit values, drawn again
// until unused, and a once entry is removed before it runs. invoke drops any caller header whose
// lowercased name equals KEY_HEADER, then adds the real key. ArrayBuffers and typed views go as
// octet-stream; anything else goes as JSON. An empty reply becomes null, and a non-ok status
// rejects with the parsed value. defineProperty without flags leaves both window properties
// non-writable and non-configurable.
constexpr std::string_view kBody = R"js(
  if (window.__QUORVEL__) return;
  // Everything a call uses is taken here, before any script of the page runs, and the request is
  // built from objects without a prototype: nothing the page defines later (its own fetch or
  // Headers, getters on Object.prototype for the members that fetch reads, another JSON) is
  // consulted while the key is in hand.
  var uncurry = Function.prototype.bind.bind(Function.prototype.call);
  var send = window.fetch.bind(window);
  var then = uncurry(Promise.prototype.then);
  var responseText = uncurry(Response.prototype.text);
  var responseOk = uncurry(Object.getOwnPropertyDescriptor(Response.prototype, 'ok').get);
  var HeadersType = Headers;
  var forEachHeader = uncurry(Headers.prototype.forEach);
  var ArrayBufferType = ArrayBuffer;
  var isView = ArrayBuffer.isView;
  var toText = String;
  var toLowerCase = uncurry(String.prototype.toLowerCase);
  var encode = encodeURIComponent;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var keysOf = Object.keys;
  var newRecord = Object.create.bind(Object, null);
  var randomValues = window.crypto.getRandomValues.bind(window.crypto);
  var Uint32ArrayType = Uint32Array;
  var mapGet = uncurry(Map.prototype.get);
  var mapSet = uncurry(Map.prototype.set);
  var mapHas = uncurry(Map.prototype.has);
  var mapDelete = uncurry(Map.prototype.delete);
  var callbacks = new Map();
  function transformCallback(callback, once) {
    var id;
    do { id = randomValues(new Uint32ArrayType(1))[0]; } while (id === 0 || mapHas(callbacks, id));
    var entry = newRecord();
    entry.fn = callback;
    entry.once = once === true;
    mapSet(callbacks, id, entry);
    return id;
  }
  function unregisterCallback(id) { mapDelete(callbacks, id); }
  function invoke(cmd, args, options) {
    if (args === undefined) args = {};
    var url = ORIGIN + '/' + encode(toText(cmd));
    var headers = newRecord();
    var typeGiven = false;
    function take(key, value) {
      var name = toLowerCase(toText(key));
      if (name === KEY_HEADER) return;
      if (name === 'content-type') typeGiven = true;
      headers[key] = toText(value);
    }
    var given = (options && options.headers) || newRecord();
    if (given instanceof HeadersType) {
      forEachHeader(given, function (value, key) { take(key, value); });
    } else {
      var names = keysOf(given);
      for (var i = 0; i < names.length; i++) take(names[i], given[names[i]]);
    }
    var body;
    var type;
    if (args instanceof ArrayBufferType || isView(args)) {
      body = args;
      type = 'application/octet-stream';
    } else {
      body = stringify(args);
      type = 'application/json';
    }
    // A type the caller gives wins, so a JSON text can travel as bytes.
    if (!typeGiven) headers['Content-Type'] = type;
    headers[KEY_HEADER] = KEY;
    var init = newRecord();
    init.method = 'POST';
    init.body = body;
    init.headers = headers;
    return then(send(url, init), function (response) {
      return then(responseText(response), function (text) {
        var value = text === '' ? null : parse(text);
        if (responseOk(response)) return value;
        throw value;
      });
    });
  }
  Object.defineProperty(window, '__QUORVEL__', {
    value: Object.freeze({ invoke: invoke, transformCallback: transformCallback, unregisterCallback: unregisterCallback })
  });
  Object.defineProperty(window, DELIVER, {
    value: function (message) {
      var entry = mapGet(callbacks, message.handler);
      if (!entry) return;
      if (entry.once) mapDelete(callbacks, message.handler);
      entry.fn(message.event);
    }
  });
})();
)js";

}  // namespace

// Every value is written by append_json_string as a quoted JSON string, which the script then
// reads as a string literal.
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

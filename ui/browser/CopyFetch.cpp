/*
 * Replaces window.fetch in pages of the copies' scheme with a function that sends same-copy
 * requests through XMLHttpRequest. The script first resolves the address against the document's
 * base, then compares protocol and host with the page's own; a mismatch or an unparsable address
 * goes to the saved engine function with its arguments untouched. A matching request waits for its
 * body to be read, so the abort signal is checked only after that, just before the request is
 * opened. The request then reaches the scheme handler like one made by the page itself. When that
 * handler redirects "docs" to "docs/", the final address differs from the one asked for, and the
 * Response reports redirected as true.
 */
#include "ui/browser/CopyFetch.h"

#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// fetch() of the page's own copy through XMLHttpRequest: the method,
// headers, body and abort signal of the call are passed on; the answer
// becomes a Response with the status, headers, body and address the
// request got. A failure rejects with a TypeError, as fetch() does.
const char* const kCopyFetchScript = R"JS(
(function () {
  if (location.protocol !== 'sitecopy:' || typeof window.fetch !== 'function') {
    return;
  }
  var engineFetch = window.fetch;
  function headersOf(text) {
    var headers = new Headers();
    text.trim().split(/[\r\n]+/).forEach(function (line) {
      var colon = line.indexOf(':');
      if (colon > 0) {
        try { headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim()); }
        catch (e) { }
      }
    });
    return headers;
  }
  function abortError() {
    return new DOMException('The user aborted a request.', 'AbortError');
  }
  window.fetch = function (input, init) {
    var isRequest = typeof Request === 'function' && input instanceof Request;
    var url;
    try {
      url = new URL(isRequest ? input.url : String(input), document.baseURI);
    } catch (e) {
      return engineFetch.apply(this, arguments);
    }
    if (url.protocol !== location.protocol || url.host !== location.host) {
      return engineFetch.apply(this, arguments);
    }
    init = init || {};
    var method = String(init.method || (isRequest ? input.method : 'GET')).toUpperCase();
    var headers = new Headers(init.headers || (isRequest ? input.headers : undefined));
    var signal = init.signal || (isRequest ? input.signal : null);
    var body = init.body !== undefined ? Promise.resolve(init.body)
      : (isRequest && method !== 'GET' && method !== 'HEAD') ? input.arrayBuffer()
      : Promise.resolve(null);
    return body.then(function (content) {
      return new Promise(function (resolve, reject) {
        if (signal && signal.aborted) {
          reject(abortError());
          return;
        }
        var request = new XMLHttpRequest();
        request.open(method, url.href, true);
        request.responseType = 'arraybuffer';
        headers.forEach(function (value, name) { request.setRequestHeader(name, value); });
        request.onload = function () {
          var status = request.status;
          var noBody = method === 'HEAD' || status === 204 || status === 205 || status === 304;
          var response;
          try {
            response = new Response(noBody ? null : request.response, {
              status: status, statusText: request.statusText,
              headers: headersOf(request.getAllResponseHeaders())
            });
          } catch (e) {
            reject(new TypeError('Failed to fetch'));
            return;
          }
          Object.defineProperty(response, 'url', { value: request.responseURL });
          Object.defineProperty(response, 'redirected',
                                { value: request.responseURL !== url.href.split('#')[0] });
          resolve(response);
        };
        request.onerror = function () { reject(new TypeError('Failed to fetch')); };
        request.onabort = function () { reject(abortError()); };
        if (signal) {
          signal.addEventListener('abort', function () { request.abort(); });
        }
        request.send(content);
      });
    });
  };
})();
)JS";

} // namespace

// Runs from InstallCopyScheme while the copies' profile is being made, so the script is in place
// before a page can use that profile.
void InstallCopyFetch(QWebEngineProfile* Profile) {
    QWebEngineScript Script;
    Script.setName(QStringLiteral("copy-fetch"));
    // Latin-1 turns each byte into one character, so the script text must stay plain ASCII; a
    // UTF-8 letter in it would arrive as two or more wrong characters.
    Script.setSourceCode(QString::fromLatin1(kCopyFetchScript));
    // Before the page's own scripts, in their world, in every frame.
    Script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Other worlds share the document but have their own window globals, so a fetch replaced there
    // would go unnoticed by the page.
    Script.setWorldId(QWebEngineScript::MainWorld);
    // Each frame has its own window and needs its own replacement; in a frame of another scheme
    // the script's first check returns at once.
    Script.setRunsOnSubFrames(true);
    // The collection keeps its own copy, so every setting must be made before this call.
    Profile->scripts()->insert(Script);
}

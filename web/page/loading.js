// Loading the program and running it: its code fetched with the progress
// shown (or from a script where a portal's frame forbids a fetch), its
// runtime beside it, the start on the visitor's word, and the end.
/* global word, said, field, body, state, set_state, fail, failure, opaque_origin, clip_recorder, when_ready */
/* exported load, start */
'use strict';
var start_wanted = null;  // a start asked for while the program loads: { by_key, tap }
var errors = [];          // what the program said on its error output

// What a failed fetch of file means to the visitor, to be said.
function fetch_failure(file, status) {
  if (location.protocol === 'file:')
    return said('as_file', { file: file, serve: { code: 'scripts/web.sh --serve' },
      http: { code: 'python3 -m http.server' } });
  if (status)
    return said('server_said', { file: file, status: status });
  return said('network_down', { file: file });
}

// The program's code, fetched and compiled as it arrives, with its
// progress shown on the bar.
function fetch_program() {
  var bar = document.getElementById('progress');
  var wasm_bytes = Number(bar.dataset.bytes);  // swarm.wasm's size, for where the server compresses it
  var gone = function () { throw failure(fetch_failure('swarm.wasm')); };
  return fetch('swarm.wasm').then(function (response) {
    if (!response.ok)
      throw failure(fetch_failure('swarm.wasm', response.status + ' ' + response.statusText));
    // Where the server compresses the file, its length is not what arrives.
    var total = response.headers.get('Content-Encoding') ? wasm_bytes
      : Number(response.headers.get('Content-Length')) || wasm_bytes;
    return compile(counted(response, function (got) { bar.value = Math.min(got / total, 1); }), gone);
  }, gone);
}

// The response as it arrives, its bytes so far told to progress on their
// way through, typed as WebAssembly whatever type the server gave it.
function counted(response, progress) {
  if (!response.body || typeof TransformStream !== 'function')
    return response;
  var got = 0;
  var counter = new TransformStream({
    transform: function (part, out) {
      got += part.length;
      progress(got);
      out.enqueue(part);
    },
  });
  return new Response(response.body.pipeThrough(counter), { headers: { 'Content-Type': 'application/wasm' } });
}

// The program compiled from source (a response, or bytes): off the page's
// thread and while it downloads, where the browser can. A download cut
// short is gone's to say.
function compile(source, gone) {
  var made;
  if (source instanceof Response && WebAssembly.compileStreaming)
    made = WebAssembly.compileStreaming(source);
  else
    made = (source instanceof Response ? source.arrayBuffer() : Promise.resolve(source)).then(function (bytes) {
      return WebAssembly.compile(bytes);
    });
  return made.catch(function (e) {
    if (e instanceof WebAssembly.CompileError || !gone)
      throw failure(said('not_prepared', { error: e }));
    return gone();
  });
}

// The program's code from its script form (swarm-wasm.js), for a page that
// may not fetch its own files: a script needs no leave to load. Its
// progress is not known.
function script_program() {
  document.getElementById('progress').removeAttribute('value');
  return new Promise(function (done, refused) {
    var script = document.createElement('script');
    script.src = 'swarm-wasm.js';
    script.onload = function () {
      var text = atob(self.swarmWasm), bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; i++)
        bytes[i] = text.charCodeAt(i);
      self.swarmWasm = null;
      done(compile(bytes.buffer));
    };
    script.onerror = function () {
      refused(failure(said('frame_refuses'), location.href));
    };
    document.head.appendChild(script);
  });
}

// Loads the program: its code and its runtime side by side, then waits for
// the visitor, or starts at once where a start was asked for meanwhile.
function load() {
  if (typeof WebAssembly !== 'object') {
    fail(said('no_wasm'));
    return;
  }
  var code = opaque_origin() ? script_program() : fetch_program();
  code.catch(function (e) { fail(e.why || e.message, e.link); });
  window.Module = {
    canvas: field,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); errors.push(text); },
    instantiateWasm: function (imports, receive) {
      code.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          receive(instance, module);
        });
      }).catch(function (e) {
        if (!(e instanceof Error && state() === 'failed'))
          fail(said('not_prepared', { error: e }));
      });
      return {};
    },
    onRuntimeInitialized: function () {
      set_state('waiting');
      when_ready();
      if (start_wanted)
        start(start_wanted.by_key, start_wanted.tap);
    },
    onAbort: function (what) {
      fail(said('stopped', { error: errors.pop() || what }));
    },
    onExit: ended
  };
  var script = document.createElement('script');
  script.src = 'swarm.js';
  script.onerror = function () { fail(fetch_failure('swarm.js')); };
  document.body.appendChild(script);
}

// The run: the program's main, which returns to the page at its first rest.
// Asked for while loading, it starts once the program is ready. The field
// takes the focus, marked as such where the run was started by a key. A
// run started by a tap or a click (tap, its pointer event) has its mouse
// where that pointer was let go, which came before the program listened.
function start(by_key, tap) {
  if (state() === 'loading') {
    start_wanted = { by_key: !!by_key, tap: tap };
    document.getElementById('loading').textContent = word('loading_start');
    return;
  }
  if (state() !== 'waiting')
    return;
  set_state('running');
  field.focus({ focusVisible: !!by_key });
  window.Module.callMain([]);
  if (tap && window.Module.webPointer)
    window.Module.webPointer(tap);
  if (clip_recorder)
    clip_recorder.record();
}

// The program ended with status: 0 is Escape, anything else a failure.
// Play again takes the focus, so that a key plays again.
function ended(status) {
  body.dataset.status = status;
  if (status !== 0) {
    fail(errors.length ? said('ended_status_said', { status: status, error: errors.pop() })
      : said('ended_status', { status: status }));
    return;
  }
  set_state('ended');
  document.getElementById('again').focus();
}

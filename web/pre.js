// The page's side of the game, run before the game starts: the data folder kept in IndexedDB, the
// screen and safe area of this browser, the query's automation files fetched from this origin,
// and the command line made of them, as the desktop's options.
Module.arguments = Module.arguments || [];
Module.preRun = Module.preRun || [];

// Page addresses for automation: the same origin only, read as paths.
Module.brondelSameOrigin = function (path) {
  const address = new URL(path, location.href);
  if (address.origin !== location.origin) throw new Error(path + " is not on this page's origin");
  return address;
};

// The page's query, as options the game knows. Values go to the game's own parser, which
// refuses what it does not take; only these names are passed on.
Module.brondelQueryOptions = function (params, args) {
  const valued = { lang: "--lang", start: "--start", fps: "--fps", seconds: "--seconds",
                   "clock-start": "--clock-start", region: "--region", "log-level": "--log-level" };
  const flags = { bot: "--bot", "virtual-clock": "--virtual-clock" };
  // (No destructuring here: emscripten's JavaScript optimiser mangles it.)
  Object.keys(valued).forEach(function (name) {
    if (params.has(name)) args.push(valued[name], params.get(name));
  });
  Object.keys(flags).forEach(function (name) {
    if (params.has(name) && params.get(name) !== "0") args.push(flags[name]);
  });
};

// The screen in device pixels, and the safe area inside it from the page's env(safe-area-inset-*),
// in the game's rectangle (origin at the bottom left).
Module.brondelScreen = function () {
  const ratio = window.devicePixelRatio || 1;
  const canvas = Module.canvas;
  const box = canvas.getBoundingClientRect();
  const width = Math.max(180, Math.round(box.width * ratio));
  const height = Math.max(320, Math.round(box.height * ratio));
  const probe = document.getElementById("safe-area-probe");
  const inset = { top: 0, right: 0, bottom: 0, left: 0 };
  if (probe) {
    const style = getComputedStyle(probe);
    for (const side of Object.keys(inset)) inset[side] = parseFloat(style["padding-" + side]) || 0;
  }
  // Insets of the window that reach into the canvas's box.
  const left = Math.max(0, inset.left - box.left), right = Math.max(0, inset.right - (innerWidth - box.right));
  const top = Math.max(0, inset.top - box.top), bottom = Math.max(0, inset.bottom - (innerHeight - box.bottom));
  const x = Math.round(left * ratio), y = Math.round(bottom * ratio);
  const w = width - x - Math.round(right * ratio), h = height - y - Math.round(top * ratio);
  return { width: width, height: height, safe: [x, y, Math.max(1, w), Math.max(1, h)] };
};

Module.preRun.push(function () {
  const params = new URLSearchParams(location.search);
  const args = Module.arguments;
  ENV.BRONDEL_ASSET_DIR = "/assets";
  ENV.XDG_DATA_HOME = "/persist/share";
  ENV.XDG_STATE_HOME = "/persist/state";
  ENV.XDG_CACHE_HOME = "/cache";

  // The data folder: IndexedDB's copy is read in before the game starts, and every finished
  // write goes back (one copy at a time; writes during a copy are in the next one).
  FS.mkdir("/persist");
  FS.mount(IDBFS, {}, "/persist");
  let copying = false, again = false;
  Module.brondelPersist = function () {
    if (copying) { again = true; return; }
    copying = true;
    FS.syncfs(false, function (error) {
      if (error) console.error("brondel: the data could not be kept in the browser's storage", error);
      copying = false;
      if (again) { again = false; Module.brondelPersist(); }
      if (!copying && Module.brondelPersisted) Module.brondelPersisted();
    });
  };
  addRunDependency("brondel-storage");
  FS.syncfs(true, function (error) {
    if (error) console.error("brondel: the browser's storage could not be read", error);
    removeRunDependency("brondel-storage");
  });

  const screen = Module.brondelScreen();
  args.push("--screen", screen.width + "x" + screen.height, "--safe-area", screen.safe.join(","));
  Module.brondelQueryOptions(params, args);

  FS.mkdir("/automation");
  const fetchInto = function (param, file, option) {
    if (!params.has(param)) return;
    const dependency = "brondel-" + param;
    addRunDependency(dependency);
    Promise.resolve().then(function () {
      return fetch(Module.brondelSameOrigin(params.get(param)).href, { credentials: "same-origin" });
    }).then(function (answer) {
      if (!answer.ok) throw new Error(params.get(param) + ": HTTP status " + answer.status);
      return answer.arrayBuffer();
    }).then(function (bytes) {
      FS.writeFile(file, new Uint8Array(bytes));
      args.push(option, file);
      removeRunDependency(dependency);
    }).catch(function (error) {
      Module.brondelFail("?" + param + " could not be read: " + error.message);
    });
  };
  fetchInto("settings", "/automation/settings.json", "--settings");
  if (!params.has("settings")) serverOnThisOrigin();
  fetchInto("script", "/automation/script.txt", "--script");
  if (params.has("dump")) Module.brondelDumpTo = Module.brondelSameOrigin(params.get("dump")).href;
});

// A game server that serves the page itself (brondel-server --web) names its paths in
// web-settings.json: the shipped settings then lead to this origin. Anywhere else there is no
// such file and the shipped settings apply as they are.
function serverOnThisOrigin() {
  addRunDependency("brondel-web-settings");
  fetch("web-settings.json", { credentials: "same-origin", cache: "no-store" }).then(function (answer) {
    return answer.ok ? answer.json() : null;
  }).then(function (paths) {
    if (paths && typeof paths === "object") {
      const settings = JSON.parse(FS.readFile("/assets/settings.json", { encoding: "utf8" }));
      for (const key of ["DefaultAppSVURL", "URLBase"]) {
        const path = paths[key];
        if (typeof path === "string" && path.startsWith("/") && !path.startsWith("//"))
          settings[key] = location.origin + path;
      }
      FS.writeFile("/automation/settings.json", JSON.stringify(settings));
      Module.arguments.push("--settings", "/automation/settings.json");
    }
  }).catch(function () {}).finally(function () { removeRunDependency("brondel-web-settings"); });
}

// What the script's dump and screenshot lines wrote, sent to ?dump by POST (JSON, or the PNG
// with its file name in the query).
Module.brondelHandOut = function (file) {
  if (!Module.brondelDumpTo) return;
  const bytes = FS.readFile(file);
  const png = file.endsWith(".png");
  const address = new URL(Module.brondelDumpTo);
  address.searchParams.set("file", file.split("/").pop());
  fetch(address.href, { method: "POST", body: bytes, credentials: "same-origin",
                        headers: { "Content-Type": png ? "image/png" : "application/json" } })
    .catch(function (error) { console.error("brondel: " + file + " not sent: " + error.message); });
};

Module.brondelFail = function (text) {
  console.error("brondel: " + text);
  const status = document.getElementById("status");
  if (status) { status.textContent = text; status.hidden = false; }
  abort(text);
};

// Browsers start a page's sound only after the player touches it: at the first tap, click or key
// the game's audio (SDL's Web Audio context) is woken up, and the page stops asking.
(function () {
  const events = ["pointerdown", "touchend", "keydown"];
  const wake = function () {
    const sdl = Module.SDL2;
    const context = sdl && sdl.audioContext;
    if (!context) return;  // the device opens a little later; the next touch tries again
    if (context.state === "suspended") context.resume();
    for (const e of events) document.removeEventListener(e, wake, true);
  };
  for (const e of events) document.addEventListener(e, wake, true);
})();

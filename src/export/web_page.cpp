/*
 * Builds one HTML page that replays a recorded run in the browser with the page's engine and
 * refers to nothing outside itself. While the run is exported, PictureRecorder sits in front of
 * the real loader and keeps each distinct picture load's pixels or failure text, so the page can
 * give its engine the same answers. sceneJson turns a WebPageScene, including those recorded
 * loads, into JSON in which every text is base64 and every picture is base64 RGBA. webPageHtml
 * then joins the page head, the escaped title, the style and markup, that JSON, the engine's
 * script and the page's own script, in that order.
 */
#include "export/web_page.h"

#include "base/failure.h"

#include <filesystem>

namespace sparkwell {

// Passes the load on and rethrows any Failure unchanged, so callers see exactly what the inner
// loader gives. Only the first load of a given path with equal limits is recorded, whether it
// succeeded or failed. A repeat with different limits is a new entry.
Image PictureRecorder::load(const std::string& path, const PictureLimits& limits) {
    const auto known = [&](const CarriedPicture& c) {
        // Two loads count as the same only when the path and all four limit fields match. Two
        // loads of one file with different fitWidth are therefore carried separately.
        return c.path == path && c.limits.maxPixels == limits.maxPixels && c.limits.budget == limits.budget &&
               c.limits.fitWidth == limits.fitWidth && c.limits.fitHeight == limits.fitHeight;
    };
    // Decided before the inner load runs, so a load that throws is recorded just as one that
    // returns. The linear scan costs one comparison per picture already carried.
    bool seen = false;
    for (const CarriedPicture& c : pictures_) seen = seen || known(c);
    try {
        Image image = inner_->load(path, limits);
        // A successful load carries its pixels and an empty failure text.
        if (!seen) pictures_.push_back({path, limits, image, {}});
        return image;
    } catch (const Failure& e) {
        // A failed load carries no pixels, only the failure's text, so the page's engine can fail
        // the same load with the same words.
        if (!seen) pictures_.push_back({path, limits, std::nullopt, e.what()});
        throw;
    }
}

#ifdef SPARKWELL_PAGE_ENGINE
// SPARKWELL_PAGE_ENGINE is a string literal here, joined at compile time onto the end of the
// message.
const char* const kPageEngineMissing =
    "the page's engine is not built: build the project again with Emscripten installed (scripts/setup.sh), "
    "which makes " SPARKWELL_PAGE_ENGINE;
// Answers nothing both when the built file is absent and when the check itself errors, because the
// error_code overload does not throw. The caller then prints kPageEngineMissing instead.
std::optional<std::string> pageEnginePath() {
    std::error_code ec;
    if (std::filesystem::is_regular_file(SPARKWELL_PAGE_ENGINE, ec)) return std::string(SPARKWELL_PAGE_ENGINE);
    return std::nullopt;
}
#else
const char* const kPageEngineMissing =
    "the page's engine is not built: install Emscripten (scripts/setup.sh) and configure and build the project "
    "again";
std::optional<std::string> pageEnginePath() { return std::nullopt; }
#endif

namespace {

// Standard base64 with '=' padding, three input bytes to four digits. For 4 bytes, the reserve is
// (4 + 2) / 3 * 4 = 8 characters. The second group holds one real byte, so its last two digits
// become '='. Empty input gives an empty string.
std::string base64(const std::uint8_t* data, std::size_t size) {
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t a = data[i];
        const std::uint32_t b = i + 1 < size ? data[i + 1] : 0;
        const std::uint32_t c = i + 2 < size ? data[i + 2] : 0;
        const std::uint32_t n = (a << 16) | (b << 8) | c;
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        // i + 1 < size is false only in a final group of one byte, and i + 2 < size is false in a
        // final group of one or two bytes. Those positions become padding instead of digits built
        // from the zeroed missing bytes.
        out += i + 1 < size ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < size ? kDigits[n & 63] : '=';
    }
    return out;
}

// Text travels as its bytes: whatever its encoding, the engine gets it unchanged.
std::string textField(const std::string& text) {
    return "\"" + base64(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) + "\"";
}

// A picture as RGBA, rows from the top: the exact pixels, which no browser decoder touches.
std::string pictureField(const Image& image) {
    // Four bytes per pixel: red, green and blue come from the Pixel, and alpha is set opaque. A 2
    // x 2 image therefore gives 16 bytes, which base64 turns into 24 digits.
    std::vector<std::uint8_t> rgba(image.pixels.size() * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        rgba[4 * i] = static_cast<std::uint8_t>(redOf(image.pixels[i]));
        rgba[4 * i + 1] = static_cast<std::uint8_t>(greenOf(image.pixels[i]));
        rgba[4 * i + 2] = static_cast<std::uint8_t>(blueOf(image.pixels[i]));
        rgba[4 * i + 3] = 255;
    }
    return "{\"width\":" + std::to_string(image.width) + ",\"height\":" + std::to_string(image.height) +
           ",\"rgba\":\"" + base64(rgba.data(), rgba.size()) + "\"}";
}

std::string escapeHtml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The seed is written as a quoted string, not as a number. It can reach 2^62, and JSON.parse would
// round a number that large to the nearest double. The page hands the seed back to the engine as
// text. The other numbers are milliseconds or sizes. Each carried picture's failure text is always
// present, empty when the load succeeded.
std::string sceneJson(const WebPageScene& s) {
    std::string json = "{\"scriptName\":" + textField(s.scriptName) + ",\"script\":" + textField(s.scriptText) +
                       ",\"assets\":" + textField(s.assetsFolder) + ",\"seed\":\"" + std::to_string(s.seed) +
                       "\",\"scriptEnd\":" + std::to_string(s.scriptEndMs) + ",\"end\":" + std::to_string(s.endMs) +
                       ",\"runLine\":" + textField(s.runLine) + ",\"background\":" + pictureField(s.background) +
                       ",\"pictures\":[";
    // Puts a comma before every picture but the first, so an empty list gives "[]".
    bool first = true;
    for (const CarriedPicture& c : s.pictures) {
        if (!first) json += ',';
        first = false;
        json += "{\"path\":" + textField(c.path) + ",\"maxPixels\":" + std::to_string(c.limits.maxPixels) +
                ",\"budget\":" + textField(c.limits.budget) + ",\"fitWidth\":" + std::to_string(c.limits.fitWidth) +
                ",\"fitHeight\":" + std::to_string(c.limits.fitHeight) + ",\"failure\":" + textField(c.failure) +
                ",\"picture\":" + (c.picture ? pictureField(*c.picture) : std::string("null")) + "}";
    }
    return json + "]}";
}

// The page around the engine. It plays on the virtual clock, a requestAnimationFrame at a time;
// #at=MS runs to MS at once and shows the frame's SHA-256 in #frame-sha256.
constexpr const char* kPageHead = R"PAGE(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)PAGE";

// Closes the title element, then holds the style, the stage, the control bar and the hidden
// #frame-sha256 element. It ends by opening the JSON script element that webPageHtml fills with
// sceneJson and closes.
constexpr const char* kPageStyle = R"PAGE(</title>
<style>
html,body{margin:0;height:100%;background:#1b1d22;color:#e8e8e8;font:14px system-ui,sans-serif}
body{display:flex;flex-direction:column}
#stage{flex:1;display:flex;align-items:center;justify-content:center;overflow:hidden;min-height:0;position:relative}
#view{image-rendering:pixelated;image-rendering:crisp-edges;background:#000}
#bar{display:flex;flex-wrap:wrap;gap:8px;align-items:center;padding:8px 12px;background:#262930}
#bar button{font:inherit;padding:3px 10px}
#slider{flex:1;min-width:160px}
#clock,#seed-text{font-variant-numeric:tabular-nums}
#run-line{padding:4px 12px 8px;background:#262930;font:12px ui-monospace,monospace;user-select:all;white-space:pre-wrap;word-break:break-all}
#boxes{position:absolute;right:12px;top:12px;display:flex;flex-direction:column;gap:8px;max-width:60%}
.box{background:#f0f0f0;color:#111;border:1px solid #888;box-shadow:0 2px 8px #0008;min-width:220px}
.box .title{background:#3a5f9e;color:#fff;padding:4px 8px;font-weight:600}
.box .text{padding:10px 12px;white-space:pre-wrap}
.box button{margin:0 12px 10px;float:right}
.box.failure .title{background:#a33}
#frame-sha256{display:none}
</style></head><body>
<div id="stage"><canvas id="view"></canvas><div id="boxes"></div></div>
<div id="bar">
<button id="play">Pause</button><button id="restart">Restart</button>
<input id="slider" type="range" min="0" step="1" value="0">
<span id="clock">0 ms</span><span id="cycle">frame 0</span>
<span>seed <span id="seed-text"></span></span><button id="new-seed">New seed</button>
</div>
<div id="run-line"></div>
<div id="frame-sha256"></div>
<script type="application/json" id="scene-data">)PAGE";

// The page's logic. It decodes the scene and passes each carried picture and the background to the
// engine through malloc'd, NUL-terminated copies that it frees again. It then starts the script
// with the seed as text. With #at the page seeks once, puts the hash in the title as well and
// returns without any controls. Otherwise each animation frame seeks to the virtual clock, which
// restarts at 0 after scene.end. The shown run line gains --duration only once the clock has
// passed scriptEnd, the script's end in the exported run.
constexpr const char* kPageScript = R"PAGE(<script>
"use strict";
(function () {
const scene = JSON.parse(document.getElementById("scene-data").textContent);
const bytesOf = (b64) => { const s = atob(b64); const a = new Uint8Array(s.length); for (let i = 0; i < s.length; ++i) a[i] = s.charCodeAt(i); return a; };
const textOf = (b64) => new TextDecoder("utf-8").decode(bytesOf(b64));
const $ = (id) => document.getElementById(id);
const at = /(?:^#|&)at=(\d+)/.exec(location.hash);
// Compiled at once (see web/CMakeLists.txt): the engine is ready as soon as it is made.
((M) => {
  const put = (bytes) => { const p = M._malloc(bytes.length + 1); M.HEAPU8.set(bytes, p); M.HEAPU8[p + bytes.length] = 0; return p; };
  const call = (fn, ...byteArgs) => { const ps = byteArgs.map(put); try { return fn(...ps); } finally { ps.forEach((p) => M._free(p)); } };
  for (const c of scene.pictures) {
    const pathP = put(bytesOf(c.path)), budgetP = put(bytesOf(c.budget)), failP = put(bytesOf(c.failure));
    const rgbaP = c.picture ? put(bytesOf(c.picture.rgba)) : 0;
    M._sw_add_picture(pathP, c.maxPixels, budgetP, c.fitWidth, c.fitHeight, c.picture ? c.picture.width : 0, c.picture ? c.picture.height : 0, rgbaP, failP);
    [pathP, budgetP, failP, rgbaP].forEach((p) => p && M._free(p));
  }
  const bg = scene.background;
  call((p) => M._sw_set_background(bg.width, bg.height, p), bytesOf(bg.rgba));
  const w = bg.width, h = bg.height;
  const canvas = $("view"), ctx = canvas.getContext("2d");
  canvas.width = w; canvas.height = h;
  const image = ctx.createImageData(w, h);
  const fit = () => {
    const stage = $("stage");
    const s = Math.max(Math.min(stage.clientWidth / w, stage.clientHeight / h), 0.01);
    const scale = s >= 1 ? Math.floor(s) : s;  // whole steps keep every pixel the same size
    canvas.style.width = (w * scale) + "px"; canvas.style.height = (h * scale) + "px";
  };
  window.addEventListener("resize", fit); fit();
  const scriptName = textOf(scene.scriptName), runLine = textOf(scene.runLine);
  let seed = scene.seed, failed = "", shown = 0;
  const start = () => {
    $("boxes").textContent = ""; shown = 0;
    failed = M.UTF8ToString(call((s, a, n) => M._sw_start(s, a, n), bytesOf(scene.script), bytesOf(scene.assets), new TextEncoder().encode(seed)));
    $("seed-text").textContent = seed;
  };
  const box = (title, text, failure) => {
    const d = document.createElement("div"); d.className = failure ? "box failure" : "box";
    const t = document.createElement("div"); t.className = "title"; t.textContent = title;
    const x = document.createElement("div"); x.className = "text"; x.textContent = text;
    const ok = document.createElement("button"); ok.textContent = "OK"; ok.onclick = () => { d.style.display = "none"; };
    d.append(t, x, ok); $("boxes").append(d); return d;
  };
  const show = () => {
    const now = M._sw_now();
    const count = M._sw_message_count();
    const boxes = $("boxes");
    while (shown > count) { boxes.lastChild && boxes.removeChild(boxes.lastChild); --shown; }
    for (; shown < count; ++shown) box(M.UTF8ToString(M._sw_message_title(shown)), M.UTF8ToString(M._sw_message_text(shown)), false);
    const error = failed || M.UTF8ToString(M._sw_script_error());
    const old = boxes.querySelector(".failure");
    if (error && !old) box("sparkwell", scriptName + ":" + error, true);
    if (!error && old) old.remove();
    const p = M._sw_frame();
    if (p) { image.data.set(M.HEAPU8.subarray(p, p + w * h * 4)); ctx.putImageData(image, 0, 0); }
    $("clock").textContent = now + " ms";
    $("cycle").textContent = "frame " + M._sw_cycle();
    $("slider").value = now;
    const after = now - scene.scriptEnd;
    $("run-line").textContent = runLine + " --seed " + seed + (after >= 0 ? " --duration " + after + " --frame-hash" : "");
  };
  const seek = (ms) => { M._sw_seek(ms); show(); };
  $("slider").max = scene.end;
  start();
  if (at) {
    seek(Number(at[1]));
    $("frame-sha256").textContent = M.UTF8ToString(M._sw_frame_sha256());
    document.title = "frame-sha256 " + $("frame-sha256").textContent;
    return;
  }
  let playing = true, clock = 0, last = null;
  const setPlaying = (p) => { playing = p; last = null; $("play").textContent = p ? "Pause" : "Play"; };
  $("play").onclick = () => setPlaying(!playing);
  $("restart").onclick = () => { clock = 0; seek(0); setPlaying(true); };
  $("slider").oninput = () => { clock = Number($("slider").value); seek(clock); };
  $("new-seed").onclick = () => {
    seed = String(Math.floor(Math.random() * 4294967296));
    start(); clock = 0; seek(0);
  };
  const tick = (ts) => {
    if (playing) {
      // The virtual clock follows the real one, a frame at a time; after a stall it goes on
      // where it was rather than leaping ahead.
      if (last !== null) clock += Math.min(ts - last, 250);
      last = ts;
      if (clock > scene.end) { clock = 0; }
      seek(Math.floor(clock));
    }
    requestAnimationFrame(tick);
  };
  seek(0);
  requestAnimationFrame(tick);
})(SparkwellEngine());
})();
</script>
</body></html>
)PAGE";

}  // namespace

// Order matters: the title sits inside the head's open title element, and the JSON element stays
// open until the "</script>" written after it. The engine runs in its own inline script ahead of
// the page's script, which calls SparkwellEngine() at once.
std::string webPageHtml(const WebPageScene& scene, const std::string& engineScript) {
    // An inline script ends at the first "</script": the engine's text must hold none.
    if (engineScript.find("</script") != std::string::npos || engineScript.find("</SCRIPT") != std::string::npos)
        throw Failure("the page's engine cannot be put into a page: its text holds </script");
    // The title is the only free text placed in HTML as it stands, so it alone is escaped.
    std::string html = kPageHead;
    html += escapeHtml(scene.title);
    html += kPageStyle;
    html += sceneJson(scene);  // base64 and numbers only: nothing in it ends the element
    html += "</script>\n<script>\n";
    html += engineScript;
    html += "\n</script>\n";
    html += kPageScript;
    return html;
}

}  // namespace sparkwell

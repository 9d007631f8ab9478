// The program's screen: its 640x480 picture, kept in a canvas of its own, and shown on the page's
// canvas at the largest whole number of device pixels a program pixel that fits above the bar
// and the message line (smaller, smoothly, only where 640x480 does not fit), and the full-screen
// switch.
//
// The page's canvas has as many pixels as the device pixels it covers, so the browser shows it
// one to one: a CSS size can fall between device pixels (at a display scaling of 1.25, say),
// and the browser's own scaling then makes one row of program pixels wider than the next.
const WIDTH = 640;
const HEIGHT = 480;

export const canvas = document.getElementById('screen');
// The program's picture, which the tests and the console read as the program drew it.
const picture = document.createElement('canvas');
picture.width = WIDTH;
picture.height = HEIGHT;
canvas.picture = picture;
let pictureContext = null;
let shown = null;  // the page canvas's context, once the program has a screen
// Where the picture stands on the page's canvas, in its pixels.
let place = {left: 0, top: 0, scale: 1};

function placePicture() {
  const fits = Math.min(canvas.width / WIDTH, canvas.height / HEIGHT);
  const scale = fits >= 1 ? Math.floor(fits) : fits;
  place = {scale,
           left: Math.floor((canvas.width - WIDTH * scale) / 2),
           top: Math.floor((canvas.height - HEIGHT * scale) / 2)};
}

// Rows of the picture onto the page's canvas; scaled down, the whole picture, as smoothing
// reads past a band's edge.
function show(top, rows) {
  if (!shown) return;
  const {left, scale} = place;
  if (scale < 1) {
    shown.imageSmoothingEnabled = true;
    shown.imageSmoothingQuality = 'high';
    shown.drawImage(picture, left, place.top, WIDTH * scale, HEIGHT * scale);
    return;
  }
  shown.imageSmoothingEnabled = false;
  shown.drawImage(picture, 0, top, WIDTH, rows,
                  left, place.top + top * scale, WIDTH * scale, rows * scale);
}

// The canvas's size in device pixels, as the browser lays it out; setting it clears it to black,
// as both canvases are opaque.
new ResizeObserver(([entry]) => {
  const device = entry.devicePixelContentBoxSize?.[0];
  const width = device ? device.inlineSize : Math.round(entry.contentRect.width * devicePixelRatio);
  const height = device ? device.blockSize : Math.round(entry.contentRect.height * devicePixelRatio);
  if (width === canvas.width && height === canvas.height) return;
  canvas.width = Math.max(1, width);
  canvas.height = Math.max(1, height);
  placePicture();
  show(0, HEIGHT);
}).observe(canvas, {box: 'device-pixel-content-box'});

function makeContexts() {
  pictureContext ??= picture.getContext('2d', {alpha: false});
  shown ??= canvas.getContext('2d', {alpha: false});
  return pictureContext && shown;
}
// Made while the page waits for the program's first frame, which then need not make them.
globalThis.requestIdleCallback?.(makeContexts, {timeout: 2000});

export function openCanvas() {
  if (!makeContexts()) return false;
  show(0, HEIGHT);
  canvas.focus();
  return true;
}

// The whole page goes full screen, so that the bar can step aside and the screen have all of
// it; a key is a gesture, so the browser lets the page go full screen for a while after it.
export function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else {
    document.documentElement.requestFullscreen().catch(() => {});
  }
}

export function putRows(rgba, top, rows) {
  pictureContext.putImageData(new ImageData(rgba, WIDTH, rows), 0, top);
  show(top, rows);
}

// One frame of a Lottie file drawn by Skottie (canvaskit-wasm 0.42.0, its full build), as
// the reference frames are made: fitted into WxH keeping the aspect ratio, centred,
// nothing outside the fitted stage, straight alpha on transparent, written as PNG.
//   NODE_PATH=DIR node skottie-frame.cjs FILE.json WxH FRAME OUT.png
// (DIR holds node_modules/canvaskit-wasm; make-references.sh installs it there.)
'use strict';
const fs = require('fs');
const path = require('path');

const [file, size, frameText, out] = process.argv.slice(2);
const match = /^(\d+)x(\d+)$/.exec(size || '');
if (!file || !match || frameText === undefined || !out) {
  console.error('usage: node skottie-frame.cjs FILE.json WxH FRAME OUT.png');
  process.exit(2);
}
const [width, height] = [Number(match[1]), Number(match[2])];
const kit = path.dirname(require.resolve('canvaskit-wasm/bin/full/canvaskit.js'));
require('canvaskit-wasm/bin/full/canvaskit.js')({locateFile: (f) => path.join(kit, f)}).then((CK) => {
  // The managed animation decodes the pictures a file carries (data URIs); files without
  // any draw as with the plain one.
  const animation = CK.MakeManagedAnimation(fs.readFileSync(file, 'utf8'), {});
  if (!animation) {
    console.error(`skottie-frame: Skottie cannot load ${file}`);
    process.exit(1);
  }
  const surface = CK.MakeSurface(width, height);
  const canvas = surface.getCanvas();
  canvas.clear(CK.TRANSPARENT);
  const [w, h] = animation.size();
  const scale = Math.min(width / w, height / h);
  const left = (width - w * scale) / 2, top = (height - h * scale) / 2;
  const stage = CK.LTRBRect(left, top, left + w * scale, top + h * scale);
  canvas.save();
  canvas.clipRect(stage, CK.ClipOp.Intersect, false);  // by pixel centres
  animation.seekFrame(Number(frameText));
  animation.render(canvas, stage);
  canvas.restore();
  surface.flush();
  fs.writeFileSync(out, surface.makeImageSnapshot().encodeToBytes());
});

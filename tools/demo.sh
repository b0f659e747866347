#!/usr/bin/env bash
# The demo: renders the sample recording from the bundled lunar photograph with the seeing
# simulator and runs the pipeline as far as it exists (opening, reading frames, placing
# alignment points, aligning every frame, stacking).
set -euo pipefail
build=${1:-build/release}
cli="$build/src/cli/lumivane-cli"
sim="$build/tools/simulate/lumivane-simulate"
out="$build/demo"
mkdir -p "$out"
echo "== lumivane-cli $("$cli" version | cut -d' ' -f2)"
echo "Sharpening and saving are still being built; this demo renders the sample recording,"
echo "opens it, places alignment points on it, aligns every frame and stacks the best."
echo
echo "== rendering 100 frames of seeing over data/skimage_moon.png (seed 1, 8-bit SER)"
"$sim" data/skimage_moon.png -o "$out/moon.ser" --frames 100 --seed 1 --bits 8 \
  --truth "$out/moon-truth.csv" --reference "$out/moon-reference.png"
echo
echo "== info on $out/moon.ser"
"$cli" --quiet info "$out/moon.ser"
echo
echo "== frame 10, saved at full depth, with two samples"
"$cli" --quiet frame "$out/moon.ser" --index 10 -o "$out/frame10.png" --at 100,100 --at 256,300
echo
echo "== alignment points on frame 0 (default placement settings)"
"$cli" --quiet --yes points "$out/moon.ser" --index 0 -o "$out/moon.lap"
echo
echo "== aligning every frame at those points"
"$cli" --quiet --yes align "$out/moon.ser" --points "$out/moon.lap" -o "$out/moon-shifts.csv"
echo
echo "== stacking the best frames (limit by the default settings) into a 16-bit PNG"
"$cli" --quiet --yes stack "$out/moon.ser" --points "$out/moon.lap" -o "$out/moon-stack.png"
echo
echo "Results are in $out: the recording, its truth (moon-truth.csv: shift, blur and field"
echo "of every frame), the undistorted reference, the alignment points (moon.lap) and the"
echo "measured shift of every point in every frame (moon-shifts.csv) and the stack (moon-stack.png)."
echo "Open the window with: make gui"

#!/usr/bin/env bash
# The demo: renders the sample recording from the bundled lunar photograph with the seeing
# simulator, runs the whole road on it (open, points, align, limit, stack, sharpen, save)
# and tells how close the stack and the sharpened result come to the undistorted truth,
# next to the sharpest single frame of the recording.
set -euo pipefail
build=${1:-build/release}
cli="$build/src/cli/lumivane-cli"
sim="$build/tools/simulate/lumivane-simulate"
compare="$build/tools/simulate/lumivane-compare"
out="$build/demo"
mkdir -p "$out"
run=("$cli" --quiet --yes --appdir "$out" --cores "$(nproc)" --set NoAlignpoints=200 --set Dist=20)
sharpen=(--set Layer1Slider=60 --set Layer2slider=40 --set Layer3slider=20)
echo "== lumivane-cli $("$cli" version | cut -d' ' -f2)"
echo
echo "== rendering 200 frames of seeing over data/skimage_moon.png (seed 1, 8-bit SER)"
"$sim" data/skimage_moon.png -o "$out/moon.ser" --frames 200 --seed 1 --bits 8 \
  --truth "$out/moon-truth.csv" --reference "$out/moon-reference.png"
echo
echo "== info on $out/moon.ser"
"$cli" --quiet info "$out/moon.ser"
echo
echo "== process: points, alignment, limit, stack, wavelet sharpening (layers 1-3 at 6.0, 4.0, 2.0), save"
"${run[@]}" "${sharpen[@]}" --report "$out/moon-report.json" process "$out/moon.ser" -o "$out/moon-sharp.png"
echo
echo "== the stack alone, and the sharpest frame by the truth file, for comparison"
"${run[@]}" stack "$out/moon.ser" -o "$out/moon-stack.png" > /dev/null
best=$(python3 -c "import csv,sys; r=list(csv.DictReader(open(sys.argv[1]))); print(min(r, key=lambda x: float(x['blur_sigma']))['frame'])" "$out/moon-truth.csv")
"$cli" --quiet frame "$out/moon.ser" --index "$best" -o "$out/moon-frame$best.png" > /dev/null
echo
echo "== how close each comes to the undistorted reference (after the best global shift)"
printf '%-28s %s\n' "sharpened (moon-sharp.png)" "$("$compare" "$out/moon-sharp.png" "$out/moon-reference.png")"
printf '%-28s %s\n' "stack (moon-stack.png)" "$("$compare" "$out/moon-stack.png" "$out/moon-reference.png")"
printf '%-28s %s\n' "best frame ($best)" "$("$compare" "$out/moon-frame$best.png" "$out/moon-reference.png")"
echo
echo "Results are in $out: the sharpened result moon-sharp.png (16-bit PNG), the stack, the"
echo "recording with its truth (moon-truth.csv) and undistorted reference, and the run's report"
echo "(moon-report.json: seconds per stage, frames and points). Open the window with: make gui"

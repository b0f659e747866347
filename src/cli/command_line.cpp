/*
 * Holds the help text and the parser that splits the program's arguments into global options, the
 * command word and that command's own arguments. ParseCommandLine fills a CommandLine: the first
 * word that is neither an option nor an option's value becomes the command. Every later word goes
 * unchanged into Arguments, for the command's own parser such as ParseRecordingArguments. Options
 * before the command are also kept raw in GlobalArguments, which the batch command uses to rebuild
 * the command line of its child processes. kUsage is the text shown for --help.
 */
#include "cli/command_line.hpp"

namespace lumivane::cli {

// Lists the same global options that ParseCommandLine accepts, except -h; a new option needs an
// entry here as well as a branch in the parser. The exit codes at the end are the ones the
// commands' results and errors lead to.
const char* const kUsage =
    "Usage: lumivane-cli [global options] COMMAND [arguments]\n"
    "\n"
    "Global options:\n"
    "  --appdir DIR        working folder of settings files and presets\n"
    "                      (default: $XDG_CONFIG_HOME/lumivane, the window's too)\n"
    "  --preset NAME       load every preset of that name (\"Align-NAME.ini\", \"stack-NAME.ini\",\n"
    "                      ... of the working folder, else the program's own), as choosing NAME\n"
    "                      in the window's preset lists does; \"quality\" ships with the program\n"
    "  --set NAME=VALUE    set a control after the settings files are loaded (repeatable)\n"
    "  --cores N           the same as --set Cores=N\n"
    "  --yes               answer Yes (or OK) to every question; otherwise No, or Cancel\n"
    "  --quiet             no progress bar\n"
    "  --json              machine-readable output on stdout\n"
    "  --report FILE       write a JSON report of stage timings, counts and sizes\n"
    "  --gamma-curve FILE  load a tone curve (\".lgs\") for the processed picture\n"
    "  --frames LIST       align and stack only these frames: ranges such as 0-99,120, or an\n"
    "                      .lfl frame list naming frames of an image set\n"
    "  --dark FILE         load a dark frame (BMP, PNG, FITS, the special .fitl) and subtract it\n"
    "  --flat FILE         load a flat field (BMP, PNG, FITS) and divide by it\n"
    "  --debayer RGGB|GRBG|GBRG|BGGR|off\n"
    "                      debayer with this pattern (the top-left 2x2 cell, row by row), or\n"
    "                      not at all, whatever the recording's file says (applied after opening)\n"
    "  --help              this text\n"
    "\n"
    "Commands:\n"
    "  info RECORDING...   open the recording and print source kind, frame count, size, bits,\n"
    "                      colour or grey, Bayer pattern\n"
    "  frame RECORDING... --index N [-o OUT] [--at X,Y]...\n"
    "                      read frame N; save it (.bmp the picture as shown, .png/.tif 16-bit\n"
    "                      full depth); --at prints the full-depth samples and the 8-bit view B G R\n"
    "  align RECORDING... [--points FILE.lap] [-o RESULTS.csv]\n"
    "                      open, place points (or load them), align every frame; the CSV has a\n"
    "                      row per frame and point: frame, point, x, y, raw shift x and y,\n"
    "                      quality, difference, replaced; --report FILE adds every frame's quality\n"
    "  frames RECORDING... [--points FILE.lap]\n"
    "                      align, apply the limit and print every frame's rank, quality (also\n"
    "                      relative to the best), point 1's difference and whether it would be\n"
    "                      stacked (with --json as one object)\n"
    "  stack RECORDING... [--points FILE.lap | --no-align] -o OUT\n"
    "                      open, place points, align, limit (the limit controls), stack, save the\n"
    "                      stack image: .bmp or .jpg as shown, .fit 16-bit (one file a colour),\n"
    "                      .fitl (values x 128), .tif or .png 16-bit; --no-align stacks every frame\n"
    "                      unshifted (a master dark or flat: -o master-dark.fitl)\n"
    "                      --save-project NAME (also on align and process) keeps the alignment\n"
    "                      as NAME.L5P and NAME.L5D; --project NAME.L5P (stack, process) takes\n"
    "                      a kept alignment of the same recording instead of aligning anew\n"
    "  process RECORDING... [--points FILE.lap] [--auto-rgb-align] [--auto-balance] [--stretch]\n"
    "          [--crop X,Y,W,H | --resize WxH|FACTOR] [--mask FILE] [--wavelet FILE.lwv] -o OUT\n"
    "                      as stack, then sharpen the whole image with the wavelet controls\n"
    "                      (e.g. --set Layer1Slider=30) and save it (.bmp, .jpg, .fit, .tif, .png);\n"
    "                      --auto-rgb-align first finds the red and blue planes' shifts against\n"
    "                      green around the points (a colour stack; --set RDXSpin=... by hand);\n"
    "                      --auto-balance sets Rbalance, Gbalance, Bbalance from the picture;\n"
    "                      --stretch maps LovalSpin..Hivalspin of HistoChannel onto 0..255\n"
    "                      --crop X,Y,W,H saves only that part; --resize WxH or a factor (0.1..2)\n"
    "                      saves a resampled copy instead (.bmp, .jpg, .png; ResizeFilters picks\n"
    "                      the filter); turn and mirror with --set RxSpinEdit4=DEG, FlipXWave=1,\n"
    "                      FlipYWave=1; --mask FILE (BMP, PNG, TIFF, FITS) sharpens only where\n"
    "                      the picture is bright (its brightest part fully, black not at all);\n"
    "                      --wavelet FILE.lwv applies a saved wavelet scheme (after --set)\n"
    "                      An existing OUT is replaced only with --yes.\n"
    "  sharpen IMAGE [--wavelet FILE.lwv] [--auto-rgb-align] [--auto-balance] [--stretch]\n"
    "          [--crop X,Y,W,H | --resize WxH|FACTOR] [--mask FILE] -o OUT\n"
    "                      a picture made elsewhere (one BMP, JPEG, PNG, TIFF or FITS) taken as\n"
    "                      the stack and sharpened and finished as process does; 16-bit TIFF, PNG\n"
    "                      and FITS keep their depth in a .tif, .png or .fit OUT (process on one\n"
    "                      still does the same)\n"
    "  export RECORDING... [--points FILE.lap | --project NAME.L5P] [--order quality|time]\n"
    "          [--integrate N [--step 1|N]] -o OUT.avi|OUT.ser|OUT_%05d.bmp|OUT_%05d.png\n"
    "                      align and write every frame moved to its registered position (.avi with\n"
    "                      --set FourCCCombo=DIB |Y800|FFV1|MJPG, .ser lossless 8 or 16 bit,\n"
    "                      numbered .bmp; numbered .png are single-frame stacks, 16-bit);\n"
    "                      --integrate N writes stacks of N neighbouring frames instead (--step 1\n"
    "                      a moving average, --step N one stack per N frames)\n"
    "  points RECORDING... [--index N] -o FILE.lap\n"
    "                      place alignment points automatically on frame N (default 0), save them\n"
    "  settings            every control with its value, range, default and settings group\n"
    "  version             the program's version\n"
    "\n"
    "  batch --macro FILE [--jobs N] RECORDING...\n"
    "                      run a macro (a text file of commands, or macro-NAME.ini of the working\n"
    "                      folder) over the recordings as the batch window does; a recording that\n"
    "                      fails is reported and the run goes on (exit 1 at the end); --jobs N runs\n"
    "                      N recordings side by side, each with Cores / N workers\n"
    "  demo [--out DIR]    render the sample recording, process it, and compare the results with\n"
    "                      the undistorted scene (default DIR: lumivane-demo)\n"
    "\n"
    "Exit codes: 0 done; 1 the work failed or was cancelled (Ctrl+C; message on stderr); 2 the\n"
    "command line is wrong; 3 done, but frames that could not be read were skipped (each named on\n"
    "stderr and listed under \"skipped_frames\" in the --report file).\n";

// Parsing does not stop at --help or -h, so a bad option after --help still throws. Only the last
// value of a repeated single-value option is kept, while every --set and --cores is appended to
// Sets.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  // Steps i past the consumed value, so the loop does not read that value again; it throws when
  // the option is the last word.
  auto value = [&](size_t& i, const std::string& option) -> std::string {
    if (i + 1 >= args.size()) throw UsageError(option + " needs a value");
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Once the command is known, every later word is passed through unchecked, even one spelled
    // like a global option. "lumivane-cli align x --json" hands --json to align's parser, which
    // rejects it as an unknown option.
    if (!cl.Command.empty()) {
      cl.Arguments.push_back(a);
      continue;
    }
    // The raw copy is made before the option is checked or its value taken. It stores the option
    // and, except for --yes, --quiet, --json, --help and -h, the word after it, so a reader can
    // skip an option with its value in one step.
    if (a.size() > 1 && a[0] == '-') {
      cl.GlobalArguments.push_back(a);
      if (i + 1 < args.size() && a != "--yes" && a != "--quiet" && a != "--json" && a != "--help" && a != "-h")
        cl.GlobalArguments.push_back(args[i + 1]);
    }
    // Each option with a value takes it through value, which moves i past it; a missing value
    // throws before any field is set.
    if (a == "--appdir") {
      cl.AppDir = value(i, a);
    } else if (a == "--preset") {
      cl.Preset = value(i, a);
    } else if (a == "--set") {
      std::string kv = value(i, a);
      auto eq = kv.find('=');
      // Refuses a value with no '=' and one that starts with '=', such as "=5". "NAME=" is
      // accepted with an empty value, and only the first '=' splits, so "A=b=c" gives name A and
      // value "b=c".
      if (eq == std::string::npos || eq == 0) throw UsageError("--set needs NAME=VALUE, got \"" + kv + "\"");
      cl.Sets.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (a == "--cores") {
      // --cores is stored as a Cores entry in Sets, keeping its place in order among the --set
      // entries.
      cl.Sets.emplace_back("Cores", value(i, a));
    } else if (a == "--yes") {
      cl.Yes = true;
    } else if (a == "--quiet") {
      cl.Quiet = true;
    } else if (a == "--json") {
      cl.Json = true;
    } else if (a == "--report") {
      cl.Report = value(i, a);
    } else if (a == "--gamma-curve") {
      cl.GammaCurve = value(i, a);
    } else if (a == "--frames") {
      cl.Frames = value(i, a);
    } else if (a == "--dark") {
      cl.Dark = value(i, a);
    } else if (a == "--flat") {
      cl.Flat = value(i, a);
    } else if (a == "--debayer") {
      const std::string v = value(i, a);
      // An empty result means the text was not a recognised pattern or "off", and it becomes a
      // usage error.
      cl.Debayer = input::ParseDebayerChoice(v);
      if (!cl.Debayer) throw UsageError("--debayer needs RGGB, GRBG, GBRG, BGGR or off, got \"" + v + "\"");
    } else if (a == "--help" || a == "-h") {
      cl.Help = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option " + a);
    } else {
      // The first plain word becomes the command; from the next word on, the branch at the top of
      // the loop applies.
      cl.Command = a;
    }
  }
  return cl;
}

}  // namespace lumivane::cli

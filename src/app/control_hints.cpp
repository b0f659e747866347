/*
 * Holds a compile-time table that pairs control object names with hint texts. ControlHints returns
 * the whole table, and HintFor finds one name's hint by binary search. The static_asserts fail the
 * build when an edit leaves the table out of byte order or repeats a name, since the search
 * depends on both.
 */
#include "app/control_hints.hpp"

#include <algorithm>
#include <iterator>

namespace lumivane {

namespace {

// Keep sorted by Name (byte order, upper case before lower case); HintFor relies on it.
constexpr ControlHint kHints[] = {
    {"ActiveImageinfo", "When Active this will add all checked options to the filename"},
    // While the recording is loaded and not yet limited. After a limit the button is disabled and
    // its hint becomes "After pressing limit this function is disabled, please load a set of images".
    {"AlignButton", "Press to start image alignment"},
    {"AligntoWavelet1", "When active pressing ALIGN will Align, Limit and Stack the images automatically"},
    {"AutoDetectColour", "When Active a recording opens in colour or in black-and-white as it looks, without asking"},
    {"AviSortRecord", "When Active \"Sort AVIs\" orders the video files by their file dates, else by their names"},
    {"Avidebay", "Debayer the image using the debayer-setting"},
    {"BlockScan1", "Size of the area used during alignment for each Alignpoint"},
    {"Blueshow", "When active, the blue colour will be visible"},
    {"Colourstack", "When Active processing will be done for Red/Green/Blue layers"},
    {"Compare_Panel", "This panel allows you to inspect differences using different processing settings"},
    // Replaced at start-up by the hint that compares the setting with the processor count.
    {"Cores", "Cores used for multicore processing"},
    {"CorrectGeometryCheckbox",
     "When Active this will move the initial alignpoints to the average geometry (default=ON)"},
    {"DarkframeAdjust", "This can be used to increase/decrease the effect of a darkframe"},
    {"Datetimeedit", "Date and time of the recording (yyyymmdd_hhmmss), part of the image-info name"},
    {"Drizzling",
     "When Active, Stacking will be done using drizzling and the drizzlingfactor creating a 2x enlarged final "
     "image"},
    {"FeatherClip", "Create a smooth zone between mask and non-masked areas"},
    {"Filter_Panel", "These filters can be used during alignment, filtering will slowdown processing"},
    {"Fittifstretch", "Stretch the intensity levels of FITS and TIFF files on opening: ask each time, always or never"},
    {"FlatDarkReferenceMenu", "Load Flat/Dark/Referenceframe"},
    {"Gamma1spin", "Changing the gamma-value will erase user specified curves"},
    {"Greenshow", "When active, the green colour will be visible"},
    {"HighIntensity", "Highest average intensity for Alignpoint-area"},
    {"Histogram_Panel", "This shows a histogram of the processed image"},
    {"Histostretch", "When Active this will stretch the image-contrast to use the whole intensity-range (0-255)"},
    {"HoldWavelets", "When Active the layer weights are kept instead of being reset to 1.0"},
    // Its label reads "During stacking the recorded shifts of the nearest X alignpoints are used".
    {"IDWPts",
     "This controls the number of nearby alignpoints used to calculate the position of a pixel in the stacked "
     "image"},
    {"KeepSerBits",
     "When Active a stack of a SER file deeper than 8 bits keeps the file's bit depth instead of stretching to its brightest value"},
    {"LimitMethod", "Choose the method to select frames for stacking"},
    {"LoadReference", "Load an image to use as a referenceframe (needs to be the same size as the original)"},
    {"LowIntensity", "Lowest average intensity for alignpoint-area"},
    {"MaskUsed", "This activates the mask using the current settings"},
    {"MatrixEdgesetting", "The space between alignpoints and the edge of the image"},
    {"MaxMove", "Maximum allowed movement in pixels between Alignpoints"},
    {"MaxMultiScalePoints", "Set max. number of Alignpoints for MultiScale Alignment"},
    {"Multi_QualSlider", "Press space to show the active frame"},
    {"MultipleAVIsortontime",
     "When several AVI files are opened together they follow one another by file date, else by name"},
    {"NoALignButton", "This will skip alignment and allow you to stack frames"},
    {"Normalize", "Normalizing minimizes fluctations in image-brightness during alignment"},
    {"Objectnameedit", "Name of the object; saved pictures are named after it"},
    {"PURE_RAWDSLR", "When active RAW-DSLR can be debayered at 16bits during stacking"},
    {"PixFrac", "The drizzlefactor controls the size of the \"droplets\" during drizzling"},
    {"PreStretch", "Stretch the histogram of the image"},
    {"Pregamma", "Use a gamma-value to change the image-contrast"},
    {"ProjectLoad", "Load a project with a defaultname"},
    // Switching to the Align tab with alignment data present re-enables the two save items with the
    // hints "Save project data with default name" and "Save project data and specify name".
    {"ProjectSave", "Save a project using a default name"},
    {"ProjectSaver", "Save a project with a user-specified name"},
    {"Pure_RAWDSLR1", "When active RAW-DSLR can be debayered at 16bits during stacking"},
    {"Rawdark", "Use a RAW(DSLR)-darkframe"},
    {"ReactivateAlignEstimate",
     "This will re-activate the Estimate/Alignbuttons after Alignment, be aware that you will need to align "
     "again"},
    {"Redshow", "When active, the red colour will be visible"},
    {"Resampled", "When Active, stacking will be done using 8 bits to create a larger stacked image"},
    {"Resamplespin", "The resamplefactor controls the size of the stacked image"},
    {"ResetWaveletbutton", "Restore the default wavelet-filters"},
    {"ScanFramesbutton1",
     "This will do a fast alignment (5 alignpoints) to estimate the area visible on all frames"},
    {"Setfilterlayers", "This will set wavelet-filters for all layers"},
    {"ShowAlignData", "When Active after aligning this will show alignmentinformatio"},
    {"ShowGraphbox1", "When Active a graph with alignment information will be available"},
    {"ShowROI", "Show the region of interest over the picture, to move or resize it"},
    {"Showstackgraph",
     "When Active this will show graphs for each alignpoint showing information about alignment and "
     "image-quality"},
    {"UseReference", "Use a loaded referenceframe during alignment"},
    {"UseScanFrames", "When active the alignpoints (when using estimate) will be kept inside the scanframe-area"},
    {"Zoom_Panel", "This is the zoom-window for the processing area"},
    {"Zoomresample", "Set the enlargement to display in the zoomed area"},
    {"debayergroup", "Select the correct Debayer method"},
    {"negative", "Use a negative image during alignment"},
};

// Compares bytes through string_view, so capitals sort before lower case: "Zoomresample" comes
// before "debayergroup", which is why the lower-case names come last. Being constexpr, it can be
// used in the static_asserts below.
constexpr bool ByName(const ControlHint& a, const ControlHint& b) {
  return std::string_view(a.Name) < std::string_view(b.Name);
}

// std::is_sorted is constexpr since C++20, so a misplaced entry stops compilation. Example:
// putting "Alpha" after "AviSortRecord" fails, since "Al" sorts before "Av".
static_assert(std::is_sorted(std::begin(kHints), std::end(kHints), ByName), "kHints must stay sorted by Name");
// Comparing neighbours is enough because the table is sorted, so any repeated names would sit next
// to each other. The sort check uses strict less-than and lets equal neighbours through, so this
// check is the one that rejects them.
static_assert(std::adjacent_find(std::begin(kHints), std::end(kHints),
                                 [](const ControlHint& a, const ControlHint& b) {
                                   return std::string_view(a.Name) == std::string_view(b.Name);
                                 }) == std::end(kHints),
              "kHints names must be unique");

}  // namespace

// The span views the static array, so it holds for the whole program and nothing is copied.
std::span<const ControlHint> ControlHints() { return kHints; }

const char* HintFor(std::string_view name) {
  // The comparator takes the table entry first and the searched name second, as lower_bound needs.
  // The result is the first entry whose name is not less than the one sought.
  const auto* it = std::lower_bound(std::begin(kHints), std::end(kHints), name,
                                    [](const ControlHint& h, std::string_view n) { return std::string_view(h.Name) < n; });
  // The end check comes first, so nothing is read past the table when the name sorts after every
  // entry, e.g. "zoom" after "negative". Matching is exact and case-sensitive: "Cores" gives its
  // hint, but "Corez" lands on "CorrectGeometryCheckbox", differs and gives null, and "avidebay"
  // does not find "Avidebay". A returned text lives in static storage.
  return it != std::end(kHints) && std::string_view(it->Name) == name ? it->Hint : nullptr;
}

}  // namespace lumivane

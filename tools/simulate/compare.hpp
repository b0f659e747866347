// How close a result (a stack, a sharpened image, a single frame) comes to the simulator's
// undistorted reference: PSNR and SSIM over the area both show, after the best global
// shift between them and a least-squares match of brightness.
//
// Both images are taken as grey brightness 0 .. 1, each scaled by its own full scale
// (255 for 8 bits, 65535 for 16 bits, 1 for floating point). A result need not use the same
// scale as the reference (a 16-bit stack of an 8-bit recording spans 0 .. 65025, and its
// range follows the stack's display range), so the result is mapped onto the reference by
// the gain and offset that fit it best in the least-squares sense before the figures are
// taken, unless the caller asks for the raw scale.
#pragma once
#include <string>

#include <opencv2/core.hpp>

namespace lumivane::simulate {

// Grey CV_32F brightness 0 .. 1 of an image of 1, 3 (B G R) or 4 (B G R A) channels:
// 0.299 R + 0.587 G + 0.114 B, divided by the full scale of the depth (8U, 16U, 32F, 64F).
// Throws Error for other depths or channel counts.
cv::Mat GreyUnit(const cv::Mat& image);
// An image file of any bit depth read as it is stored, then GreyUnit. Throws Error naming
// the file when it cannot be read.
cv::Mat ReadGreyUnit(const std::string& path);

// PSNR in dB of two CV_32F images of the same size for a peak of 1.0; +infinity when they
// are equal.
double Psnr(const cv::Mat& a, const cv::Mat& b);
// Mean SSIM of two CV_32F images of brightness 0 .. 1 of the same size: Gaussian windows of
// 11 x 11 pixels, sigma 1.5, C1 = 0.01^2, C2 = 0.03^2, averaged over the windows that lie
// wholly inside the images. Throws Error when the images are smaller than one window.
double Ssim(const cv::Mat& a, const cv::Mat& b);

// Where `moved` shows the content of `still` (CV_32F, same size): moved(p) ~ still(p - d).
// Phase correlation of the two images, each less its mean and under a Hann window, gives the
// start; Gauss-Newton steps on moved(p) ~ gain * still(p - d) + offset over the inner area
// settle the fraction of a pixel (the shift that leaves the least squared difference).
cv::Point2d GlobalShift(const cv::Mat& still, const cv::Mat& moved);

struct CompareOptions {
  int Crop = 16;         // pixels left out at every border, besides the shift
  bool FitGain = true;   // map the result onto the reference by a least-squares gain and offset
};

struct Comparison {
  double Psnr = 0;                // dB, peak 1.0; +infinity for identical images
  double Ssim = 0;
  double ShiftX = 0, ShiftY = 0;  // where the result shows the reference: result(p) ~ reference(p - shift)
  double Gain = 1, Offset = 0;    // reference ~ Gain * result + Offset over the compared area
  int Width = 0, Height = 0;      // the compared area
};

// Compares grey CV_32F images (GreyUnit): when their sizes differ, both are first cut about
// their centres to the size they share; then the reference is moved onto the result by
// GlobalShift (Lanczos-3; it is the one free of noise), `Crop` pixels plus the shift rounded up
// are left out at every border, the gain and offset are fitted and PSNR and SSIM taken. Throws
// Error when the area left is smaller than one SSIM window.
Comparison Compare(const cv::Mat& result, const cv::Mat& reference, const CompareOptions& options = {});
// The same for two image files.
Comparison CompareFiles(const std::string& result, const std::string& reference, const CompareOptions& options = {});

}  // namespace lumivane::simulate

// Checks a screenshot: the expected size, not blank (near-uniform), and the
// average colour of named regions. Usage:
//   screenshot_check PNG WIDTH HEIGHT [X,Y,W,H=#RRGGBB~TOLERANCE ...]
// Regions are pixels from the top-left; the tolerance is per channel, 0..255.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <stb/stb_image.h>

namespace {

// Loads one picture as RGB and counts failures from three kinds of check: its size, its colour
// spread and the average colour of the regions given as arguments. ParseRegion() turns an argument
// into a Region, and main() checks that it fits the picture before reading its pixels. A failed
// check does not stop the others, so one run reports them all. The exit status is 0 when all pass,
// 1 for a failure or an unreadable picture, and 2 for too few arguments.
struct Region {
    int x = 0, y = 0, w = 0, h = 0;
    int rgb[3] = {0, 0, 0};
    int tolerance = 0;
};

bool ParseRegion(const char* text, Region& r) {
    unsigned colour = 0;
    int consumed = 0;
    // %n is not counted in the result, so six means all values were read. It records where reading
    // stopped, and anything left there makes the region bad.
    if (std::sscanf(text, "%d,%d,%d,%d=#%6x~%d%n", &r.x, &r.y, &r.w, &r.h, &colour, &r.tolerance,
                    &consumed) != 6 ||
        text[consumed] != '\0' || r.w <= 0 || r.h <= 0 || r.tolerance < 0)
        return false;
    // For #FF8000 the three shifts give 255, 128 and 0.
    r.rgb[0] = static_cast<int>(colour >> 16 & 0xFF);
    r.rgb[1] = static_cast<int>(colour >> 8 & 0xFF);
    r.rgb[2] = static_cast<int>(colour & 0xFF);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PNG WIDTH HEIGHT [X,Y,W,H=#RRGGBB~TOLERANCE ...]\n", argv[0]);
        return 2;
    }
    int width = 0, height = 0, channels = 0;
    // The final 3 makes stb convert to three bytes per pixel whatever the file holds, which the `*
    // 3 + c` indexing relies on.
    unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, 3);
    if (!pixels) {
        std::fprintf(stderr, "FAIL: cannot read '%s': %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    int failures = 0;
    int wantWidth = std::atoi(argv[2]), wantHeight = std::atoi(argv[3]);
    if (width != wantWidth || height != wantHeight) {
        std::fprintf(stderr, "FAIL: size %dx%d, expected %dx%d\n", width, height, wantWidth, wantHeight);
        ++failures;
    }

    // Blank: every channel's spread over the picture is tiny.
    double sum[3] = {}, squares[3] = {};
    size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            double v = pixels[i * 3 + c];
            sum[c] += v;
            squares[c] += v * v;
        }
    // This is the largest standard deviation of the three channels. Half the pixels at 0 and half
    // at 20 give 200 - 10 * 10 = 100, so a spread of 10, which passes. The inner max keeps a
    // rounding error below zero out of sqrt.
    double spread = 0;
    for (int c = 0; c < 3; ++c) {
        double mean = sum[c] / static_cast<double>(count);
        spread =
            std::max(spread, std::sqrt(std::max(0.0, squares[c] / static_cast<double>(count) - mean * mean)));
    }
    if (spread < 6) {
        std::fprintf(stderr, "FAIL: the picture is blank (colour spread %.1f)\n", spread);
        ++failures;
    }

    for (int a = 4; a < argc; ++a) {
        Region r;
        if (!ParseRegion(argv[a], r)) {
            std::fprintf(stderr, "FAIL: bad region '%s' (want X,Y,W,H=#RRGGBB~TOLERANCE)\n", argv[a]);
            ++failures;
            continue;
        }
        // A region may touch the edge: in a picture 100 wide, x 90 with width 10 fits and width 11
        // does not.
        if (r.x < 0 || r.y < 0 || r.x + r.w > width || r.y + r.h > height) {
            std::fprintf(stderr, "FAIL: region '%s' is outside the %dx%d picture\n", argv[a], width, height);
            ++failures;
            continue;
        }
        double average[3] = {};
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                for (int c = 0; c < 3; ++c)
                    average[c] += pixels[(static_cast<size_t>(y) * width + x) * 3 + c];
        bool ok = true;
        for (int c = 0; c < 3; ++c) {
            average[c] /= static_cast<double>(r.w) * r.h;
            // The unrounded average is compared, so 100.4 against 100 fails at tolerance 0
            // although both print as 64.
            ok = ok && std::abs(average[c] - r.rgb[c]) <= r.tolerance;
        }
        std::fprintf(ok ? stdout : stderr, "%s: region %s averages #%02X%02X%02X\n", ok ? "ok" : "FAIL",
                     argv[a], static_cast<int>(average[0] + 0.5), static_cast<int>(average[1] + 0.5),
                     static_cast<int>(average[2] + 0.5));
        failures += !ok;
    }
    stbi_image_free(pixels);
    std::printf("%s: %d failed check(s)\n", argv[1], failures);
    return failures ? 1 : 0;
}

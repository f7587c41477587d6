// Draws the launch cover's and the first-run guide's shipped pictures: plain coloured
// pages with a simple mark, small on purpose. WebP for the pictures the app decodes as
// WebP, PNG (@2x) for the launch-image assets.
//
//   g++ -std=c++20 -O2 tools/artwork/launch-artwork.cpp $(pkg-config --cflags --libs libwebp) -lz \
//       -o /tmp/launch-artwork && /tmp/launch-artwork app/Resources

#include <webp/encode.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// An opaque RGBA picture in memory, four bytes a pixel, rows from the top with no padding. Both
// writers below rely on that layout.
struct Canvas {
    int w, h;
    std::vector<std::uint8_t> rgba;
    Canvas(int w_, int h_, std::uint32_t rgb)
        : w(w_), h(h_), rgba(static_cast<size_t>(w_) * h_ * 4) {
        // Runs after w and h are set, since fill clips against them.
        fill(0, 0, w, h, rgb);
    }
    void fill(int x0, int y0, int x1, int y1, std::uint32_t rgb) {
        // Clipped to the canvas, with x1 and y1 exclusive, so a rectangle may hang over an edge.
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) put(x, y, rgb);
    }
    void disc(double cx, double cy, double r, std::uint32_t rgb) {
        // Tests each pixel's centre against the radius, so edges are hard, with no blending.
        // Scanning only the canvas keeps a disc that crosses the edge in range.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) put(x, y, rgb);
    }
    // Does no bounds check: x must be in 0..w-1 and y in 0..h-1, which fill and disc ensure.
    void put(int x, int y, std::uint32_t rgb) {
        auto* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = rgb >> 16;
        p[1] = (rgb >> 8) & 0xFF;
        p[2] = rgb & 0xFF;
        p[3] = 0xFF;
    }
};

void writeFile(const std::string& path, const std::uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
}

void writeWebP(const std::string& path, const Canvas& c) {
    std::uint8_t* out = nullptr;
    // Lossless keeps the flat colours exact. The encoder allocates the output, so it is released
    // with WebPFree once the file is written.
    size_t size = WebPEncodeLosslessRGBA(c.rgba.data(), c.w, c.h, c.w * 4, &out);
    writeFile(path, out, size);
    WebPFree(out);
}

// Appends v with its high byte first, the order PNG requires: 75 becomes 00 00 00 4B.
void u32(std::string& s, std::uint32_t v) {
    for (int i = 24; i >= 0; i -= 8) s.push_back(static_cast<char>(v >> i));
}

// The length counts only the data, while the checksum covers the type and the data. That is why
// the two are joined in body before crc32 runs.
void chunk(std::string& png, const char* type, const std::string& data) {
    u32(png, data.size());
    std::string body = std::string(type, 4) + data;
    png += body;
    u32(png, crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
}

void writePng(const std::string& path, const Canvas& c) {
    std::string raw;
    for (int y = 0; y < c.h; ++y) {
        // Each PNG row starts with a filter byte; 0 means the row's bytes are stored unfiltered.
        raw.push_back(0);
        raw.append(reinterpret_cast<const char*>(&c.rgba[static_cast<size_t>(y) * c.w * 4]),
                   c.w * 4);
    }
    // compressBound gives the worst-case size for the buffer. compress2 then replaces size with
    // the length really used, and the resize below drops the unused tail.
    uLongf size = compressBound(raw.size());
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              raw.size(), 9);
    z.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n", ihdr;
    u32(ihdr, c.w);
    u32(ihdr, c.h);
    // Bit depth 8, colour type 6 (RGBA), then default compression, default filtering and no
    // interlace. The explicit length 5 is needed because the bytes contain zeros, which would end
    // a plain C string.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    writeFile(path, reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
}

// A cover page: background, a gold coin mark and a ground band.
Canvas page(int w, int h, std::uint32_t bg, std::uint32_t mark, int dots) {
    Canvas c(w, h, bg);
    // The second disc, in the background colour, hollows the first into a ring. At width 75 the
    // radii are 13.5 and 9, leaving a band 4.5 pixels thick.
    c.disc(w / 2.0, h * 0.38, w * 0.18, mark);
    c.disc(w / 2.0, h * 0.38, w * 0.12, bg);
    // The row grows rightwards from 0.35 of the width in steps of 0.1, so four dots end at 0.65
    // and a single dot sits left of centre.
    for (int i = 0; i < dots; ++i) c.disc(w * (0.35 + 0.1 * i), h * 0.7, w * 0.025, mark);
    // The top edge is truncated to a whole row: at height 133, 117.04 becomes 117 and the band is
    // 16 rows high.
    c.fill(0, h * 0.88, w, h, 0x373737);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "app/Resources";
    // Pictures are kept small (a tenth of the screen's pixels); the view scales them.
    const std::uint32_t guideColours[] = {0xFDF6E3, 0xF3E9D2, 0xEDE0C0, 0xC8A556};
    // Each guide page is drawn at two heights and carries i + 1 dots, so the dots tell which page
    // it is. The darker mark colour still shows on the last page, whose ground is the gold the
    // other covers use for their mark.
    for (int i = 0; i < 4; ++i) {
        writeWebP(dir + "/guide_" + std::to_string(i) + "~1334h.webp",
                  page(75, 133, guideColours[i], 0x976A01, i + 1));
        writeWebP(dir + "/guide_" + std::to_string(i) + "~2436h.webp",
                  page(75, 162, guideColours[i], 0x976A01, i + 1));
    }
    writeWebP(dir + "/loading750x1334.webp", page(75, 133, 0xFFFFFF, 0xC8A556, 0));
    writeWebP(dir + "/loading1125x2343.webp", page(75, 156, 0xFFFFFF, 0xC8A556, 0));
    writeWebP(dir + "/launch_birthday750x1334.webp", page(75, 133, 0xFCE4E4, 0xD0312D, 3));
    writeWebP(dir + "/launch_birthday1125x2343.webp", page(75, 156, 0xFCE4E4, 0xD0312D, 3));
    struct {
        const char* name;
        int w, h;
    } launch[] = {{"LaunchImage-700", 32, 48},
                  {"LaunchImage-700-568h", 32, 57},
                  {"LaunchImage-800-667h", 38, 67},
                  {"LaunchImage-800-Portrait-736h", 41, 74},
                  {"LaunchImage-1100-Portrait-2436h", 38, 81}};
    // These pages have no dots. The sizes in the table are the pixels written; the @2x suffix does
    // not double them.
    for (const auto& l : launch)
        writePng(dir + "/" + l.name + "@2x.png", page(l.w, l.h, 0xFFFFFF, 0xC8A556, 0));
    return 0;
}

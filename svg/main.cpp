// clothoid-svg: draws point lists of the clothoid tool together with their
// reference-point file as an SVG picture, in the orientation a CAD user
// sees: the first number of each line (y) across, to the right, and the
// second (x) upwards.  The start point hp1 is a ring, the direction of the
// initial tangent (from hp1 towards hp2) an arrow, every point a dot, and
// every point list one polyline.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/number.h"
#include "driver/reader.h"

namespace {

const char* const usage_text =
    "usage: clothoid-svg [-o OUT.svg] [-t TITLE] [--equal] REFFILE LIST[=LABEL]...\n"
    "\n"
    "Draws the point lists LIST (files of lines \"pt Y X\", such as temp.txt)\n"
    "and the reference-point file REFFILE (lines \"hp1 Y X\" and \"hp2 Y X\") as\n"
    "SVG, on standard output or into OUT.svg.  The first number of each line\n"
    "runs across to the right, the second upwards, as in the CAD drawing.\n"
    "Each list is labelled LABEL, or its file name.\n"
    "\n"
    "  -o OUT.svg  write the picture into OUT.svg\n"
    "  -t TITLE    a title above the picture\n"
    "  --equal     the same scale across and upwards, however narrow the\n"
    "              picture gets; without it a narrow picture is widened and\n"
    "              the picture says by how much\n";

// A point as the CAD drawing shows it: h is the first number of a line
// (y), drawn across; v the second (x), drawn upwards.
struct dot {
    double h;
    double v;
};

struct point_list {
    std::string label;
    std::vector<dot> dots;
};

void complain(const std::string& text)
{
    std::fprintf(stderr, "clothoid-svg: %s\n", text.c_str());
}

std::vector<std::string> tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string t;
    while (in >> t) {
        out.push_back(t);
    }
    return out;
}

// Reads the "pt Y X" lines of a point list; other lines are skipped.
bool read_list(const std::string& path, std::vector<dot>& dots)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        complain("cannot open " + path);
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const auto t = tokens(line);
        if (t.empty() || t[0] != "pt") {
            continue;
        }
        if (t.size() < 3) {
            complain(path + ": line " + std::to_string(n) + " has no two numbers (pt Y X)");
            return false;
        }
        const driver::number y = driver::to_number(t[1]);
        const driver::number x = driver::to_number(t[2]);
        if (y.overflow || x.overflow) {
            complain(path + ": line " + std::to_string(n) + " has a number beyond the range of a double");
            return false;
        }
        dots.push_back({y.value, x.value});
    }
    if (dots.empty()) {
        complain(path + ": no \"pt\" line");
        return false;
    }
    return true;
}

bool hp_usable(const std::string& path, const char* keyword, const driver::hp_line& line)
{
    if (!line.seen || line.values < 2 || !line.overflow.empty()) {
        complain(path + ": no usable \"" + keyword + " Y X\" line");
        return false;
    }
    return true;
}

std::string xml_text(std::string_view s)
{
    std::string out;
    for (const char c : s) {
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

// A screen coordinate, to two decimals (the C locale: the program never
// changes it).
std::string px(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A tick label: whole numbers without decimals.
std::string tick_text(double v, double step)
{
    char buf[32];
    if (std::fabs(v) < step * 1e-9) {
        v = 0.0;
    }
    if (step >= 1.0) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%g", v);
    }
    return buf;
}

// The smallest of 1, 2, 5 times a power of ten that is at least raw.
double nice_step(double raw)
{
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * mag >= raw * (1 - 1e-12)) {
            return m * mag;
        }
    }
    return 10.0 * mag;
}

// The largest of 1, 2, 5 times a power of ten that is at most raw (>= 1).
double nice_floor(double raw)
{
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double best = mag;
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * mag <= raw * (1 + 1e-12)) {
            best = m * mag;
        }
    }
    return best;
}

const char* const palette[] = {"#1f4e9c", "#c0392b", "#2e8b57", "#8e44ad", "#d68910", "#5d6d7e"};

// How data coordinates map onto the picture.
struct view {
    double hmin, vmax;  // data at the top left corner of the plot
    double kh, kv;      // pixels per drawing unit across and upwards
    double left, top;   // pixel position of the plot's top left corner
    double sx(double h) const { return left + (h - hmin) * kh; }
    double sy(double v) const { return top + (vmax - v) * kv; }
};

struct picture {
    std::string title;
    bool equal = false;
    dot hp1{}, hp2{};
    std::vector<point_list> lists;
};

// The data bounds: the lists and hp1 (hp2 only gives the direction and may
// lie far away).
struct bounds {
    double hmin, hmax, vmin, vmax;
};

bounds bounds_of(const picture& pic)
{
    bounds b{pic.hp1.h, pic.hp1.h, pic.hp1.v, pic.hp1.v};
    for (const auto& l : pic.lists) {
        for (const auto& d : l.dots) {
            b.hmin = std::min(b.hmin, d.h);
            b.hmax = std::max(b.hmax, d.h);
            b.vmin = std::min(b.vmin, d.v);
            b.vmax = std::max(b.vmax, d.v);
        }
    }
    return b;
}

// The spread of the points fits in a double, so that a scale can be found.
bool drawable(const picture& pic)
{
    const bounds b = bounds_of(pic);
    return std::isfinite(b.hmax - b.hmin) && std::isfinite(b.vmax - b.vmin);
}

std::string draw(const picture& pic)
{
    const double pad = 14.0;
    auto [hmin, hmax, vmin, vmax] = bounds_of(pic);
    double dh = hmax - hmin;
    double dv = vmax - vmin;
    if (!(dh > 0.0) && !(dv > 0.0)) {
        dh = dv = 1.0;
    } else if (!(dh > 0.0)) {
        dh = dv;
    } else if (!(dv > 0.0)) {
        dv = dh;
    }
    // A single point or a straight line along one axis: centre it.
    hmin = (hmin + hmax) / 2.0 - dh / 2.0;
    vmax = (vmin + vmax) / 2.0 + dv / 2.0;

    // One scale for both axes, the longer side 560 pixels, unless that makes
    // the narrow side shorter than 160 pixels: then the narrow axis gets a
    // round multiple of that scale, bringing it towards 280 pixels.
    const double k = 560.0 / std::max(dh, dv);
    double kh = k, kv = k, stretch = 1.0;
    const double narrow = std::min(dh, dv) * k;
    if (!pic.equal && narrow < 160.0) {
        stretch = nice_floor(280.0 / narrow);
        (dh < dv ? kh : kv) = k * stretch;
    }
    const double pw = dh * kh + 2 * pad;
    const double ph = dv * kv + 2 * pad;

    const double left = 78.0;
    const double top = pic.title.empty() ? 20.0 : 48.0;
    const view vw{hmin - pad / kh, vmax + pad / kv, kh, kv, left, top};
    const double legend_x = left + pw + 26.0;
    const double width = legend_x + 230.0;
    const double height = std::max(top + ph + 62.0, top + 300.0 + 38.0 * static_cast<double>(pic.lists.size()));

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(width) + "\" height=\"" + px(height) +
         "\" viewBox=\"0 0 " + px(width) + " " + px(height) +
         "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" font-size=\"13\">\n";
    s += "<defs><marker id=\"head\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"6\" markerHeight=\"6\" "
         "orient=\"auto-start-reverse\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#000\"/></marker></defs>\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    if (!pic.title.empty()) {
        s += "<text x=\"" + px(left) + "\" y=\"28\" font-size=\"17\" font-weight=\"bold\">" + xml_text(pic.title) +
             "</text>\n";
    }

    // Grid, ticks and axis titles.
    const double x0 = left, x1 = left + pw, y0 = top, y1 = top + ph;
    s += "<g class=\"grid\" stroke=\"#e2e2e2\" stroke-width=\"1\">\n";
    std::string labels;
    // Ticks by index, at most 40 on an axis: where the values are large
    // against their spread, adding a step need not change a double.
    const double sth = nice_step(90.0 / kh);
    const double h0 = std::ceil(vw.hmin / sth);
    for (int i = 0; i < 40 && vw.sx((h0 + i) * sth) <= x1 + 1e-9; ++i) {
        const double h = (h0 + i) * sth;
        s += "<line x1=\"" + px(vw.sx(h)) + "\" y1=\"" + px(y0) + "\" x2=\"" + px(vw.sx(h)) + "\" y2=\"" + px(y1) +
             "\"/>\n";
        labels += "<text x=\"" + px(vw.sx(h)) + "\" y=\"" + px(y1 + 17) + "\" text-anchor=\"middle\">" +
                  tick_text(h, sth) + "</text>\n";
    }
    const double stv = nice_step(70.0 / kv);
    const double v0 = std::floor(vw.vmax / stv);
    for (int i = 0; i < 40 && vw.sy((v0 - i) * stv) <= y1 + 1e-9; ++i) {
        const double v = (v0 - i) * stv;
        s += "<line x1=\"" + px(x0) + "\" y1=\"" + px(vw.sy(v)) + "\" x2=\"" + px(x1) + "\" y2=\"" + px(vw.sy(v)) +
             "\"/>\n";
        labels += "<text x=\"" + px(x0 - 6) + "\" y=\"" + px(vw.sy(v) + 4) + "\" text-anchor=\"end\">" +
                  tick_text(v, stv) + "</text>\n";
    }
    s += "</g>\n";
    s += "<rect x=\"" + px(x0) + "\" y=\"" + px(y0) + "\" width=\"" + px(pw) + "\" height=\"" + px(ph) +
         "\" fill=\"none\" stroke=\"#888\"/>\n";
    s += "<g class=\"ticks\" fill=\"#555\" font-size=\"11\">\n" + labels + "</g>\n";
    s += "<text x=\"" + px((x0 + x1) / 2) + "\" y=\"" + px(y1 + 36) +
         "\" text-anchor=\"middle\">y (first number) \u2192</text>\n";
    s += "<text transform=\"translate(" + px(18) + "," + px((y0 + y1) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">x (second number) \u2192</text>\n";
    if (stretch != 1.0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "widened: the scale %s is %g times the scale %s", kh > kv ? "across" : "upwards",
                      stretch, kh > kv ? "upwards" : "across");
        s += "<text class=\"stretch\" x=\"" + px(x0) + "\" y=\"" + px(y1 + 54) + "\" font-size=\"11\" fill=\"#555\">" +
             buf + "</text>\n";
    }

    // The point lists: one polyline each, a dot on every point.
    for (std::size_t i = 0; i < pic.lists.size(); ++i) {
        const auto& l = pic.lists[i];
        const char* colour = palette[i % std::size(palette)];
        std::string pts;
        for (const auto& d : l.dots) {
            if (!pts.empty()) {
                pts += ' ';
            }
            pts += px(vw.sx(d.h)) + "," + px(vw.sy(d.v));
        }
        s += "<g class=\"list\" fill=\"" + std::string(colour) + "\">\n";
        s += "<title>" + xml_text(l.label) + "</title>\n";
        s += "<polyline points=\"" + pts + "\" fill=\"none\" stroke=\"" + colour +
             "\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
        for (const auto& d : l.dots) {
            s += "<circle cx=\"" + px(vw.sx(d.h)) + "\" cy=\"" + px(vw.sy(d.v)) + "\" r=\"3.2\"/>\n";
        }
        s += "</g>\n";
    }

    // The start point and the direction of the initial tangent, as the tool
    // takes it: from hp1 towards hp2, the x axis when they coincide.
    double ah = (pic.hp2.h - pic.hp1.h) * kh;
    double av = (pic.hp2.v - pic.hp1.v) * kv;
    if (ah == 0.0 && av == 0.0) {
        av = 1.0;
    }
    const double alen = std::hypot(ah, av);
    const double arrow = 70.0;
    const double sx = vw.sx(pic.hp1.h), sy = vw.sy(pic.hp1.v);
    const std::string ends = "x1=\"" + px(sx) + "\" y1=\"" + px(sy) + "\" x2=\"" + px(sx + ah / alen * arrow) +
                             "\" y2=\"" + px(sy - av / alen * arrow) + "\"";
    // A white edge keeps the arrow visible where it runs along a curve.
    s += "<line " + ends + " stroke=\"#fff\" stroke-width=\"6\" stroke-opacity=\"0.85\"/>\n";
    s += "<line class=\"tangent\" " + ends + " stroke=\"#000\" stroke-width=\"2.2\" marker-end=\"url(#head)\"/>\n";
    s += "<circle class=\"start\" cx=\"" + px(sx) + "\" cy=\"" + px(sy) +
         "\" r=\"6.5\" fill=\"none\" stroke=\"#000\" stroke-width=\"2\"/>\n";

    // Legend.
    double ly = top + 8.0;
    s += "<g class=\"legend\">\n";
    for (std::size_t i = 0; i < pic.lists.size(); ++i) {
        const char* colour = palette[i % std::size(palette)];
        s += "<line x1=\"" + px(legend_x) + "\" y1=\"" + px(ly) + "\" x2=\"" + px(legend_x + 28) + "\" y2=\"" + px(ly) +
             "\" stroke=\"" + colour + "\" stroke-width=\"2\"/>";
        s += "<circle cx=\"" + px(legend_x + 14) + "\" cy=\"" + px(ly) + "\" r=\"3.2\" fill=\"" + colour + "\"/>";
        s += "<text x=\"" + px(legend_x + 38) + "\" y=\"" + px(ly + 4.5) + "\">" + xml_text(pic.lists[i].label) +
             "</text>\n";
        ly += 24.0;
    }
    ly += 6.0;
    s += "<circle cx=\"" + px(legend_x + 14) + "\" cy=\"" + px(ly) +
         "\" r=\"6.5\" fill=\"none\" stroke=\"#000\" stroke-width=\"2\"/>";
    s += "<text x=\"" + px(legend_x + 38) + "\" y=\"" + px(ly + 4.5) + "\">start point hp1</text>\n";
    ly += 24.0;
    s += "<line x1=\"" + px(legend_x) + "\" y1=\"" + px(ly) + "\" x2=\"" + px(legend_x + 28) + "\" y2=\"" + px(ly) +
         "\" stroke=\"#000\" stroke-width=\"2.2\" marker-end=\"url(#head)\"/>";
    s += "<text x=\"" + px(legend_x + 38) + "\" y=\"" + px(ly + 4.5) + "\">initial tangent, hp1 to hp2</text>\n";

    // The axes of the drawing frame and the turn from x towards y, which is
    // clockwise in this orientation.
    const double cx = legend_x + 30.0, cy = ly + 100.0, r = 46.0;
    s += "<g class=\"axes\" stroke=\"#000\" stroke-width=\"1.4\" fill=\"none\">";
    s += "<line x1=\"" + px(cx) + "\" y1=\"" + px(cy) + "\" x2=\"" + px(cx) + "\" y2=\"" + px(cy - r - 14) +
         "\" marker-end=\"url(#head)\"/>";
    s += "<line x1=\"" + px(cx) + "\" y1=\"" + px(cy) + "\" x2=\"" + px(cx + r + 14) + "\" y2=\"" + px(cy) +
         "\" marker-end=\"url(#head)\"/>";
    s += "<path d=\"M" + px(cx + r * std::sin(0.35)) + "," + px(cy - r * std::cos(0.35)) + " A" + px(r) + "," + px(r) +
         " 0 0 1 " + px(cx + r * std::sin(1.25)) + "," + px(cy - r * std::cos(1.25)) +
         "\" stroke=\"#c0392b\" marker-end=\"url(#head)\"/>";
    s += "</g>\n";
    s += "<text x=\"" + px(cx - 14) + "\" y=\"" + px(cy - r - 18) + "\">x</text>";
    s += "<text x=\"" + px(cx + r + 18) + "\" y=\"" + px(cy + 5) + "\">y</text>";
    s += "<text x=\"" + px(cx + r * 0.78 + 6) + "\" y=\"" + px(cy - r * 0.78 - 4) +
         "\" fill=\"#c0392b\">+90\u00b0</text>\n";
    s += "<text x=\"" + px(legend_x) + "\" y=\"" + px(cy + 26) +
         "\" font-size=\"12\">angles turn from x towards y:</text>\n";
    s += "<text x=\"" + px(legend_x) + "\" y=\"" + px(cy + 42) + "\" font-size=\"12\">clockwise in this view</text>\n";
    s += "</g>\n";
    s += "</svg>\n";
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    picture pic;
    std::string out_path;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (a == "--equal") {
            pic.equal = true;
        } else if ((a == "-o" || a == "-t") && i + 1 < argc) {
            (a == "-o" ? out_path : pic.title) = argv[++i];
        } else if (a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1]))) {
            complain("unknown option " + a);
            std::fputs(usage_text, stderr);
            return 1;
        } else {
            args.push_back(a);
        }
    }
    if (args.size() < 2) {
        complain("a reference-point file and at least one point list are needed");
        std::fputs(usage_text, stderr);
        return 1;
    }

    driver::ref_reader reader;
    if (driver::read_ref_file(args[0].c_str(), reader) != driver::read_status::ok) {
        complain("cannot open " + args[0]);
        return 1;
    }
    if (!hp_usable(args[0], "hp1", reader.hp1()) || !hp_usable(args[0], "hp2", reader.hp2())) {
        return 1;
    }
    pic.hp1 = {reader.hp1().y, reader.hp1().x};
    pic.hp2 = {reader.hp2().y, reader.hp2().x};

    for (std::size_t i = 1; i < args.size(); ++i) {
        point_list l;
        std::string path = args[i];
        const auto eq = path.find('=');
        if (eq != std::string::npos) {
            l.label = path.substr(eq + 1);
            path.resize(eq);
        } else {
            l.label = path;
        }
        if (!read_list(path, l.dots)) {
            return 1;
        }
        pic.lists.push_back(std::move(l));
    }

    if (!drawable(pic)) {
        complain("the points lie too far apart for a double: no scale fits them");
        return 1;
    }
    const std::string svg = draw(pic);
    if (out_path.empty()) {
        std::fwrite(svg.data(), 1, svg.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::ofstream out(out_path, std::ios::binary);
    out << svg;
    out.close();
    if (!out) {
        complain("cannot write " + out_path);
        return 1;
    }
    return 0;
}

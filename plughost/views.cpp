// Drawing the views. Top looks down (X right, Y up), front looks along +Y
// (X right, Z up), side looks along -X (Y right, Z up), and the
// three-quarter view looks from the export camera's direction.
#include "views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scene.h"

namespace {

// Two panels side by side and two rows below the title bar fill the canvas exactly: 2 * 500 = 1000
// and 40 + 2 * 500 = 1040, which are CViews::WIDTH and HEIGHT. Change them together.
constexpr int TITLE_HEIGHT = 40;
constexpr int PANEL = 500;
// Relative to the panel's corner. The plot ends at 490 across and 460 down, so the tick numbers
// have 48 pixels on the left and 40 below.
constexpr double PLOT_LEFT = 48, PLOT_TOP = 40, PLOT_WIDTH = 442, PLOT_HEIGHT = 420;
constexpr size_t MAX_LABELLED = 40;  // more names than this would hide the drawing
constexpr size_t MAX_LEGEND = 8;

const CColour kPalette[] = {{31, 119, 180}, {214, 39, 40}, {44, 160, 44},  {255, 127, 14}, {148, 103, 189},
                            {140, 86, 75},  {227, 119, 194}, {23, 190, 207}, {188, 189, 34}, {127, 127, 127}};
const CColour kAxisColours[] = {{200, 40, 40}, {30, 150, 30}, {40, 70, 210}};
const char *const kAxisNames[] = {"X", "Y", "Z"};
const CColour kInk = {40, 40, 40}, kGrid = {228, 228, 228}, kAxisLine = {170, 170, 170}, kFrame = {150, 150, 150},
              kPaper = {255, 255, 255}, kBar = {238, 240, 244};

double dot(const CVec3 &a, const CVec3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// v must not be zero: its length is the divisor.
CVec3 unit(const CVec3 &v)
{
    const double n = std::sqrt(dot(v, v));
    return {v.x / n, v.y / n, v.z / n};
}

struct CView {
    const char *m_title;
    CVec3 m_right, m_up;
    bool m_grid;
};

std::vector<CView> make_views()
{
    // For the three-quarter view, right is the horizontal direction square to e, and up is the Z
    // axis less its part along e, (0, 0, 1) - e.z * e. With e = (0, -1, 0) this gives X right and
    // Z up, the same as the front view. VIEW_FROM must not be vertical, or both vectors would have
    // length zero.
    const CVec3 e = unit(VIEW_FROM);
    const CVec3 right = unit({-e.y, e.x, 0});
    const CVec3 up = unit({-e.z * e.x, -e.z * e.y, 1 - e.z * e.z});
    return {{"Top (from +Z): X right, Y up", {1, 0, 0}, {0, 1, 0}, true},
            {"Front (from -Y): X right, Z up", {1, 0, 0}, {0, 0, 1}, true},
            {"Side (from +X): Y right, Z up", {0, 1, 0}, {0, 0, 1}, true},
            {"Three-quarter (from front right, above)", right, up, false}};
}

// Where scene points land in one panel.
struct CFit {
    double m_left, m_top;        // the panel's corner on the canvas
    // m_uc and m_vc are in scene units, measured along the view's right and up vectors.
    double m_uc, m_vc, m_scale;  // centre of the view and pixels per unit

    std::pair<double, double> Map(const CView &view, const CVec3 &p) const
    {
        // The view's centre lands mid-plot, at (269, 250) from the panel's corner. Canvas y grows
        // downwards, so the up part is subtracted: at 10 pixels per unit, a point one unit higher
        // lands at 240.
        return {m_left + PLOT_LEFT + PLOT_WIDTH / 2 + (dot(p, view.m_right) - m_uc) * m_scale,
                m_top + PLOT_TOP + PLOT_HEIGHT / 2 - (dot(p, view.m_up) - m_vc) * m_scale};
    }
};

std::vector<CVec3> corners(const CBox &box)
{
    std::vector<CVec3> out;
    // The bits of i pick max or min for x, y and z: i = 5 gives max x, min y, max z.
    for (int i = 0; i < 8; ++i)
        out.push_back({i & 1 ? box.m_max.x : box.m_min.x, i & 2 ? box.m_max.y : box.m_min.y,
                       i & 4 ? box.m_max.z : box.m_min.z});
    return out;
}

// Centre of the box in the view and the pixels per unit that fit it with a margin.
void fit_view(const CView &view, const CBox &box, double &uc, double &vc, double &scale)
{
    // Projection is linear, so the extremes of the eight corners bound the whole box in the view.
    double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
    for (const CVec3 &c : corners(box)) {
        u0 = std::min(u0, dot(c, view.m_right));
        u1 = std::max(u1, dot(c, view.m_right));
        v0 = std::min(v0, dot(c, view.m_up));
        v1 = std::max(v1, dot(c, view.m_up));
    }
    uc = (u0 + u1) / 2;
    vc = (v0 + v1) / 2;
    // A flat scene has no span in some views; a twentieth of the radius stands in for it, so the
    // scale stays bounded.
    const double floor = box.Radius() * 0.05;
    // The tighter direction decides. A span of 100 by 40 allows 442 / 115 = 3.84 across and 420 /
    // 46 = 9.13 up, so 3.84 is used and both fit.
    scale = std::min(PLOT_WIDTH / (std::max(u1 - u0, floor) * 1.15), PLOT_HEIGHT / (std::max(v1 - v0, floor) * 1.15));
}

// The grid step: 1, 2 or 5 times a power of ten, about a sixth of the span.
double grid_step(double span)
{
    // The step is never below a sixth of the span, which must be positive. A span of 100 gives
    // rough 16.7 and power 10, so 20 is chosen; a rough of 7 passes 1, 2 and 5 and gets 10.
    const double rough = span / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) return m * power;
    return 10 * power;
}

std::string tick(double v)
{
    char text[32];
    // Repeated adding of the step can leave a tiny remainder where zero is meant, and rounding up
    // can give minus zero; both print as 0.
    std::snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
    return text;
}

class CPainter {
public:
    // Keeps references only, so the geometry and the canvas must outlive the painter.
    CPainter(const std::vector<CObjectGeometry> &geometry, CCanvas &canvas) : m_geometry(geometry), m_canvas(canvas) {}

    void Panel(const CView &view, const CFit &fit)
    {
        m_canvas.Clip(fit.m_left, fit.m_top, PANEL, PANEL);
        m_canvas.Rect(fit.m_left + 0.5, fit.m_top + 0.5, PANEL - 1, PANEL - 1, kPaper, kFrame);
        m_canvas.Text(fit.m_left + 10, fit.m_top + 24, view.m_title, kInk, 14, Anchor::Start);
        Gizmo(view, fit);
        // Grid lines, axes and drawings may run past the plot, so they are cut at its edge and
        // stay off the title and the tick numbers.
        m_canvas.Clip(fit.m_left + PLOT_LEFT, fit.m_top + PLOT_TOP, PLOT_WIDTH, PLOT_HEIGHT);
        if (view.m_grid) Grid(view, fit);
        Axes(view, fit);
        // All faces come before any wire, and all wires before any name, so one object's shading
        // can't cover another's lines. The index i picks the same colour as in the title bar's
        // legend.
        for (size_t i = 0; i < m_geometry.size(); ++i) Faces(view, fit, m_geometry[i], CViews::ObjectColour(i));
        for (size_t i = 0; i < m_geometry.size(); ++i) Wires(view, fit, m_geometry[i], CViews::ObjectColour(i));
        if (m_geometry.size() <= MAX_LABELLED)
            for (size_t i = 0; i < m_geometry.size(); ++i) Label(view, fit, m_geometry[i], CViews::ObjectColour(i));
        // The tick numbers lie outside the plot, so the clip goes back to the whole panel first.
        m_canvas.Clip(fit.m_left, fit.m_top, PANEL, PANEL);
        if (view.m_grid) TickLabels(view, fit);
    }

private:
    // Lines at multiples of the step, inside the plot.
    void Grid(const CView &view, const CFit &fit)
    {
        // The width sets the step for both directions, so the cells are square.
        const double step = grid_step(PLOT_WIDTH / fit.m_scale);
        const double halfU = PLOT_WIDTH / 2 / fit.m_scale, halfV = PLOT_HEIGHT / 2 / fit.m_scale;
        const double x0 = fit.m_left + PLOT_LEFT, y0 = fit.m_top + PLOT_TOP;
        // Starts at the first multiple of the step inside the plot. With centre 50, half width
        // 57.5 and step 20, the left edge is -7.5 and the lines stand at 0, 20, up to 100.
        for (double u = std::ceil((fit.m_uc - halfU) / step) * step; u <= fit.m_uc + halfU; u += step) {
            const double x = x0 + PLOT_WIDTH / 2 + (u - fit.m_uc) * fit.m_scale;
            m_canvas.Line(x, y0, x, y0 + PLOT_HEIGHT, kGrid);
        }
        for (double v = std::ceil((fit.m_vc - halfV) / step) * step; v <= fit.m_vc + halfV; v += step) {
            const double y = y0 + PLOT_HEIGHT / 2 - (v - fit.m_vc) * fit.m_scale;
            m_canvas.Line(x0, y, x0 + PLOT_WIDTH, y, kGrid);
        }
    }

    void TickLabels(const CView &view, const CFit &fit)
    {
        // Step, start and end must stay the same as in Grid, or the numbers would no longer stand
        // at their lines.
        const double step = grid_step(PLOT_WIDTH / fit.m_scale);
        const double halfU = PLOT_WIDTH / 2 / fit.m_scale, halfV = PLOT_HEIGHT / 2 / fit.m_scale;
        const double x0 = fit.m_left + PLOT_LEFT, y0 = fit.m_top + PLOT_TOP;
        for (double u = std::ceil((fit.m_uc - halfU) / step) * step; u <= fit.m_uc + halfU; u += step)
            m_canvas.Text(x0 + PLOT_WIDTH / 2 + (u - fit.m_uc) * fit.m_scale, y0 + PLOT_HEIGHT + 15, tick(u), kInk, 11,
                          Anchor::Middle);
        for (double v = std::ceil((fit.m_vc - halfV) / step) * step; v <= fit.m_vc + halfV; v += step)
            m_canvas.Text(x0 - 5, y0 + PLOT_HEIGHT / 2 - (v - fit.m_vc) * fit.m_scale + 4, tick(v), kInk, 11,
                          Anchor::End);
    }

    // The scene's axes through the origin, named at their positive ends.
    void Axes(const CView &view, const CFit &fit)
    {
        // In scene units: at 2 pixels per unit each axis runs 442 units both ways from the origin,
        // and the plot's clip trims it. The letters are drawn by Gizmo.
        const double reach = std::max(PLOT_WIDTH, PLOT_HEIGHT) / fit.m_scale * 2;
        const CVec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int a = 0; a < 3; ++a) {
            const CVec3 &d = axes[a];
            // An axis pointing at the viewer shrinks to a point, as Z does in the top view, and is
            // skipped.
            if (std::hypot(dot(d, view.m_right), dot(d, view.m_up)) < 0.1) continue;
            const auto from = fit.Map(view, {-d.x * reach, -d.y * reach, -d.z * reach});
            const auto to = fit.Map(view, {d.x * reach, d.y * reach, d.z * reach});
            m_canvas.Line(from.first, from.second, to.first, to.second, kAxisLine);
        }
    }

    // Small arrows in the title row showing the scene's axes in this view.
    void Gizmo(const CView &view, const CFit &fit)
    {
        const double cx = fit.m_left + PANEL - 40, cy = fit.m_top + 28;
        for (int a = 0; a < 3; ++a) {
            const CVec3 d = {a == 0 ? 1.0 : 0.0, a == 1 ? 1.0 : 0.0, a == 2 ? 1.0 : 0.0};
            // An axis lying flat in the view gets the full 12 pixels, a tilted one less; below 2
            // pixels it is left out together with its letter.
            const double dx = dot(d, view.m_right) * 12, dy = -dot(d, view.m_up) * 12;
            if (std::hypot(dx, dy) < 2) continue;
            m_canvas.Line(cx, cy, cx + dx, cy + dy, kAxisColours[a]);
            m_canvas.Text(cx + dx * 1.5, cy + dy * 1.5 + 4, kAxisNames[a], kAxisColours[a], 11, Anchor::Middle);
        }
    }

    void Faces(const CView &view, const CFit &fit, const CObjectGeometry &object, CColour colour)
    {
        for (const auto &face : object.m_mesh.m_faces) {
            CPoints points;
            // Corners are indexes into the same mesh's vertices and are not checked here, so they
            // must be in range.
            for (int32_t corner : face) points.push_back(fit.Map(view, object.m_mesh.m_vertices[corner]));
            m_canvas.Polygon(points, colour, 0.15);
        }
    }

    void Wires(const CView &view, const CFit &fit, const CObjectGeometry &object, CColour colour)
    {
        // Segment k fills places 2k and 2k + 1, so the canvas gets an object's lines as one flat
        // list of point pairs.
        CPoints ends;
        ends.reserve(object.m_segments.size() * 2);
        for (const CSegment &segment : object.m_segments) {
            ends.push_back(fit.Map(view, segment.a));
            ends.push_back(fit.Map(view, segment.b));
        }
        m_canvas.Segments(ends, colour);
    }

    // The name above the object's drawing.
    void Label(const CView &view, const CFit &fit, const CObjectGeometry &object, CColour colour)
    {
        // Without any point the starting values of 1e300 would be used as the name's position.
        if (object.m_segments.empty() && object.m_mesh.m_vertices.empty()) return;
        double left = 1e300, right = -1e300, top = 1e300;
        auto take = [&](const CVec3 &p) {
            const auto q = fit.Map(view, p);
            left = std::min(left, q.first);
            right = std::max(right, q.first);
            // The smallest canvas y is the highest point, since y grows downwards.
            top = std::min(top, q.second);
        };
        for (const CSegment &segment : object.m_segments) {
            take(segment.a);
            take(segment.b);
        }
        for (const CVec3 &vertex : object.m_mesh.m_vertices) take(vertex);
        m_canvas.Text((left + right) / 2, top - 5, object.m_object->m_name, colour, 12, Anchor::Middle);
    }

    const std::vector<CObjectGeometry> &m_geometry;
    CCanvas &m_canvas;
};

void title_bar(const std::vector<CObjectGeometry> &geometry, const std::string &title, CCanvas &canvas)
{
    canvas.Clip(0, 0, CViews::WIDTH, TITLE_HEIGHT);
    canvas.Rect(0, 0, CViews::WIDTH, TITLE_HEIGHT, kBar, kBar);
    const std::string count = std::to_string(geometry.size()) + (geometry.size() == 1 ? " object" : " objects");
    canvas.Text(12, 26, title + ": " + count, kInk, 16, Anchor::Start);
    double x = CViews::WIDTH - 12;
    // Runs from the last legend entry back to the first, placing names from the right edge
    // leftwards, so that they read in scene order. An empty scene skips the loop.
    for (size_t i = std::min(geometry.size(), MAX_LEGEND); i-- > 0;) {
        const std::string &name = geometry[i].m_object->m_name;
        canvas.Text(x, 26, name, CViews::ObjectColour(i), 13, Anchor::End);
        // The text's width is estimated at 0.62 of the size per byte, with 18 more for the colour
        // square and gaps. A four-letter name moves x from 988 to about 937.8.
        x -= 13 * 0.62 * static_cast<double>(name.size()) + 18;
        canvas.Rect(x + 4, 16, 9, 9, CViews::ObjectColour(i), CViews::ObjectColour(i));
        // Keeps the left half for the title. Entries not yet reached, those with the lowest
        // indexes, are then left out.
        if (x < CViews::WIDTH / 2) break;
    }
}

}  // namespace

CColour CViews::ObjectColour(size_t index)
{
    // Colours repeat after ten objects: index 10 gets the colour of index 0.
    return kPalette[index % (sizeof kPalette / sizeof kPalette[0])];
}

void CViews::Draw(const std::vector<CObjectGeometry> &geometry, const std::string &title, CCanvas &canvas)
{
    title_bar(geometry, title, canvas);
    const std::vector<CView> views = make_views();
    const CBox extent = CGeometry::Extent(geometry);
    CFit fits[4];
    // The plans' smallest scale is the one at which all three fit. It is known only after every
    // view is fitted, so painting waits for a second loop.
    double common = 1e300;
    for (int i = 0; i < 4; ++i) {
        // Columns come from i % 2 and rows from i / 2: view 3 starts at (500, 540). The fits array
        // must have as many places as make_views returns.
        fits[i].m_left = (i % 2) * PANEL;
        fits[i].m_top = TITLE_HEIGHT + (i / 2) * PANEL;
        fit_view(views[i], extent, fits[i].m_uc, fits[i].m_vc, fits[i].m_scale);
        if (views[i].m_grid) common = std::min(common, fits[i].m_scale);
    }
    CPainter painter(geometry, canvas);
    for (int i = 0; i < 4; ++i) {
        // The three-quarter view keeps the scale of its own fit.
        if (views[i].m_grid) fits[i].m_scale = common;  // the three plans share one scale
        painter.Panel(views[i], fits[i]);
    }
}

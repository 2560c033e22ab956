#include "adkit/drawing/skull.h"

#include <array>
#include <numbers>

#include "adkit/drawing/cairo_handles.h"

namespace bbsad {

namespace {

// The skull is drawn in its own units: x from -56 to 56 across, y from -80
// at the crown to 84 under the chin.
constexpr double unit_top = -80;
constexpr double unit_bottom = 84;
constexpr double breadth = 1.1;  // drawn a little broader than its units

struct Point {
  double x, y;
};

// A curve from the current point: two control points and an end.
struct Curve {
  Point c1, c2, end;
};

// Follows curves given for the right half, then the same mirrored back,
// so every outline is symmetric about x = 0.
void add_symmetric(cairo_t* context, Point start, const Curve* curves, std::size_t count) {
  cairo_move_to(context, start.x, start.y);
  for (std::size_t i = 0; i < count; ++i) {
    const Curve& c = curves[i];
    cairo_curve_to(context, c.c1.x, c.c1.y, c.c2.x, c.c2.y, c.end.x, c.end.y);
  }
  for (std::size_t i = count; i-- > 0;) {
    const Curve& c = curves[i];
    const Point from = i == 0 ? start : curves[i - 1].end;
    cairo_curve_to(context, -c.c2.x, c.c2.y, -c.c1.x, c.c1.y, -from.x, from.y);
  }
  cairo_close_path(context);
}

// Crown, temples, cheekbones and the upper jaw down to the upper teeth.
void add_cranium(cairo_t* context) {
  static constexpr std::array<Curve, 7> right = {{
      {{30, -80}, {51, -68}, {52, -42}},
      {{53, -24}, {48, -14}, {45, -4}},
      {{44, 2}, {52, 6}, {53, 14}},
      {{54, 22}, {45, 26}, {39, 27}},
      {{34, 30}, {31, 35}, {30, 40}},
      {{29, 45}, {28, 49}, {27, 52}},
      {{18, 53}, {9, 53}, {0.01, 53}},
  }};
  add_symmetric(context, {0, unit_top}, right.data(), right.size());
}

// The lower jaw, from the lower teeth round the chin; its hinge rises
// behind the cheekbones.
void add_jaw(cairo_t* context) {
  static constexpr std::array<Curve, 5> right = {{
      {{10, 55}, {18, 55}, {26, 55}},
      {{29, 44}, {31, 32}, {35, 22}},
      {{40, 26}, {38, 44}, {35, 58}},
      {{32, 68}, {24, 76}, {13, 81}},
      {{9, 83}, {4, 84}, {0.01, 84}},
  }};
  add_symmetric(context, {0, 55}, right.data(), right.size());
}

void add_eye_socket(cairo_t* context, double side) {
  cairo_save(context);
  cairo_scale(context, side, 1);
  cairo_move_to(context, 6, -3);
  cairo_curve_to(context, 14, -10, 28, -16, 38, -12);
  cairo_curve_to(context, 45, -8, 45, 6, 40, 13);
  cairo_curve_to(context, 34, 21, 20, 24, 12, 19);
  cairo_curve_to(context, 5, 14, 4, 5, 6, -3);
  cairo_close_path(context);
  cairo_restore(context);
}

void add_nose(cairo_t* context) {
  static constexpr std::array<Curve, 3> right = {{
      {{3, 22}, {9, 30}, {9, 36}},
      {{9, 40}, {5, 41}, {3, 40}},
      {{2, 39}, {1, 37}, {0.01, 36}},
  }};
  add_symmetric(context, {0, 18}, right.data(), right.size());
}

// Teeth between x = -width/2 and width/2, from row top to row bottom.
void draw_teeth(cairo_t* context, int count, double width, double top, double bottom, bool upper) {
  const double pitch = width / count;
  for (int i = 0; i < count; ++i) {
    const double left = -width / 2 + pitch * i + 0.6;
    const double right = left + pitch - 1.2;
    const double rounded = upper ? bottom : top;
    const double flat = upper ? top : bottom;
    cairo_move_to(context, left, flat);
    cairo_line_to(context, left, rounded - (upper ? 2.5 : -2.5));
    cairo_curve_to(context, left, rounded, right, rounded, right, rounded - (upper ? 2.5 : -2.5));
    cairo_line_to(context, right, flat);
    cairo_close_path(context);
    Gradient shade(cairo_pattern_create_linear(left, top, right, bottom));
    cairo_pattern_add_color_stop_rgb(shade.get(), 0, channel(18), channel(18), channel(18));
    cairo_pattern_add_color_stop_rgb(shade.get(), 0.55, channel(18), channel(18), channel(18));
    cairo_pattern_add_color_stop_rgb(shade.get(), 1, channel(9), channel(9), channel(9));
    cairo_set_source(context, shade.get());
    cairo_fill(context);
  }
}

// Bone lit from the upper left: bright blue on the crown fading in even
// steps to dark at the rim.
Gradient bone_light() {
  Gradient light(cairo_pattern_create_radial(-20, -44, 0, -4, -4, 118));
  constexpr std::array<int, 8> levels = {63, 57, 52, 46, 40, 34, 29, 23};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    add_blue_stop(light.get(), static_cast<double>(i) / (levels.size() - 1), levels[i]);
  }
  return light;
}

void fill_and_outline(cairo_t* context, const Gradient& light) {
  cairo_set_source(context, light.get());
  cairo_fill_preserve(context);
  set_blue(context, 6);
  cairo_set_line_width(context, 2);
  cairo_stroke(context);
}

// Soft shadow in a hollow of the bone.
void shade_ellipse(cairo_t* context, double x, double y, double rx, double ry, double alpha) {
  cairo_save(context);
  cairo_translate(context, x, y);
  cairo_scale(context, rx, ry);
  Gradient shadow(cairo_pattern_create_radial(0, 0, 0, 0, 0, 1));
  cairo_pattern_add_color_stop_rgba(shadow.get(), 0, 0, 0, channel(6), alpha);
  cairo_pattern_add_color_stop_rgba(shadow.get(), 1, 0, 0, channel(6), 0);
  cairo_set_source(context, shadow.get());
  cairo_arc(context, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_fill(context);
  cairo_restore(context);
}

void draw_sockets(cairo_t* context) {
  for (const double side : {-1.0, 1.0}) {
    // The brow catches the light above each socket.
    cairo_save(context);
    cairo_scale(context, side, 1);
    cairo_move_to(context, 5, -8);
    cairo_curve_to(context, 14, -15, 28, -21, 40, -17);
    cairo_restore(context);
    set_blue(context, 63, 0.8);
    cairo_set_line_width(context, 2.5);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(context);

    add_eye_socket(context, side);
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_fill_preserve(context);
    // The socket's rim turns away from the light into the dark.
    cairo_save(context);
    cairo_clip_preserve(context);
    set_blue(context, 11);
    cairo_set_line_width(context, 3);
    cairo_stroke(context);
    cairo_restore(context);
    cairo_new_path(context);
  }
  add_nose(context);
  cairo_set_source_rgb(context, 0, 0, 0);
  cairo_fill_preserve(context);
  set_blue(context, 11);
  cairo_set_line_width(context, 1.2);
  cairo_stroke(context);
}

void add_ellipse(cairo_t* context, Point centre, double rx, double ry) {
  cairo_save(context);
  cairo_translate(context, centre.x, centre.y);
  cairo_scale(context, rx, ry);
  cairo_new_sub_path(context);
  cairo_arc(context, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(context);
}

// A grey sheen inside the crown's upper left, where the light grazes the
// bone: the dome's curve less the same curve moved down and right, which
// tapers to nothing at both ends.
void draw_sheen(cairo_t* context) {
  cairo_save(context);
  add_ellipse(context, {-1, -32}, 46, 45);
  add_ellipse(context, {3, -27}, 46, 45);
  cairo_set_fill_rule(context, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(context);
  add_ellipse(context, {-1, -32}, 46, 45);
  set_grey(context, 18);
  cairo_fill(context);
  cairo_restore(context);
}

// The cheekbones catch the light below the outer corner of each socket.
void draw_cheekbones(cairo_t* context) {
  cairo_save(context);
  cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(context, 2.2);
  for (const double side : {-1.0, 1.0}) {
    cairo_save(context);
    cairo_scale(context, side, 1);
    cairo_move_to(context, 24, 24);
    cairo_curve_to(context, 34, 22, 44, 20, 50, 13);
    cairo_restore(context);
    set_blue(context, side < 0 ? 63 : 46, 0.85);
    cairo_stroke(context);
  }
  cairo_restore(context);
}

// An old crack running down from the crown.
void draw_crack(cairo_t* context) {
  static constexpr std::array<Point, 6> crack = {
      {{14, -79}, {19, -70}, {16, -62}, {23, -54}, {21, -47}, {27, -40}}};
  cairo_save(context);
  cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(context, crack[0].x, crack[0].y);
  for (const Point& p : crack) {
    cairo_line_to(context, p.x, p.y);
  }
  cairo_move_to(context, 16, -62);
  cairo_line_to(context, 9, -55);
  cairo_line_to(context, 10, -49);
  set_blue(context, 6);
  cairo_set_line_width(context, 1.3);
  cairo_stroke(context);
  cairo_restore(context);
}

}  // namespace

void draw_skull(cairo_t* context, double centre_x, double top, double bottom) {
  cairo_save(context);
  const double scale = (bottom - top) / (unit_bottom - unit_top);
  cairo_translate(context, centre_x, top - unit_top * scale);
  cairo_scale(context, scale * breadth, scale);
  const Gradient light = bone_light();

  add_jaw(context);
  fill_and_outline(context, light);
  draw_teeth(context, 8, 50, 55, 63, false);
  add_cranium(context);
  fill_and_outline(context, light);
  // Hollows: the temples and under the cheekbones.
  for (const double side : {-1.0, 1.0}) {
    shade_ellipse(context, side * 44, -8, 9, 14, 0.55);
    shade_ellipse(context, side * 34, 34, 10, 9, 0.6);
  }
  draw_sheen(context);
  draw_crack(context);
  draw_cheekbones(context);
  draw_sockets(context);
  draw_teeth(context, 8, 52, 43, 52, true);
  cairo_restore(context);
}

}  // namespace bbsad

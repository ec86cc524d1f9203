// The field tree: building, hit testing, lookups and the rectangle helpers.
#include <gtest/gtest.h>

#include "views/panel_field.h"

namespace {

// A root covering everything with two panels side by side; panel 2 holds two cells, the second
// hidden, and a cell of its own child.
struct Tree {
  PanelField f[6];
  PanelField* root = nullptr;
  Tree() {
    for (PanelField& x : f) x.state = 99;
    initField(f[0], 1);
    setFieldRect(f[0], {-32000, -32000, 32000, 32000});
    appendField(root, f[0]);
    initField(f[1], 2);
    setFieldRect(f[1], {0, 0, 10, 10});
    appendField(f[0].firstChild, f[1]);
    initField(f[2], 3);
    setFieldRect(f[2], {10, 0, 20, 10});
    appendField(f[0].firstChild, f[2]);
    initField(f[3], 4);
    setFieldRect(f[3], {10, 0, 15, 5});
    appendField(f[2].firstChild, f[3]);
    initField(f[4], 5);
    setFieldRect(f[4], {15, 0, 20, 5});
    f[4].hidden = 1;
    appendField(f[2].firstChild, f[4]);
    initField(f[5], 6);
    setFieldRect(f[5], {10, 0, 12, 2});
    appendField(f[3].firstChild, f[5]);
  }
};

TEST(PanelField, InitClearsEverythingButTheState) {
  PanelField f;
  f.next = f.firstChild = &f;
  f.kind = FIELD_BUTTON;
  f.hidden = 1;
  f.rect = {1, 2, 3, 4};
  f.framed = f.style = 1;
  f.state = 7;
  f.drawHook = [](PanelField&) {};
  initField(f, 42);
  EXPECT_EQ(f.next, nullptr);
  EXPECT_EQ(f.firstChild, nullptr);
  EXPECT_EQ(f.kind, FIELD_FRAME);
  EXPECT_EQ(f.hidden, 0);
  EXPECT_EQ(f.id, 42);
  EXPECT_EQ(f.rect.right, 0);
  EXPECT_EQ(f.framed, 0);
  EXPECT_EQ(f.style, 0);
  EXPECT_EQ(f.drawHook, nullptr);
  EXPECT_EQ(f.state, 7);
}

TEST(PanelField, HitTestingTakesTheDeepestFieldAndEdgesBelongToTheNextOne) {
  Tree t;
  struct Case {
    int x, y, id;
  };
  const Case cases[] = {
      {0, 0, 2},        // the left and top edges are inside
      {9, 9, 2},
      {10, 9, 3},       // the right edge of field 2 belongs to field 3
      {10, 4, 4},       // into the child of 3
      {10, 1, 6},       // and its own child
      {12, 1, 4},       // right of field 6
      {15, 4, 5},       // hidden fields are still hit
      {15, 5, 3},       // the bottom edge of field 5 is its parent's again
      {20, 5, 1},       // outside both panels: the root
      {-500, 900, 1},
  };
  for (const Case& c : cases) {
    PanelField* hit = hitTestField(t.root, c.x, c.y);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->id, c.id) << c.x << "," << c.y;
  }
  EXPECT_EQ(hitTestField(t.f[0].firstChild, 30, 30), nullptr);
}

TEST(PanelField, FindFieldRectSearchesDepthFirst) {
  Tree t;
  t.f[5].id = 5;  // two fields with id 5: the child of 4 comes before the sibling 5
  Rect r;
  ASSERT_TRUE(findFieldRect(t.root, 5, r));
  EXPECT_EQ(r.right, 12);
  ASSERT_TRUE(findFieldRect(t.root, 3, r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 20);
  EXPECT_FALSE(findFieldRect(t.root, 77, r));
}

TEST(PanelField, ArrayLookupsHideShowAndSetState) {
  Tree t;
  EXPECT_EQ(&fieldById(t.f, 6, 4), &t.f[3]);
  hideField(t.f, 6, 2);
  EXPECT_EQ(t.f[1].hidden, 1);
  showField(t.f, 6, 5);
  EXPECT_EQ(t.f[4].hidden, 0);
  setStateAll(t.root, 3);
  for (const PanelField& f : t.f) EXPECT_EQ(f.state, 3) << f.id;
}

TEST(PanelField, AppendingClearsTheNewLastLink) {
  PanelField a, b;
  initField(a, 1);
  initField(b, 2);
  b.next = &a;  // stale link from an earlier tree
  PanelField* head = nullptr;
  appendField(head, a);
  appendField(head, b);
  EXPECT_EQ(head, &a);
  EXPECT_EQ(a.next, &b);
  EXPECT_EQ(b.next, nullptr);
}

TEST(PanelField, CentreRectTruncatesTowardZero) {
  struct Case {
    Rect in;
    int w, h;
    Rect out;
  };
  const Case cases[] = {
      {{0, 0, 32, 32}, 24, 24, {4, 4, 28, 28}},
      {{0, 0, 33, 31}, 24, 24, {4, 3, 29, 28}},     // odd spare: (9)/2 = 4, (7)/2 = 3
      {{10, 10, 20, 20}, 24, 13, {3, 9, 27, 21}},   // larger area: (-14)/2 = -7, (-3)/2 = -1
  };
  for (const Case& c : cases) {
    const Rect r = centreRect(c.in, c.w, c.h);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

TEST(PanelField, RectangleHelpers) {
  const Rect r{10, 20, 30, 60};
  const Rect s = shrinkRect(r, 2), g = shrinkRect(r, -1), o = offsetRect(r, -5, 3);
  EXPECT_EQ(s.left, 12);
  EXPECT_EQ(s.bottom, 58);
  EXPECT_EQ(g.left, 9);
  EXPECT_EQ(g.bottom, 61);
  EXPECT_EQ(o.left, 5);
  EXPECT_EQ(o.top, 23);
  const RectExtent e = rectToExtent(r);
  EXPECT_EQ(e.width, 21);
  EXPECT_EQ(e.height, 41);
  const Rect back = extentToRect(e);
  EXPECT_EQ(back.right, 30);
  EXPECT_EQ(back.bottom, 60);
  EXPECT_TRUE(pointInRect(r, 10, 20));
  EXPECT_FALSE(pointInRect(r, 30, 20));
  EXPECT_FALSE(pointInRect(r, 10, 60));
}

TEST(PanelField, ClampValue) {
  const int cases[][4] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10}};
  for (const auto& c : cases) EXPECT_EQ(clampValue(c[0], c[1], c[2]), c[3]) << c[0];
}

}  // namespace

/*
 * Draws the program's artwork with QPainter instead of stored bitmaps. DrawGlyph paints each
 * button glyph in a 16-unit box, and TGlyphEngine turns that into an icon engine that scales the
 * box to whatever rect or pixmap density is asked for, with muted colours and an etched shadow for
 * disabled icons. TFaceImage paints the window face into a cached pixmap once per size and pixel
 * ratio: a parchment gradient with fibres, borders and rules, the title band, and last the emblem,
 * which lies over the band and rises above the face.
 */
#include "Artwork.h"

#include <QIconEngine>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace kivo {
namespace {

const QColor kInk(74, 44, 18);
const QColor kRed(139, 26, 26);
const QColor kGold(201, 160, 60);
const QColor kPaper(255, 252, 240);
const QColor kBand(10, 8, 6);

// Colours for one drawing: outlines, the highlighted parts, and the fill of pages and boxes.
struct TPens {
  QColor Ink, Accent, Fill;
};

// Every glyph is drawn in a 16 x 16 box.
void DrawGlyph(QPainter& p, TGlyph g, const TPens& c) {
  // The accent pen is the heavier of the two; the tick and the selection arrow use it.
  const QPen ink(c.Ink, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const QPen accent(c.Accent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  // The helpers set their own pen and brush on every call, because the cases mix them freely and
  // no case may inherit another's state.
  auto page = [&](QRectF r) {
    p.setPen(ink);
    p.setBrush(c.Fill);
    p.drawRect(r);
  };
  auto lines = [&](QRectF r, int n) {
    p.setPen(QPen(c.Ink, 0.9));
    for (int i = 0; i < n; ++i) p.drawLine(QPointF(r.left() + 2, r.top() + 3 + i * 2.5), QPointF(r.right() - 2, r.top() + 3 + i * 2.5));
  };
  // A check mark of size s from `at`: down from half height to the bottom at 0.4 s, then up to the
  // top right corner.
  auto tick = [&](QPointF at, qreal s) {
    p.setPen(accent);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({at + QPointF(0, s * 0.5), at + QPointF(s * 0.4, s), at + QPointF(s, 0)}));
  };
  switch (g) {
    // A circle holding an i built from a dot, a stem and a foot.
    case TGlyph::Info:
      p.setPen(ink);
      p.setBrush(c.Fill);
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setPen(Qt::NoPen);
      p.setBrush(c.Accent);
      p.drawEllipse(QRectF(7, 3.6, 2.2, 2.2));
      p.drawRect(QRectF(7.1, 6.8, 2, 5.6));
      p.drawRect(QRectF(6, 11.4, 4.2, 1.2));
      break;
    case TGlyph::Next: {
      p.setPen(ink);
      p.setBrush(c.Accent);
      p.drawPolygon(QPolygonF({{4, 2.5}, {13, 8}, {4, 13.5}}));
      break;
    }
    case TGlyph::StorePage:
      page(QRectF(2.5, 1.5, 9, 12));
      lines(QRectF(2.5, 1.5, 9, 12), 4);
      p.setPen(ink);
      p.setBrush(c.Accent);
      p.drawPolygon(QPolygonF({{9, 8}, {15, 11.5}, {9, 15}}));
      break;
    case TGlyph::Log: {
      page(QRectF(3.5, 2.5, 9, 11));
      lines(QRectF(3.5, 2.5, 9, 11), 4);
      p.setPen(ink);
      p.setBrush(c.Accent);
      p.drawRoundedRect(QRectF(2, 1, 12, 2.5), 1.2, 1.2);
      p.drawRoundedRect(QRectF(2, 12.5, 12, 2.5), 1.2, 1.2);
      break;
    }
    // Options shares the downward triangle; only ArrowUp turns it up.
    case TGlyph::Options:
    case TGlyph::ArrowDown:
    case TGlyph::ArrowUp: {
      const bool up = g == TGlyph::ArrowUp;
      p.setPen(ink);
      p.setBrush(c.Accent);
      QPolygonF tri = up ? QPolygonF({{3, 11}, {13, 11}, {8, 5}}) : QPolygonF({{3, 5}, {13, 5}, {8, 11}});
      p.drawPolygon(tri);
      break;
    }
    case TGlyph::Save:
      p.setPen(ink);
      p.setBrush(c.Accent);
      p.drawRect(QRectF(2, 2, 12, 12));
      p.setBrush(c.Fill);
      p.drawRect(QRectF(4.5, 2, 7, 5));
      p.drawRect(QRectF(4, 9.5, 8, 4.5));
      break;
    case TGlyph::Copy:
      page(QRectF(1.5, 1.5, 8, 10));
      page(QRectF(6.5, 4.5, 8, 10));
      lines(QRectF(6.5, 4.5, 8, 10), 3);
      break;
    case TGlyph::Clear:
      p.setPen(ink);
      p.setBrush(c.Fill);
      p.drawRect(QRectF(4, 4.5, 8, 10));
      p.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
      p.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
      p.setPen(QPen(c.Accent, 1.1));
      for (qreal x : {6.5, 8.0, 9.5}) p.drawLine(QPointF(x, 6.5), QPointF(x, 12.5));
      break;
    case TGlyph::SelectAll:
    case TGlyph::InvertSelection:
    case TGlyph::DeselectAll:
      // Two boxes, the second 3 right and 7 down of the first; SelectAll ticks both,
      // InvertSelection only the upper one, DeselectAll neither.
      for (int i = 0; i < 2; ++i) {
        const QRectF box(2.5 + i * 3, 1.5 + i * 7, 6.5, 6.5);
        p.setPen(ink);
        p.setBrush(c.Fill);
        p.drawRect(box);
        const bool checked = g == TGlyph::SelectAll || (g == TGlyph::InvertSelection && i == 0);
        if (checked) tick(box.topLeft() + QPointF(1.2, 1.6), 4.2);
      }
      // InvertSelection also gets a downward arrow along the right edge.
      if (g == TGlyph::InvertSelection) {
        p.setPen(accent);
        p.drawLine(QPointF(12.5, 3), QPointF(12.5, 12.5));
        p.drawPolyline(QPolygonF({{10.5, 10.5}, {12.5, 12.8}, {14.5, 10.5}}));
      }
      break;
    case TGlyph::Help: {
      QFont f("Times New Roman");
      f.setPixelSize(14);
      f.setBold(true);
      p.setFont(f);
      p.setPen(c.Accent);
      p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "?");
      break;
    }
    case TGlyph::Close:
      p.setPen(QPen(c.Accent, 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case TGlyph::Minimize:
      p.setPen(QPen(c.Accent, 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 11.5), QPointF(12, 11.5));
      break;
  }
}

class TGlyphEngine : public QIconEngine {
 public:
  explicit TGlyphEngine(TGlyph g) : Glyph(g) {}
  QIconEngine* clone() const override { return new TGlyphEngine(Glyph); }

  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // Glyphs shown on the dark title band take the gold accent; all others take red.
    const bool onBand = Glyph == TGlyph::Help || Glyph == TGlyph::Close || Glyph == TGlyph::Minimize;
    TPens pens{kInk, onBand ? kGold : kRed, kPaper};
    if (mode == QIcon::Disabled) pens = {QColor(168, 150, 124), QColor(190, 172, 146), QColor(240, 230, 212)};
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Maps the 16 x 16 glyph box onto the rect, e.g. a 32 x 32 rect scales by 2; save and restore
    // hand the painter back to the caller unchanged.
    p->translate(rect.topLeft());
    p->scale(rect.width() / 16.0, rect.height() / 16.0);
    if (mode == QIcon::Disabled) {  // an etched shadow, as disabled glyphs are drawn
      p->save();
      p->translate(0.6, 0.6);
      // The shadow goes down first in one pale colour, 0.6 units down and right, so the muted
      // glyph drawn over it leaves only its lower right edge showing.
      DrawGlyph(*p, Glyph, {QColor(255, 250, 238), QColor(255, 250, 238), QColor(255, 250, 238)});
      p->restore();
    }
    DrawGlyph(*p, Glyph, pens);
    p->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // For 16 x 16 at scale 2 the pixmap has 32 x 32 device pixels and paint fills all of them; the
  // ratio is set only after the painter has ended, so painting works in device pixels, and the
  // result then reports a logical size of 16 x 16.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap pm(size * scale);
    pm.fill(Qt::transparent);
    {
      QPainter p(&pm);
      paint(&p, QRect(QPoint(0, 0), pm.size()), mode, state);
    }
    pm.setDevicePixelRatio(scale);
    return pm;
  }

 private:
  TGlyph Glyph;
};

// Fibres of the parchment: a fixed pseudo-random pattern, the same on every start.
void DrawFibres(QPainter& p, const QRectF& area) {
  // A fixed seed makes the same fibres on every start and at every size of the cache.
  quint32 seed = 0x4B49564F;
  // A linear congruential step; the top 24 bits of the seed divided by 2^24 give a value from 0 up
  // to, but not including, 1.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24);
  };
  // 420 strokes, each from a random point of the area, within 0.25 radians of horizontal, 3 to
  // under 12 units long, with alpha from 14 to 31.
  for (int i = 0; i < 420; ++i) {
    const QPointF a(area.left() + next() * area.width(), area.top() + next() * area.height());
    const double angle = next() * 0.5 - 0.25, len = 3 + next() * 9;
    p.setPen(QPen(QColor(150, 110, 60, 14 + int(next() * 18)), 0.7));
    p.drawLine(a, a + QPointF(std::cos(angle) * len, std::sin(angle) * len));
  }
}

// The emblem uses fixed window coordinates: the medallion is centred at (185, 49), on the middle
// of the 370-wide face.
void DrawEmblem(QPainter& p) {
  // The crest (the smaller ellipse, 164..202 x 2..45) rises above the medallion.
  const QRectF crest(164, 2, 38, 43), disc(143, 7, 84, 84);
  p.setPen(QPen(QColor(40, 24, 8), 1));
  QLinearGradient gold(crest.topLeft(), crest.bottomRight());
  gold.setColorAt(0, QColor(240, 206, 112));
  gold.setColorAt(1, QColor(150, 108, 30));
  p.setBrush(gold);
  p.drawEllipse(crest.adjusted(0.5, 0.5, -0.5, -0.5));
  // The medallion: gold rim, dark ring, oxblood field.
  QLinearGradient rim(disc.topLeft(), disc.bottomRight());
  rim.setColorAt(0, QColor(246, 214, 120));
  rim.setColorAt(0.5, QColor(201, 160, 60));
  rim.setColorAt(1, QColor(120, 84, 22));
  p.setBrush(rim);
  // Each ring is the disc inset further and drawn over the last: the gold rim to radius 41.5, the
  // dark ring to 37, the field to 34, and later the dotted ring at 29.
  p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
  p.setBrush(QColor(20, 14, 8));
  p.drawEllipse(disc.adjusted(5, 5, -5, -5));
  QRadialGradient field(QPointF(178, 40), 40);
  field.setColorAt(0, QColor(168, 40, 34));
  field.setColorAt(1, QColor(84, 14, 12));
  p.setBrush(field);
  p.setPen(QPen(kGold, 1));
  p.drawEllipse(disc.adjusted(8, 8, -8, -8));
  // Eight studs on the ring.
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    // Stud centres lie at radius 39.5 from (185, 49), 45 degrees apart, starting at the right.
    p.drawEllipse(QPointF(185 + std::cos(a) * 39.5, 49 + std::sin(a) * 39.5), 1.3, 1.3);
  }
  // A fine inner ring, then the rune: a K of two strokes, gilded.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(236, 200, 104, 110), 0.8, Qt::DotLine));
  p.drawEllipse(disc.adjusted(13, 13, -13, -13));
  QPainterPath k;
  k.moveTo(177, 32); k.lineTo(177, 66);
  k.moveTo(195, 32); k.lineTo(178.5, 49); k.lineTo(195, 66);
  // The K is stroked twice, a dark pen 5 wide and then the gilt pen 3 wide over it, which leaves a
  // dark edge of one unit on each side.
  p.setPen(QPen(QColor(40, 10, 6), 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPath(k);
  QLinearGradient gilt(QPointF(177, 32), QPointF(195, 66));
  gilt.setColorAt(0, QColor(250, 224, 140));
  gilt.setColorAt(1, QColor(200, 150, 50));
  p.setPen(QPen(QBrush(gilt), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPath(k);
  // The crest's ornament, above the medallion.
  p.setPen(QPen(QColor(40, 24, 8), 0.8));
  p.setBrush(QColor(168, 40, 34));
  // A small diamond centred at (183, 5), at the top of the crest.
  p.drawPolygon(QPolygonF({{183, 2.8}, {185.6, 5}, {183, 7.2}, {180.4, 5}}));
  // The jewel at the emblem's secret spot (184..187 x 77..80).
  QRadialGradient jewel(QPointF(185, 78), 3);
  jewel.setColorAt(0, QColor(190, 230, 255));
  jewel.setColorAt(1, QColor(30, 70, 140));
  p.setBrush(jewel);
  p.setPen(QPen(kGold, 0.8));
  p.drawEllipse(QPointF(186, 79), 2.6, 2.6);
}

}  // namespace

// QIcon takes ownership of the engine and copies it through clone when it needs its own.
QIcon GlyphIcon(TGlyph glyph) { return QIcon(new TGlyphEngine(glyph)); }

TFaceImage::TFaceImage(QWidget* parent) : QWidget(parent) {
  // The cache stays transparent above y 34 except where the emblem is, so the widget must not
  // count as opaque; what lies behind shows through there.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TFaceImage::paintEvent(QPaintEvent* event) {
  const qreal dpr = devicePixelRatioF();
  // Rebuilt only when the widget's size or pixel ratio changes; the cache gets its ratio before
  // painting, so PaintFace draws in logical units.
  if (Cache.size() != size() * dpr || Cache.devicePixelRatio() != dpr) {
    Cache = QPixmap(size() * dpr);
    Cache.setDevicePixelRatio(dpr);
    Cache.fill(Qt::transparent);
    QPainter p(&Cache);
    PaintFace(p);
  }
  QPainter p(this);
  // Copies only the exposed part: the source is the event rect in device pixels, e.g. at ratio 1.5
  // the rect (10, 20, 100 x 50) reads (15, 30, 150 x 75) of the cache.
  p.drawPixmap(event->rect(), Cache, QRectF(QPointF(event->rect().topLeft()) * dpr, QSizeF(event->rect().size()) * dpr));
}

void TFaceImage::PaintFace(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF face(0, 34, 370, 296);  // the window's rectangle below the emblem's top
  QRadialGradient tone(QPointF(185, 150), 260);
  tone.setColorAt(0, QColor(246, 230, 200));
  tone.setColorAt(0.7, kParchment);
  tone.setColorAt(1, QColor(222, 196, 150));
  p.fillRect(face, tone);
  DrawFibres(p, face);
  // Borders: an outer ink line and an inner hairline; a rule where the collapsed window ends.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kInk, 1));
  // Half-unit offsets put the one-pixel lines on pixel centres, so antialiasing keeps them one
  // pixel wide.
  p.drawRect(face.adjusted(0.5, 0.5, -0.5, -0.5));
  p.setPen(QPen(QColor(150, 110, 60, 150), 1));
  p.drawRect(face.adjusted(3.5, 3.5, -3.5, -3.5));
  p.setPen(QPen(kInk, 1));
  p.drawLine(QPointF(0, 159.5), QPointF(370, 159.5));
  p.setPen(QPen(QColor(150, 110, 60, 150), 1));
  p.drawLine(QPointF(4, 156.5), QPointF(366, 156.5));
  // The title band with gilt edges.
  p.fillRect(QRectF(1, 39, 368, 16), kBand);
  p.setPen(QPen(kGold, 1));
  p.drawLine(QPointF(1, 38.5), QPointF(369, 38.5));
  p.drawLine(QPointF(1, 55.5), QPointF(369, 55.5));
  // Drawn last so the medallion and crest lie over the band and borders.
  DrawEmblem(p);
}

}  // namespace kivo

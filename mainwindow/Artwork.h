// The window's artwork, drawn with QPainter at whatever pixel density the screen has:
// the face picture, the button glyphs and the two arrows of the options button.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace kivo {

enum class TGlyph {
  Info, Next, StorePage, Log, Options,
  Save, Copy, Clear, SelectAll, InvertSelection, DeselectAll,
  Help, Close, Minimize,
  ArrowDown, ArrowUp,
};

// A glyph as an icon: normal and disabled forms, crisp at any size and density.
QIcon GlyphIcon(TGlyph glyph);

// The face picture: parchment, the black title band from y 39 to 54, the emblem on top.
class TFaceImage : public QWidget {
 public:
  explicit TFaceImage(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  static void PaintFace(QPainter& p);
  QPixmap Cache;  // the face drawn once per size and pixel density
};

inline const QColor kParchment(242, 223, 190);

}  // namespace kivo

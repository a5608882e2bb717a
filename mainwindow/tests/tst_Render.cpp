// Renders both windows to PNG files under the build folder, at single and double
// pixel density, so that a person can look at them.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>

#include "TestSupport.h"

using namespace kivo::test;

namespace {

// The window as the screen shows it: outside its outline the desktop shows through.
QImage Shaped(QWidget* w, qreal dpr) {
  QPixmap pm(w->size() * dpr);
  pm.setDevicePixelRatio(dpr);
  w->render(&pm);
  QImage out(pm.size(), QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  QPainter p(&out);
  if (!w->mask().isEmpty()) p.setClipRegion(w->mask());
  p.drawPixmap(0, 0, pm);
  return out;
}

void Save(const QImage& image, const QString& name) {
  QDir().mkpath(KIVO_RENDER_DIR);
  QVERIFY(image.save(QString(KIVO_RENDER_DIR) + "/" + name));
}

}  // namespace

class TRenderTest : public QObject {
  Q_OBJECT

 private slots:
  // Every text of the fixed-size controls fits the room the style leaves for it.
  void fixedSizeControlsShowTheirTextsWhole() {
    ResetSettings();
    TProgramFolder dir;
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    f->btnOptionsClick();
    QStringList cut;
    const auto fits = [&cut](QWidget* w, const QString& text, int room) {
      const int needed = w->fontMetrics().horizontalAdvance(text);
      if (needed > room) cut << QString("%1 \"%2\": %3 > %4").arg(w->objectName(), text).arg(needed).arg(room);
    };
    for (kivo::TComboBox* combo : {f->cmbSystem, f->cmbDesc, f->cmbInitLetter}) {
      if (combo == f->cmbInitLetter)
        for (char c : QByteArray("*ABCDEFGHIJKLMNOPQRSTUVWXYZ")) combo->AddItem(QByteArray(1, c));
      for (int i = 0; i < combo->count(); ++i) fits(combo, combo->itemText(i), kivo::TextRoom(combo));
    }
    for (QAbstractButton* button : f->pnlGenOpts->findChildren<QAbstractButton*>())
      fits(button, button->text(), kivo::TextRoom(button));
    QCOMPARE(cut, QStringList());
  }

  void renderBothWindows() {
    ResetSettings();
    TProgramFolder dir;
    dir.Write("elves/book.dat", "Elf Book\r\nNames of the elder folk\r\nGathered in the old woods\r\nA. Writer\r\n");
    dir.Write("elves/elves.kvo", ChapterText("Elves", "STRUCTGEN STATGEN FIT:1"));
    TForms forms(dir.Path());
    TForm1* f = forms.Main;
    Save(Shaped(f, 1), "Form1-start.png");
    Choose(f->cmbBook, "Elf Book");
    Save(Shaped(f, 1), "Form1-book.png");
    Choose(f->cmbChapter, "Elves");
    f->ebxPageSize->setText("20");
    f->btnStorePageClick();
    f->btnNextClick();
    f->lbxHistory->item(1)->setCheckState(Qt::Checked);
    f->btnSave->setEnabled(true);
    f->btnCopy->setEnabled(true);
    const QImage expanded = Shaped(f, 1);
    QCOMPARE(expanded.size(), QSize(370, 330));
    // The title band is black and the parchment shows below it.
    QCOMPARE(QColor(expanded.pixel(100, 47)).lightness() < 40 || f->lblAppTitle->geometry().contains(100, 47), true);
    QVERIFY(QColor(expanded.pixel(360, 90)).lightness() > 150);
    QCOMPARE(qAlpha(expanded.pixel(5, 5)), 0);  // outside the outline
    Save(expanded, "Form1-expanded.png");
    Save(Shaped(f, 2), "Form1-expanded@2x.png");
    f->pnlGaugeHolder->show();
    f->ggeProgress->SetRange(1, 16);
    f->ggeProgress->SetPosition(9);
    Save(Shaped(f, 2), "Form1-gauge@2x.png");
    f->pnlGaugeHolder->hide();
    forms.Log->resize(480, 300);
    Save(Shaped(forms.Log, 1), "Form2.png");
  }
};

KIVO_TEST_MAIN(TRenderTest)
#include "tst_Render.moc"

// Generating names: one name with its log, a page of names, and the log window.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "KivoChapter.h"
#include "Logview.h"
#include "Maindlg.h"
#include "platform/AnsiText.h"
#include "platform/FindFiles.h"
#include "platform/Screen.h"

using namespace kivo::platform;

namespace {
// ShowLog reads at most this many bytes from the start of the log file, so anything past the first
// 16384 bytes never reaches the log window.
constexpr qint64 kLogShown = 16384;
}

std::string TForm1::GenerateName(int count) {
  GenerationOptions options;
  // The radio buttons are tested from 3 down to 0, and the first one checked gives the level: with
  // rbtFit2 checked, FitLevel is 2. With none checked, it falls through to 0.
  options.FitLevel = rbtFit3->isChecked() ? 3 : rbtFit2->isChecked() ? 2 : rbtFit1->isChecked() ? 1 : 0;
  options.ValLevel = Chapter->ValLevel;
  options.Structural = cbxStructural->isChecked();
  options.Statistical = cbxStatistical->isChecked();
  options.Prefixes = cbxPrefix->isChecked();
  options.Suffixes = cbxSuffix->isChecked();
  const QByteArray initial = cmbInitLetter->TextBytes();
  // Only the first byte of the letter box's text is used; an empty box gives '*'.
  options.InitialLetter = initial.isEmpty() ? '*' : initial[0];
  // A log is written only when a single name is asked for. A page of size 1 also passes 1, so it
  // writes and shows its log just as btnNext does.
  options.WriteLog = count == 1;
  std::string name = Chapter->ComposeName(options);
  if (options.WriteLog) {
    // Only this name's own log is shown: when it could not be written whole, whatever stands
    // at the log's name is an older log or a cut-off one, and the view shows no log.
    if (Chapter->LogWritten)
      ShowLog();
    else if (Form2)
      Form2->mmoLogText->clear();
  }
  return name;
}

void TForm1::btnNextClick(QObject*) {
  if (!Chapter->Loaded) return;
  SetScreenCursor(TCursor::HourGlass);
  // Lets the hourglass appear before the generation holds the event loop.
  ProcessMessages();
  const QByteArray name = Bytes(GenerateName(1));
  ShowName(name);
  {
    // Blocked so that making row 0 current does not run lbxHistoryClick, which would set lblName a
    // second time, and so that any item change from the insert does not reach lbxHistoryClickCheck
    // and CheckedCount.
    const QSignalBlocker quiet(lbxHistory);
    lbxHistory->InsertName(0, name);
    lbxHistory->setCurrentRow(0);
  }
  // The list now holds at least one entry, so its commands can act. Save and copy stay tied to
  // CheckedCount.
  for (QWidget* w : std::initializer_list<QWidget*>{lbxHistory, btnClear, btnSelectAll, btnInvertSelection, btnDeselectAll})
    w->setEnabled(true);
  SetScreenCursor(TCursor::Default);
}

void TForm1::btnStorePageClick(QObject*) {
  // Runs the page-size field's exit handling before the field is read below.
  ebxPageSizeExit();
  if (!Chapter->Loaded) return;
  const auto history = {static_cast<QWidget*>(lbxHistory), static_cast<QWidget*>(btnClear),
                        static_cast<QWidget*>(btnSelectAll), static_cast<QWidget*>(btnInvertSelection),
                        static_cast<QWidget*>(btnDeselectAll)};
  const auto work = {static_cast<QWidget*>(btnStorePage), static_cast<QWidget*>(btnNext),
                     static_cast<QWidget*>(cmbBook), static_cast<QWidget*>(cmbChapter)};
  // Called before these controls are disabled, so the focus is parked first; RestoreFocus pairs
  // with it once they are enabled again.
  ParkFocus({cmbBook, cmbChapter, lbxHistory});
  for (QWidget* w : work) w->setEnabled(false);
  for (QWidget* w : history) w->setEnabled(false);
  ShowName("");
  SetScreenCursor(TCursor::HourGlass);
  ProcessMessages();

  // toInt gives 0 for text that is not a number, and the field holds at most four characters. A
  // size of 0 or less inserts nothing and leaves the gauge at range 0 to 0.
  const int n = ebxPageSize->text().toInt();
  ggeProgress->SetRange(0, n);
  ggeProgress->SetPosition(0);
  pnlGaugeHolder->show();
  {
    // Only the gauge repaints while the page is made.
    const QSignalBlocker quiet(lbxHistory);
    lbxHistory->setUpdatesEnabled(false);
    for (int i = 0; i < n; ++i) {
      // Each name goes to row 0, so the page ends newest first. With n of 50, GenerateName writes
      // no log for any of them.
      lbxHistory->InsertName(0, Bytes(GenerateName(n)));
      ggeProgress->SetPosition(ggeProgress->Position() + 1);
    }
    lbxHistory->setUpdatesEnabled(true);
  }
  pnlGaugeHolder->hide();
  // Opens the options area if it is collapsed, so the filled list is visible.
  if (!OptionsExpanded) btnOptionsClick();
  for (QWidget* w : work) w->setEnabled(true);
  {
    const QSignalBlocker quiet(lbxHistory);
    lbxHistory->setCurrentRow(0);
  }
  for (QWidget* w : history) w->setEnabled(true);
  RestoreFocus();
  SetScreenCursor(TCursor::Default);
  // The shown name comes from the chapter's own history entry 0, not from the list's text.
  ShowName(Bytes(Chapter->GetHistoryName(0)));
  SetStatus("Generated " + ebxPageSize->text().toLatin1());
}

void TForm1::ShowLog() {
  QByteArray bytes;
  if (!ReadFileStart(ProgramDir + "!kvo_log.txt", kLogShown, bytes)) bytes.clear();
  // The shown text stops at the first NUL byte: the bytes "ab\0cd" show as "ab". A failed read
  // shows an empty log.
  const qsizetype nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  if (Form2) Form2->mmoLogText->setPlainText(FromAnsi(bytes));
}

void TForm1::btnLogClick(QObject*) {
  // The log window follows the toggle's down state, and the main window is made active again
  // afterwards.
  if (Form2) Form2->setVisible(btnLog->Down());
  activateWindow();
}

// Books and chapters: the books found at start-up, opening a book and listing its
// chapters by title, loading a chapter with the progress gauge, the chapter's option
// defaults, the failure displays, the drop-down length and the book and chapter help.
#include <QCheckBox>
#include <QRadioButton>

#include "BookFiles.h"
#include "KivoChapter.h"
#include "Maindlg.h"
#include "platform/AnsiText.h"
#include "platform/FindFiles.h"
#include "platform/Help.h"
#include "platform/Screen.h"

using namespace kivo::platform;

namespace {
// The pseudo-book for chapter files lying in the program folder itself; compared with the selected
// item's raw bytes.
const QByteArray kUnbound = "Unbound";
}  // namespace

int TForm1::TGaugeOwner::GaugePosition() const { return Form.ggeProgress->Position(); }
void TForm1::TGaugeOwner::SetGaugePosition(int position) { Form.ggeProgress->SetPosition(position); }
std::string TForm1::TGaugeOwner::ProgramDir() const { return StdBytes(Form.ProgramDir); }

// An empty selection gives empty bytes, so false.
bool TForm1::IsUnboundBook() const { return cmbBook->TextBytes() == kUnbound; }

QByteArray TForm1::ReadBookLine(const QByteArray& data, qsizetype& pos) { return kivo::books::ReadBookLine(data, pos); }

QByteArray TForm1::ReadChapterTitle(const QByteArray& path) { return kivo::books::ReadChapterTitle(path); }

// ---- Start-up ----

void TForm1::FindUnboundBook() {
  if (!FindFiles(ProgramDir, "*.kvo", faAnyFile).empty() || !FindFiles(ProgramDir, "*.qch", faAnyFile).empty())
    cmbBook->AddItem(kUnbound);
}

void TForm1::ScanBooks() {
  // Only folders count; one is skipped when its "book.dat" is absent, unreadable or gives an empty
  // title.
  for (const TSearchRec& entry : FindFiles(ProgramDir, "*", faNormal)) {
    if (!entry.IsFolder) continue;
    // The count is checked before reading, so further folders are ignored once 64 books are
    // listed.
    if (int(Books.size()) == kMaxBooks) break;  // the table holds 64 books
    QByteArray title;
    const QByteArray dat = ExistingFileNoCase(ProgramDir + entry.Name + PathSeparator() + "book.dat");
    if (dat.isEmpty() || !kivo::books::ReadBookTitle(dat, title) || title.isEmpty()) continue;
    Books.push_back({entry.Name, title});
    cmbBook->AddItem(title);
  }
}

// ---- Opening a book ----

// Empties the history list and disables what could start other work while a book
// or a chapter is opened.
void TForm1::DisableForWork() {
  btnStorePage->setEnabled(false);
  {
    // Signals are blocked so emptying the history runs none of its handlers.
    const QSignalBlocker quiet(lbxHistory);
    lbxHistory->clear();
  }
  CheckedCount = 0;
  // Parking comes before disabling: a disabled focus widget would make Qt pass the focus on.
  ParkFocus({cmbBook, cmbChapter, lbxHistory});
  for (QWidget* w : std::initializer_list<QWidget*>{lbxHistory, btnSave, btnCopy, btnClear, btnSelectAll,
                                                   btnInvertSelection, btnDeselectAll, btnNext, btnLog, cmbBook,
                                                   cmbChapter})
    w->setEnabled(false);
}

// Records the focus only when it is one of `disabling` or inside one, then gives the form the
// focus; otherwise FocusBeforeWork stays null and RestoreFocus does nothing.
void TForm1::ParkFocus(std::initializer_list<QWidget*> disabling) {
  FocusBeforeWork = nullptr;
  QWidget* focus = focusWidget();
  if (!focus || focus == this) return;
  for (QWidget* w : disabling) {
    if (w == focus || w->isAncestorOf(focus)) {
      FocusBeforeWork = focus;
      setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void TForm1::RestoreFocus() {
  QWidget* back = FocusBeforeWork;
  FocusBeforeWork = nullptr;
  // Gives the focus back only if the form still holds the parked focus and the control is enabled
  // and visible.
  if (!back || focusWidget() != this || !back->isEnabled() || !back->isVisible()) return;
  // Only to a control within the window's present height.
  const QRect shown(back->mapTo(this, QPoint(0, 0)), back->size());
  // With the options collapsed, controls below the window's height (the history list) fail this
  // test and keep no focus.
  if (rect().contains(shown)) back->setFocus(Qt::OtherFocusReason);
}

void TForm1::cmbBookChange(QObject*) {
  // A cleared selection (index -1) starts no loading.
  if (cmbBook->currentIndex() < 0) return;
  SetStatus("Loading book");
  ShowName("");
  SetScreenCursor(TCursor::HourGlass);
  DisableForWork();
  // Lets the status, cursor and disabled controls paint before the scan blocks.
  ProcessMessages();
  btnLog->hide();
  cmbChapter->clear();
  Chapters.clear();

  const QByteArray title = cmbBook->TextBytes();
  // On failure the controls stay disabled until BookFailure re-enables them through
  // UpdateControls.
  if (!OpenBook(title)) return BookFailure();

  ggeProgress->SetRange(1, std::max(ggeProgress->maximum(), 1));
  const int entries = int(FindFiles(BookDir, "*", faAnyFile).size());
  // With 20 entries in BookDir the range becomes 1..19; with one entry or none the first range is
  // kept.
  if (entries - 1 >= 1) ggeProgress->SetRange(1, entries - 1);
  ggeProgress->SetPosition(1);
  pnlGaugeHolder->show();
  ScanChapters();
  // The bar is shown full however many files were read, and stays visible for the half second of
  // the sleep.
  ggeProgress->SetPosition(ggeProgress->maximum());
  Sleep(500);
  pnlGaugeHolder->hide();
  UpdateControls();
  RestoreFocus();

  // A bound book with "chapters.hlp" gets the "Info" hint; if the info button is already down, the
  // book's help contents open at once.
  if (!IsUnboundBook() && !ExistingFileNoCase(BookDir + "chapters.hlp").isEmpty()) {
    kivo::SetHint(btnInfo, "Info");
    if (btnInfo->Down()) WinHelp(this, BookDir + "chapters.hlp>basewin", HELP_CONTENTS, 0);
  } else {
    kivo::SetHint(btnInfo, "No info");
  }
  SetStatus("Book loaded");
  SetScreenCursor(TCursor::Default);
}

// Sets BookDir and shows the book's information lines; false when "book.dat" cannot be read.
bool TForm1::OpenBook(const QByteArray& title) {
  std::array<QByteArray, 4> lines;
  // The unbound book uses the program folder and reads no "book.dat", so `lines` stays empty.
  if (title == kUnbound) {
    BookDir = ProgramDir;
  } else {
    const auto book = std::find_if(Books.begin(), Books.end(), [&](const TBookEntry& b) { return b.Title == title; });
    if (book == Books.end()) return false;
    BookDir = ProgramDir + book->Folder + PathSeparator();
    const QByteArray dat = ExistingFileNoCase(BookDir + "book.dat");
    if (dat.isEmpty() || !kivo::books::ReadBookFile(dat, lines)) return false;
  }
  // Book info: lblInfo2 bold at y 14; chapter info uses regular at 16 and ShowAbout regular at 18.
  lblInfo2->move(lblInfo2->x(), 14);
  QFont bold = lblInfo2->font();
  bold.setBold(true);
  lblInfo2->setFont(bold);
  if (title == kUnbound) {
    ShowInfo("Unbound Book", "", "See Help file to learn how to bind chapters into books.");
    return true;
  }
  // An empty first line falls back to the book title and an empty third one to "Author unknown";
  // lines[0] is not shown.
  ShowInfo(lines[1].isEmpty() ? title : lines[1], lines[2], lines[3].isEmpty() ? QByteArray("Author unknown") : lines[3]);
  return true;
}

void TForm1::BookFailure() {
  ShowInfo("FAILURE", "Attempt to open book failed.", "Cause: Couldn't open 'book.dat' file.");
  SetStatus("No chapter");
  // With no book selected and the chapter list emptied, UpdateControls leaves Next, Store page and
  // the chapter list disabled.
  cmbBook->setCurrentIndex(-1);
  UpdateControls();
  // Dropping the parked focus makes the book list take it instead.
  FocusBeforeWork = nullptr;
  cmbBook->setFocus();
}

void TForm1::ScanChapters() {
  const auto list = [this](const QByteArray& title, const QByteArray& file) {
    // Chapters beyond 256 are dropped without notice.
    if (int(Chapters.size()) == kMaxChapters) return;  // the table holds 256 chapters
    Chapters.push_back({title, file});
    cmbChapter->AddItem(title);
  };
  for (const TSearchRec& entry : FindFiles(BookDir, "*.kvo", faAnyFile)) {
    // The gauge steps once per entry found, folders and untitled files included.
    ggeProgress->SetPosition(ggeProgress->Position() + 1);
    if (entry.IsFolder) continue;
    const QByteArray title = ReadChapterTitle(BookDir + entry.Name);
    if (!title.isEmpty()) list(title, entry.Name);
  }
  for (const TSearchRec& entry : FindFiles(BookDir, "*.qch", faAnyFile)) {
    ggeProgress->SetPosition(ggeProgress->Position() + 1);
    if (entry.IsFolder) continue;
    // A compiled chapter beside its chapter file is that chapter's: it is not even read.
    const QByteArray base = entry.Name.left(std::max<qsizetype>(0, entry.Name.size() - 4));
    const auto paired = std::any_of(Chapters.begin(), Chapters.end(),
                                    [&](const TChapterEntry& c) { return c.File.startsWith(base); });
    // Only listed chapter files count, so a chapter file without a title leaves its compiled
    // chapter to be read.
    if (paired) continue;
    QByteArray title;
    if (!kivo::books::ReadCompiledChapterTitle(BookDir + entry.Name, title)) continue;
    const auto same = std::any_of(Chapters.begin(), Chapters.end(),
                                  [&](const TChapterEntry& c) { return c.Title == title; });
    // A compiled chapter whose title is already listed is dropped, keeping titles unique for the
    // title lookup in cmbChapterChange.
    if (!same) list(title, entry.Name);
  }
}

void TForm1::UpdateControls() {
  // Next and Store page need a chosen chapter; the chapter list needs at least one entry.
  const bool chapterChosen = cmbChapter->currentIndex() >= 0;
  btnNext->setEnabled(chapterChosen);
  btnStorePage->setEnabled(chapterChosen);
  btnLog->setEnabled(true);
  cmbBook->setEnabled(true);
  cmbChapter->setEnabled(cmbChapter->count() > 0);
  SetScreenCursor(TCursor::Default);
}

// ---- Loading a chapter ----

void TForm1::cmbChapterChange(QObject*) {
  if (cmbChapter->currentIndex() < 0) return;
  SetStatus("Loading chapter");
  SetScreenCursor(TCursor::HourGlass);
  DisableForWork();
  ShowName("");
  ProcessMessages();

  const QByteArray title = cmbChapter->TextBytes();
  const auto entry = std::find_if(Chapters.begin(), Chapters.end(), [&](const TChapterEntry& c) { return c.Title == title; });
  // With no matching title, ChapterPath is BookDir alone and the outcome rests on Chapter->Loaded.
  ChapterPath = BookDir + (entry == Chapters.end() ? QByteArray() : entry->File);

  // A fixed range of 1..16; the engine moves the bar through TGaugeOwner::SetGaugePosition while
  // loading.
  ggeProgress->SetRange(1, 16);
  ggeProgress->SetPosition(1);
  pnlGaugeHolder->show();
  Chapter->LoadChapter(ChapterPath.constData());
  Sleep(500);
  pnlGaugeHolder->hide();
  if (!Chapter->Loaded) return ChapterFailure();

  {
    // Refilled without signals: "*" first, then one item per initial letter, with "*" selected.
    const QSignalBlocker quiet(cmbInitLetter);
    cmbInitLetter->clear();
    cmbInitLetter->AddItem("*");
    for (char letter : Chapter->InitialLetters) cmbInitLetter->AddItem(QByteArray(1, letter));
    cmbInitLetter->setCurrentIndex(0);
  }
  // Without auto options the user's generation options are kept.
  if (cbxAutoOptions->isChecked()) ApplyChapterOptions();

  lblInfo2->move(lblInfo2->x(), 16);
  QFont regular = lblInfo2->font();
  regular.setBold(false);
  lblInfo2->setFont(regular);
  ShowInfo(Bytes(Chapter->Line1), Bytes(Chapter->Line2), Bytes(Chapter->Author));

  // A topic of "0" counts as no help topic.
  kivo::SetHint(btnInfo, Chapter->Topic == "0" ? "No info" : "Info");
  for (QWidget* w : std::initializer_list<QWidget*>{btnNext, btnLog, cmbBook, cmbChapter, btnStorePage})
    w->setEnabled(true);
  btnLog->show();
  RestoreFocus();
  if (btnInfo->Down() && Chapter->Topic != "0" && !IsUnboundBook())
    WinHelp(this, BookDir + "chapters.hlp>basewin", HELP_CONTEXT, std::strtoul(Chapter->Topic.c_str(), nullptr, 10));
  SetStatus("Chapter loaded");
  SetScreenCursor(TCursor::Default);
}

void TForm1::ApplyChapterOptions() {
  cbxStructural->setChecked(Chapter->StructGen);
  cbxStatistical->setChecked(Chapter->StatGen);
  cbxPrefix->setChecked(Chapter->Prefix);
  cbxSuffix->setChecked(Chapter->Suffix);
  QRadioButton* fits[] = {rbtFit0, rbtFit1, rbtFit2, rbtFit3};
  // A fit level outside 0..3 leaves the radio buttons as they were.
  if (Chapter->FitLevel >= 0 && Chapter->FitLevel <= 3) fits[Chapter->FitLevel]->setChecked(true);
}

void TForm1::ChapterFailure() {
  ShowInfo("FAILURE", "Attempt to open chapter failed.", "Cause: " + Bytes(Chapter->ErrorText));
  cmbChapter->setCurrentIndex(-1);
  cmbBook->setEnabled(true);
  // Both lists are enabled for another choice; Next and Store page stay disabled from
  // DisableForWork.
  cmbChapter->setEnabled(true);
  SetStatus("No chapter");
  FocusBeforeWork = nullptr;
  cmbChapter->setFocus();
  SetScreenCursor(TCursor::Default);
}

// ---- Drop-down length and help ----

void TForm1::cmbChapterDropDown(QObject* Sender) {
  auto* combo = static_cast<kivo::TComboBox*>(Sender);
  // The bottom of the collapsed area in window coordinates.
  const int collapsed = stxSmallArea->y() + stxSmallArea->height();
  // Screen height 1080, collapsed bottom 200, item height 13: (1080 − 200 + 32) / 13 = 70 rows;
  // never fewer than 8.
  combo->setMaxVisibleItems(std::max(8, (ScreenSize().height() - collapsed + 32) / combo->ItemHeight()));
}

void TForm1::btnInfoClick(QObject*) {
  if (!btnInfo->Down()) {
    // Releasing the button closes the book's help.
    WinHelp(this, BookDir + "chapters.hlp", HELP_QUIT, 0);
    return;
  }
  if (IsUnboundBook()) return;
  // Without a chosen chapter the book's help contents open if "chapters.hlp" exists; with one, its
  // topic opens unless the topic is "0".
  if (cmbChapter->currentIndex() < 0) {
    if (!ExistingFileNoCase(BookDir + "chapters.hlp").isEmpty())
      WinHelp(this, BookDir + "chapters.hlp>basewin", HELP_CONTENTS, 0);
  } else if (Chapter->Topic != "0") {
    WinHelp(this, BookDir + "chapters.hlp>basewin", HELP_CONTEXT, std::strtoul(Chapter->Topic.c_str(), nullptr, 10));
  }
}

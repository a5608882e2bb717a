// TForm1, Kivo's main window (unit Maindlg).
//
// The form is one class whose handlers are split over files by concern:
//   MaindlgLayout.cpp    the layout "TFORM1": controls, texts, fonts, tab order, event bindings
//   Maindlg.cpp          start-up, shut-down, the frame (outline, dragging, collapse, close,
//                        minimise), display operations, status line and hints, page-size check, help
//   MaindlgBooks.cpp     books and chapters, the chapter list's title reader, the gauge owner
//   MaindlgGenerate.cpp  one name, a page of names, the log window
//   MaindlgHistory.cpp   the history list and the clipboard
//   MaindlgSave.cpp      saving the checked names
//   MaindlgKeys.cpp      keyboard commands and the character filters (InstallKeyHandlers)
// Texts from files and from the engine are raw Windows-1252 bytes (QByteArray); they are
// decoded only where a control shows them, and controls keep the bytes in kRawBytesRole.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Artwork.h"
#include "Controls.h"
#include "KivoOwner.h"
#include "SaveDialog.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class TKivoChapter;
namespace kivo::platform { class TRegistry; }

struct TBookEntry {
  QByteArray Folder;  // name of the book's folder within ProgramDir
  QByteArray Title;
};

struct TChapterEntry {
  QByteArray Title;  // list title
  QByteArray File;   // file name within BookDir
};

inline constexpr int kMaxBooks = 64;
inline constexpr int kMaxChapters = 256;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `programDir` empty: the current directory, as at a normal start.
  explicit TForm1(QWidget* owner = nullptr, const QByteArray& programDir = {});
  ~TForm1() override;

  // ---- Controls of the layout "TFORM1" ----
  kivo::TFaceImage* Image1 = nullptr;
  kivo::TClickLabel* lblName = nullptr;
  kivo::TSpeedButton* btnInfo = nullptr;
  kivo::TSpeedButton* btnHelp = nullptr;
  kivo::TSpeedButton* btnNext = nullptr;
  kivo::TSpeedButton* btnStorePage = nullptr;
  kivo::TSpeedButton* SpeedButton1 = nullptr;  // close
  kivo::TSpeedButton* SpeedButton2 = nullptr;  // minimise
  QLabel* lblAppTitle = nullptr;
  QLabel* lblStatus = nullptr;
  kivo::TSpeedButton* btnOptions = nullptr;
  kivo::TSpeedButton* btnLog = nullptr;
  QWidget* stxLargeArea = nullptr;
  QWidget* stxSmallArea = nullptr;
  QFrame* pnlInfo = nullptr;
  QLabel* lblInfo1 = nullptr;
  QLabel* lblInfo2 = nullptr;
  QLabel* lblInfo3 = nullptr;
  QFrame* pnlHistory = nullptr;
  kivo::TComboBox* cmbBook = nullptr;
  kivo::TComboBox* cmbChapter = nullptr;
  QFrame* pnlGaugeHolder = nullptr;
  kivo::TGauge* ggeProgress = nullptr;
  kivo::TSaveDialogBox dlgSave{this};  // exists only while a save uses it
  kivo::TImageList imlOptions;
  // inside pnlHistory
  kivo::TSpeedButton* btnSave = nullptr;
  kivo::TSpeedButton* btnCopy = nullptr;
  kivo::TSpeedButton* btnClear = nullptr;
  kivo::TSpeedButton* btnSelectAll = nullptr;
  kivo::TSpeedButton* btnInvertSelection = nullptr;
  kivo::TSpeedButton* btnDeselectAll = nullptr;
  kivo::TCheckListBox* lbxHistory = nullptr;
  QLabel* lblPageSize = nullptr;
  QLineEdit* ebxPageSize = nullptr;
  QLabel* lblSystem = nullptr;
  kivo::TComboBox* cmbSystem = nullptr;
  QLabel* lblDesc = nullptr;
  kivo::TComboBox* cmbDesc = nullptr;
  QFrame* pnlGenOpts = nullptr;
  // inside pnlGenOpts
  QLabel* Label1 = nullptr;
  kivo::TComboBox* cmbInitLetter = nullptr;
  QCheckBox* cbxStatistical = nullptr;
  QCheckBox* cbxStructural = nullptr;
  QCheckBox* cbxPrefix = nullptr;
  QCheckBox* cbxSuffix = nullptr;
  QLabel* Label2 = nullptr;
  QRadioButton* rbtFit0 = nullptr;
  QRadioButton* rbtFit1 = nullptr;
  QRadioButton* rbtFit2 = nullptr;
  QRadioButton* rbtFit3 = nullptr;
  QCheckBox* cbxAutoOptions = nullptr;

  // ---- Members shared by the handlers ----
  QRegion WindowRegion;
  QByteArray ProgramDir;   // ends in a separator
  QByteArray BookDir;      // ends in a separator
  QByteArray SaveDir;
  QByteArray HelpPath;
  QByteArray ChapterPath;  // any length: paths are not cut
  std::vector<TBookEntry> Books;        // at most kMaxBooks, in the order found
  std::vector<TChapterEntry> Chapters;  // at most kMaxChapters, in the order listed
  TKivoChapter* Chapter = nullptr;
  kivo::platform::TRegistry* Registry = nullptr;
  bool OptionsExpanded = false;
  bool StatusShowsHint = false;
  std::array<QByteArray, 3> AboutLines;
  int CheckedCount = 0;
  // dlgSave's file name and filter, and the questions of the save command (MaindlgSave.cpp).
  kivo::TSaveDialog SaveDialog;
  // The window procedure hook is an event filter (FormWndProc); events it does not take
  // go on to their controls as before.

  // The application's hint: the hint of the control under the pointer.
  QString ApplicationHint;

  // ---- Display operations ----
  void ShowName(const QByteArray& text);
  void ShowInfo(const QByteArray& line1, const QByteArray& line2, const QByteArray& line3);
  void SetStatus(const QByteArray& text);
  void ShowAbout();
  void UpdateControls();

  // The readers of BookFiles.h under the form's names: one line of a "book.dat" from `pos`,
  // and the list title of a chapter file ("" when it has none).
  static QByteArray ReadBookLine(const QByteArray& data, qsizetype& pos);
  static QByteArray ReadChapterTitle(const QByteArray& path);
  // The window-coordinate test of the two drag strips of the title band.
  static bool IsDragStrip(QPoint windowPos);
  static bool IsEmblemSpot(QPoint windowPos);

  std::string GenerateName(int count);
  void ShowLog();

 public slots:
  // ---- Handlers, named after the control and the event ----
  void FormDestroy(QObject* Sender = nullptr);
  void AppHint(QObject* Sender = nullptr);
  void btnOptionsClick(QObject* Sender = nullptr);
  void SpeedButton1Click(QObject* Sender = nullptr);
  void SpeedButton2Click(QObject* Sender = nullptr);
  void btnHelpClick(QObject* Sender = nullptr);
  void ebxPageSizeExit(QObject* Sender = nullptr);
  void cmbBookChange(QObject* Sender = nullptr);
  void cmbChapterChange(QObject* Sender = nullptr);
  void cmbChapterDropDown(QObject* Sender);
  void btnInfoClick(QObject* Sender = nullptr);
  void btnNextClick(QObject* Sender = nullptr);
  void btnStorePageClick(QObject* Sender = nullptr);
  void btnLogClick(QObject* Sender = nullptr);
  // history list and clipboard (MaindlgHistory.cpp)
  void lbxHistoryClickCheck(QObject* Sender = nullptr);
  void lbxHistoryClick(QObject* Sender = nullptr);
  void lblNameDblClick(QObject* Sender = nullptr);
  void mniCopyClick(QObject* Sender = nullptr);
  void mniSelectAllClick(QObject* Sender = nullptr);
  void mniDeselectAllClick(QObject* Sender = nullptr);
  void mniInvertSelectionClick(QObject* Sender = nullptr);
  void mniClearClick(QObject* Sender = nullptr);
  // saving (MaindlgSave.cpp)
  void mniSaveClick(QObject* Sender = nullptr);

 public:
  // keyboard (MaindlgKeys.cpp): Key is the virtual-key code, 0 consumes it;
  // the character filters replace Key by QChar(0) to swallow a character.
  void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
  void lbxHistoryKeyPress(QObject* Sender, QChar& Key);
  void cmbChapterKeyPress(QObject* Sender, QChar& Key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class TGaugeOwner;

  void CreateLayout();
  void InstallKeyHandlers();  // MaindlgKeys.cpp: key preview and the character filters
  void ReadSettings();
  void FindUnboundBook();
  void ScanBooks();
  bool OpenBook(const QByteArray& title);
  void ScanChapters();
  void DisableForWork();
  // While work runs with the focused list disabled, the form holds the focus, so that Qt does
  // not hand it to the next control (maybe one out of sight); afterwards it goes back.
  void ParkFocus(std::initializer_list<QWidget*> disabling);
  void RestoreFocus();
  void ChapterFailure();
  void BookFailure();
  void ApplyChapterOptions();
  bool FormWndProc(QWidget* target, QEvent* event);
  void TrackHint(QPoint globalPos);
  void SetStatusCaption(const QString& text);
  bool IsUnboundBook() const;

  std::unique_ptr<TGaugeOwner> GaugeOwner;
  QPointer<QWidget> FocusBeforeWork;
  bool Destroyed = false;
};

// The engine sees the window through its gauge and its program folder.
class TForm1::TGaugeOwner final : public TKivoOwner {
 public:
  explicit TGaugeOwner(TForm1& form) : Form(form) {}
  int GaugePosition() const override;
  void SetGaugePosition(int position) override;
  std::string ProgramDir() const override;

 private:
  TForm1& Form;
};

extern TForm1* Form1;

// A main window with a loaded chapter and names put into its history list, for the tests of
// the history list, saving and the keys.
#pragma once

#include <QClipboard>
#include <QGuiApplication>

#include "TestSupport.h"

namespace kivo::test {

struct TLoadedForm {
  TProgramFolder Dir;
  std::unique_ptr<TForms> Forms;
  TForm1* F = nullptr;

  TLoadedForm() {
    Dir.Write("elves.kvo", ChapterText("Elves"));
    Forms = std::make_unique<TForms>(Dir.Path());
    F = Forms->Main;
    Choose(F->cmbBook, "Unbound");
    Choose(F->cmbChapter, "Elves");
  }

  // Puts names into the list as a generation does: each at the top, entry 0 current,
  // the list and its four list buttons enabled. The last name given ends up at index 0.
  void AddNames(const std::vector<QByteArray>& names) {
    for (const QByteArray& name : names) {
      const QSignalBlocker quiet(F->lbxHistory);
      F->lbxHistory->InsertName(0, name);
      F->lbxHistory->setCurrentRow(0);
      F->ShowName(name);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{F->lbxHistory, F->btnClear, F->btnSelectAll,
                                                     F->btnInvertSelection, F->btnDeselectAll})
      w->setEnabled(true);
  }

  // The user toggles the check box of `row`: the entry becomes current, then its check flips.
  void Toggle(int row) {
    F->lbxHistory->setCurrentRow(row);
    F->lbxHistory->SetChecked(row, !F->lbxHistory->Checked(row));
  }

  int TrueCheckedCount() const {
    int n = 0;
    for (int i = 0; i < F->lbxHistory->count(); ++i) n += F->lbxHistory->Checked(i) ? 1 : 0;
    return n;
  }

  std::vector<bool> Checks() const {
    std::vector<bool> checks;
    for (int i = 0; i < F->lbxHistory->count(); ++i) checks.push_back(F->lbxHistory->Checked(i));
    return checks;
  }
};

inline QString ClipboardText() { return QGuiApplication::clipboard()->text(); }
inline void SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

}  // namespace kivo::test

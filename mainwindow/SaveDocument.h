#pragma once
// The documents of the save command, built as the exact bytes that go into the file.
//
// Texts (heading, chapter title, names) are Windows-1252 bytes and are written as they are;
// the RTF document only escapes the three characters RTF reserves ("\", "{" and "}"), so that
// a title such as "Elves {North}" still gives a valid document.
//
// The layout follows the two settings beside the history list:
//   system      (S) the index of cmbSystem: 0 none, 1 generic, 2..5 a game system, -1 no selection
//   descIndex   (L) the index of cmbDesc: 0 none, 1..8, -1 no selection
//   descLines       the number of description lines used when L > 0 (the number cmbDesc shows)
// Block layout when S != 0 or L != 0, list layout (names only) otherwise.

#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// The fill byte of the blank lines: the ellipsis of Windows-1252, so they print dotted.
inline constexpr char kFillByte = '\x85';

enum class SaveFormat { Rtf, PlainText };

// One entry of the history list as the save command sees it.
struct SavedEntry {
    std::string name;  // the name's own Windows-1252 bytes
    bool checked = false;
};

struct SaveLayout {
    int system = 0;
    int descIndex = 0;
    int descLines = 0;
};

// The dialog's filter index alone decides the format: 1 is RTF, anything else plain text.
SaveFormat FormatForFilter(int filterIndex);

// The number of description lines written for cmbDesc's text ("1".."8"); not a number gives 1.
int DescriptionLineCount(std::string_view descText);

// The blank statistics lines written after each name for the system S, in order.
std::vector<std::string> StatisticsLines(int system);

// The text escaped for RTF: "\" "{" "}" get a backslash, every other byte stays as it is.
std::string RtfEscape(std::string_view text);

// The whole document for the entries of the history list, index 0 (newest) first.
// Only checked entries are written; `line1` heads the document, `title` is the RTF title.
std::string BuildSaveDocument(SaveFormat format, const SaveLayout& layout, std::string_view line1,
                              std::string_view title, const std::vector<SavedEntry>& entries);

}  // namespace kivo

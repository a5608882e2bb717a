/*
 * Builds the saved file's bytes. BuildSaveDocument wraps the settings in a Layout and picks the
 * RTF or plain-text builder. Both write the heading, then, for each checked entry, its name
 * followed by AppendBlankLines: the statistics lines of StatisticsLines and then the description
 * lines. The blank lines are made once, on first use, from label and fill pairs, and every later
 * call shares them.
 */
#include "SaveDocument.h"

#include <charconv>

namespace kivo {
namespace {

// A blank statistics line: labels, each followed by its run of fill bytes.
struct FillLabel {
    std::string_view label;
    int fill;
};

// Each label is followed by its fill: {"Race", 14} gives "Race" and fourteen fill bytes, 18 bytes
// in all.
std::string MakeLine(std::initializer_list<FillLabel> labels)
{
    std::string line;
    for (const FillLabel& l : labels) {
        line += l.label;
        line.append(static_cast<size_t>(l.fill), kFillByte);
    }
    return line;
}

const std::string& RaceLine()
{
    // Heads the statistics of every system but 0, so system 1 and -1 get this line alone.
    static const std::string line =
        MakeLine({{"Race", 14}, {" Gender", 7}, {" Age", 7}, {" Occupation", 17}});
    return line;
}

// The two lines of each game system, for S = 2 to 5.
const std::vector<std::string>& SystemLines(int system)
{
    static const std::vector<std::string> lines[4] = {
        {MakeLine({{"Alignment", 5}, {" Class", 19}, {" Level", 9}, {" HP", 6}, {" AC", 5}}),
         MakeLine({{"STR", 6}, {" CON", 6}, {" DEX", 6}, {" INT", 6}, {" WIS", 6}, {" CHA", 6},
                   {" THAC0", 6}})},
        {MakeLine({{"Order/1st abil", 8}, {" Health", 4}, {" Precision", 4}, {" Speed", 4},
                   {" Adj Speed", 4}}),
         MakeLine({{"Protection", 6}, {" Attack Precision", 6}, {" Pri Harm Rng", 6}})},
        {MakeLine({{"STR", 4}, {" CON", 4}, {" SIZ", 4}, {" INT", 4}, {" POW", 4}, {" DEX", 4},
                   {" APP", 4}, {" FAT", 4}, {" MOV", 4}}),
         MakeLine({{"HP", 5}, {" MP", 5}, {" Armor Pts", 5}, {" Damage Bonus", 5}, {" Elan", 5},
                   {" Fatigue", 5}})},
        {MakeLine({{"Alignment", 5}, {" Class", 15}, {" Career", 18}, {" M", 3}, {" WS", 3}}),
         MakeLine({{"BS", 3}, {" S", 3}, {" T", 3}, {" W", 3}, {" I", 3}, {" A", 3}, {" Dex", 3},
                   {" Ld", 3}, {" Int", 3}, {" Cl", 3}, {" WP", 3}, {" Fel", 3}})},
    };
    // The array holds systems 2 to 5 at indices 0 to 3; StatisticsLines calls this only for that
    // range.
    return lines[system - 2];
}

const std::string& DescriptionLine()
{
    static const std::string line(71, kFillByte);
    return line;
}

// The escaped title goes between this start and kRtfHeaderEnd.
constexpr std::string_view kRtfHeaderStart =
    "{\\rtf1\\ansi\\deff0{\\fonttbl"
    "{\\f0\\fmodern Courier New;}{\\f1\\froman Times New Roman;}}"
    "{\\info{\\author Oskavi }"
    "{\\title ";
constexpr std::string_view kRtfHeaderEnd = "}{\\subject Kivo 3.4}}";
constexpr std::string_view kRtfLineEnd = "\\line ";
constexpr std::string_view kCrLf = "\r\n";

struct Layout {
    const SaveLayout& settings;
    // -1 (no selection) counts as set here, so it alone already selects the block layout.
    bool block() const { return settings.system != 0 || settings.descIndex != 0; }
    // Lines are written only for a positive index; 0 and -1 give none, whatever descLines holds.
    int descLines() const { return settings.descIndex > 0 ? settings.descLines : 0; }
};

// The blank lines below a name, each followed by `lineEnd`.
void AppendBlankLines(std::string& out, const Layout& layout, std::string_view lineEnd)
{
    for (const std::string& line : StatisticsLines(layout.settings.system)) {
        out += line;
        out += lineEnd;
    }
    for (int i = 0; i < layout.descLines(); ++i) {
        out += DescriptionLine();
        out += lineEnd;
    }
}

std::string BuildRtf(const Layout& layout, std::string_view line1, std::string_view title,
                     const std::vector<SavedEntry>& entries)
{
    std::string doc(kRtfHeaderStart);
    doc += RtfEscape(title);
    doc += kRtfHeaderEnd;
    if (layout.block())
        doc += "\\widowctrl";
    doc += "\\pard\\f1\\fs48 ";
    doc += RtfEscape(line1);
    // In list layout the names go into a new section of four columns in the smaller font.
    doc += layout.block() ? "\\par\\line " : "\\par\\line\\sect\\sbknone\\cols4\\f1\\fs20 ";

    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].checked)
            continue;
        if (layout.block()) {
            doc += "\\f1\\fs24 ";
            doc += RtfEscape(entries[i].name);
            doc += "\\sl300\\line\\f0\\fs20 ";
        } else {
            doc += RtfEscape(entries[i].name);
            doc += kRtfLineEnd;
        }
        AppendBlankLines(doc, layout, kRtfLineEnd);
        if (layout.settings.system > 0 || layout.settings.descIndex > 0)
            doc += "\\par\\keep ";
        else if (i == entries.size() - 1)
            doc.resize(doc.size() - 6);  // no empty line at the end of the document
    }
    doc += "}";
    return doc;
}

std::string BuildPlainText(const Layout& layout, std::string_view line1,
                           const std::vector<SavedEntry>& entries)
{
    // Plain text carries no title; the heading is followed by an empty line.
    std::string doc(line1);
    doc += kCrLf;
    doc += kCrLf;
    for (const SavedEntry& entry : entries) {
        if (!entry.checked)
            continue;
        doc += entry.name;
        doc += kCrLf;
        AppendBlankLines(doc, layout, kCrLf);
        // An empty line separates the blocks of two names.
        if (layout.block())
            doc += kCrLf;
    }
    return doc;
}

}  // namespace

SaveFormat FormatForFilter(int filterIndex)
{
    return filterIndex == 1 ? SaveFormat::Rtf : SaveFormat::PlainText;
}

int DescriptionLineCount(std::string_view descText)
{
    int value = 0;
    const char* first = descText.data();
    const char* last = first + descText.size();
    // std::from_chars rejects a leading '+', so it is skipped here; "+3" gives 3.
    if (first != last && *first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    // Empty text, trailing characters and values outside int's range all give 1: "3x" gives 1.
    if (ec != std::errc() || end != last || first == last)
        return 1;
    return value;
}

std::vector<std::string> StatisticsLines(int system)
{
    std::vector<std::string> lines;
    if (system == 0)
        return lines;
    lines.push_back(RaceLine());
    if (system >= 2 && system <= 5) {
        const std::vector<std::string>& more = SystemLines(system);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

std::string RtfEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // "a{b}" becomes "a\{b\}".
        if (c == '\\' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
    return out;
}

std::string BuildSaveDocument(SaveFormat format, const SaveLayout& layout, std::string_view line1,
                              std::string_view title, const std::vector<SavedEntry>& entries)
{
    // Layout keeps a reference to `layout`, valid only while this call runs.
    const Layout l{layout};
    return format == SaveFormat::Rtf ? BuildRtf(l, line1, title, entries)
                                     : BuildPlainText(l, line1, entries);
}

}  // namespace kivo
